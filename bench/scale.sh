#!/usr/bin/env bash
# qv_service at scale, side by side with Monit checking the same directories every second: idle
# processor time and resident memory, then the service's start-up and reload times, at each size,
# with the floor of one thread per directory (bench_thread_floor); then one polling round against
# find, and the change-notification latency.
# Usage: bench/scale.sh [idle seconds, default 60] [sizes, default 200 1000 5000]
# Run scripts/build.sh first. Installs Monit (bench/setup.sh) and raises the kernel's inotify and
# thread limits where they are too low for the largest size (as root), saying what it set.
set -euo pipefail
cd "$(dirname "$0")/.."
bench/setup.sh

idle_seconds=${1:-60}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200 1000 5000)
service=build/bin/qv_service
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ms() { awk -v t="$ticks" '{print int(($14 + $15) * 1000 / t)}' "/proc/$1/stat"; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
threads() { awk '/Threads/ {print $2}' "/proc/$1/status"; }

largest=0
for n in "${sizes[@]}"; do [ "$n" -gt "$largest" ] && largest=$n; done
# shellcheck source=bench/limits.sh
. bench/limits.sh
raise_limits "$largest"

make_directories() { # $1: root, $2: count
  mkdir -p "$1/rec"
  (cd "$1/rec" && seq 1 "$2" | xargs mkdir -p)
}

# silence_interval 0 makes every unit report at its first quiet wait, which shows that it watches.
write_configuration() { # $1: root, $2: count, $3: silence interval
  mkdir -p "$1/etc/Quorvel"
  {
    echo "<qv-config>"
    for i in $(seq 1 "$2"); do
      echo "<monitor dir='$1/rec/$i' enable_monitoring='true' check_silence='true' silence_interval='$3' check_writable='true' error_log='true'/>"
    done
    echo "</qv-config>"
  } >"$1/etc/Quorvel/qv.xml"
}

count() { grep -c -- "$1" "$2" 2>/dev/null || true; }
await_count() { # $1: text, $2: count, $3: log
  while [ "$(count "$1" "$3")" -lt "$2" ]; do sleep 0.005; done
}

# Waits until the process's thread count has stopped changing.
settle() { # $1: pid
  local last=-1 current
  while current=$(threads "$1") && [ "$current" != "$last" ]; do
    last=$current
    sleep 2
  done
  sleep 2
}

idle_of() { # $1: pid; prints "cpu_ms rss_kib threads"
  local before after
  before=$(cpu_ms "$1")
  sleep "$idle_seconds"
  after=$(cpu_ms "$1")
  echo "$((after - before)) $(rss_kib "$1") $(threads "$1")"
}

stop() { # $1: pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  pid=
}

service_idle() { # $1: count; prints "cpu_ms rss_kib threads"
  local root=$work/service-idle-$1
  make_directories "$root" "$1"
  write_configuration "$root" "$1" 60
  QV_ROOT="$root" "$service" 2>/dev/null &
  pid=$!
  settle "$pid"
  idle_of "$pid"
  stop "$pid"
}

monit_idle() { # $1: count; prints "cpu_ms rss_kib threads"
  local root=$work/monit-$1
  make_directories "$root" "$1"
  {
    echo "set daemon 1"
    echo "set logfile $root/monit.log"
    echo "set pidfile $root/monit.pid"
    echo "set idfile $root/monit.id"
    echo "set statefile $root/monit.state"
    for i in $(seq 1 "$1"); do
      echo "check directory d$i with path $root/rec/$i"
      echo "  if timestamp > 60 minutes then alert"
    done
  } >"$root/monitrc"
  chmod 600 "$root/monitrc"
  monit -I -c "$root/monitrc" >/dev/null 2>&1 &
  pid=$!
  settle "$pid"
  idle_of "$pid"
  stop "$pid"
}

service_start_and_reload() { # $1: count; prints start and reload figures
  local root=$work/service-start-$1 log start running watching cpu0 reload reloaded cpu1
  log=$root/var/log/eventlog/Application.log
  make_directories "$root" "$1"
  write_configuration "$root" "$1" 0
  start=$(now_ms)
  QV_ROOT="$root" "$service" 2>/dev/null &
  pid=$!
  until grep -q 'state=4' "$root/run/Quorvel.status" 2>/dev/null; do sleep 0.005; done
  running=$(now_ms)
  await_count "0xC0000065" "$1" "$log"
  watching=$(now_ms)
  cpu0=$(cpu_ms "$pid")
  reload=$(now_ms)
  kill -HUP "$pid"
  await_count "0xC0000065" $((2 * $1)) "$log"
  reloaded=$(now_ms)
  cpu1=$(cpu_ms "$pid")
  echo "$((running - start)) $((watching - start)) $cpu0 $((reloaded - reload)) $((cpu1 - cpu0))"
  stop "$pid"
}

declare -A figures
for n in "${sizes[@]}"; do
  echo "== $n directories"
  read -r m_cpu m_rss m_threads < <(monit_idle "$n")
  echo "Monit idle ${idle_seconds} s: processor $m_cpu ms, resident $m_rss KiB, $m_threads threads"
  read -r s_cpu s_rss s_threads < <(service_idle "$n")
  echo "qv_service idle ${idle_seconds} s: processor $s_cpu ms, resident $s_rss KiB, $s_threads threads"
  read -r running watching start_cpu reloaded reload_cpu < <(service_start_and_reload "$n")
  echo "qv_service start-up: running after $running ms, every unit watching after $watching ms, processor $start_cpu ms"
  echo "qv_service reload: every new unit watching after $reloaded ms, processor $reload_cpu ms"
  echo "(each unit reports at its first quiet wait, 1000 ms after it starts watching)"
  floor="floor: not built, on its own - ms, in step - ms"
  [ -x build/bench/bench_thread_floor ] && floor=$(build/bench/bench_thread_floor "$n" "$idle_seconds")
  echo "$floor"
  read -r f_own f_step < <(echo "$floor" | sed -E 's/.*on its own ([0-9-]+) ms, in step ([0-9-]+) ms/\1 \2/')
  figures[$n]="$m_cpu $m_rss $s_cpu $s_rss $start_cpu $watching $reload_cpu $reloaded $f_own $f_step"
done

echo
echo "== summary (idle over ${idle_seconds} s; processor time in ms)"
printf '%-12s %10s %10s %8s %10s %10s %10s %10s %8s %14s %14s\n' directories "Monit cpu" "qv cpu" \
  "cpu x" "floor own" "floor step" "Monit KiB" "qv KiB" "rss x" "start cpu/wall" "reload cpu/wall"
for n in "${sizes[@]}"; do
  read -r m_cpu m_rss s_cpu s_rss start_cpu watching reload_cpu reloaded f_own f_step <<<"${figures[$n]}"
  printf '%-12s %10s %10s %8s %10s %10s %10s %10s %8s %14s %14s\n' "$n" "$m_cpu" "$s_cpu" \
    "$(awk "BEGIN {printf \"%.2f\", $s_cpu / ($m_cpu > 0 ? $m_cpu : 1)}")" "$f_own" "$f_step" \
    "$m_rss" "$s_rss" "$(awk "BEGIN {printf \"%.2f\", $s_rss / $m_rss}")" "$start_cpu/$watching" \
    "$reload_cpu/$reloaded"
done

echo
echo "== one polling round against find"
build/bench/bench_poll_relist
echo
echo "== change notification, creation to added"
build/bench/bench_notify_latency change-notification 300
