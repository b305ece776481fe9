#!/usr/bin/env bash
# The time qv_service takes to report a crash, at each size: a service with one unit per directory
# is sent SIGSEGV once every unit's thread runs, and a crashpost beside it notes when the report's
# input ends. Prints the report's time, its size and how many thread blocks it holds.
# Usage: bench/crash_report.sh [sizes, default 1000 5000]
# Run scripts/build.sh first. Raises the kernel's inotify and thread limits where the largest size
# needs it (as root), saying what it set.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 5000)
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

largest=0
for n in "${sizes[@]}"; do [ "$n" -gt "$largest" ] && largest=$n; done
# shellcheck source=bench/limits.sh
. bench/limits.sh
raise_limits "$largest"

threads() { awk '/Threads/ {print $2}' "/proc/$1/status"; }

# The programs in a folder of their own, with a crashpost that keeps the report and the time its
# input ended.
install_programs() { # $1: folder
  mkdir -p "$1"
  # qv_service is the launcher; the service program it starts lies beside it.
  cp build/bin/qv_service build/bin/qv_service.real build/bin/dbghelp.so \
    build/bin/qv-service-config-schema.xml "$1/"
  cat >"$1/crashpost" <<'SCRIPT'
#!/bin/sh
cat >"$(dirname "$0")/report.txt"
date +%s%N >"$(dirname "$0")/report.end"
SCRIPT
  chmod +x "$1/crashpost"
}

report_once() { # $1: units
  local root=$work/crash-$1 start report
  install_programs "$root/bin"
  mkdir -p "$root/rec" "$root/etc/Quorvel"
  (cd "$root/rec" && seq 1 "$1" | xargs mkdir -p)
  {
    echo "<qv-config>"
    for i in $(seq 1 "$1"); do
      echo "<monitor dir='$root/rec/$i' enable_monitoring='true' check_silence='true' silence_interval='60' check_writable='true' error_log='true'/>"
    done
    echo "</qv-config>"
  } >"$root/etc/Quorvel/qv.xml"
  (ulimit -c 0 && QV_ROOT="$root" exec "$root/bin/qv_service" 2>"$root/errors.txt") &
  pid=$!
  # Every unit's thread, the service thread and the dispatcher.
  until [ "$(threads "$pid" 2>/dev/null || echo 0)" -ge $(($1 + 2)) ]; do sleep 0.05; done
  sleep 2
  start=$(date +%s%N)
  kill -SEGV "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  until [ -f "$root/bin/report.end" ]; do sleep 0.01; done
  report=$root/bin/report.txt
  echo "$1 units: report in $((($(cat "$root/bin/report.end") - start) / 1000000)) ms," \
    "$(wc -c <"$report") bytes, $(grep -c '^Thread: #' "$report") thread blocks," \
    "$(grep -c $'^[0-9a-f]*\t' "$report") frame lines"
  if [ -s "$root/errors.txt" ]; then
    sed 's/^/  service: /' "$root/errors.txt"
  fi
  rm -rf "$root"
}

echo "== crash report of qv_service"
for n in "${sizes[@]}"; do
  report_once "$n"
done
