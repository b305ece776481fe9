#!/usr/bin/env bash
# Start-up and reload time of qv_service with many monitors, and its processor use and resident
# memory while they are idle. Usage: bench/service_load.sh [monitors] [idle seconds]
# Run scripts/build.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."

monitors=${1:-200}
idle_seconds=${2:-60}
service=build/bin/qv_service
root=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -p "$root/etc/Quorvel"
log="$root/var/log/eventlog/Application.log"

# silence_interval 0 makes every unit report at its first quiet wait, which shows that it watches.
write_configuration() { # $1: check_silence, $2: silence_interval
  {
    echo "<qv-config>"
    for i in $(seq 1 "$monitors"); do
      mkdir -p "$root/rec/$i"
      echo "<monitor dir='$root/rec/$i' enable_monitoring='true' check_silence='$1' silence_interval='$2' check_writable='true' error_log='true'/>"
    done
    echo "</qv-config>"
  } > "$root/etc/Quorvel/qv.xml"
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
await_count() { # $1: text, $2: count
  while [ "$(count "$1")" -lt "$2" ]; do sleep 0.005; done
}

write_configuration true 0
start=$(now_ms)
QV_ROOT="$root" "$service" 2>/dev/null &
pid=$!
until grep -q 'state=4' "$root/run/Quorvel.status" 2>/dev/null; do sleep 0.005; done
running=$(now_ms)
await_count "0xC0000065" "$monitors"
watching=$(now_ms)
echo "start-up, $monitors monitors: running after $((running - start)) ms, every unit reported after $((watching - start)) ms (each waits about 1000 ms for its first quiet wait)"

reload=$(now_ms)
kill -HUP "$pid"
await_count "0xC0000065" $((2 * monitors))
reloaded=$(now_ms)
echo "reload, $monitors monitors: every new unit reported after $((reloaded - reload)) ms (including its first 1000 ms wait)"

write_configuration true 60
kill -HUP "$pid"
await_count "0x00000006" 2
sleep 2 # let the reload settle before measuring
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$idle_seconds"
after=$(cpu)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
echo "idle, $monitors monitored directories over ${idle_seconds} s: processor $(( (after - before) * 1000 / ticks )) ms ($(awk "BEGIN {printf \"%.2f\", ($after - $before) * 100 / $ticks / $idle_seconds}") % of one core), resident memory ${rss} KiB, ${threads} threads"
