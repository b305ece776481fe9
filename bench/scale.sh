#!/usr/bin/env bash
# qv_service at scale, side by side with Monit checking the same directories every second, in the
# same time window: idle processor time and resident memory of both (the service's also after two
# reloads), the kernel memory of the service's threads, the most threads runnable on the machine
# at one moment; then its start-up and reload times (a reload of the same file, and one that
# spells every directory anew, so that every unit starts afresh) and the time from a file's
# creation to its line in the event log; at each size, with the floor of one thread per directory
# (bench_thread_floor). Then one polling round against find, and the change-notification latency
# inside the process.
# Monit runs in a process namespace of its own, so that each cycle it checks the directories and
# not every process of the machine (by default it reads each one's files, and they include the
# service's threads).
# Usage: bench/scale.sh [idle seconds, default 60] [sizes, default 200 1000 5000]
# QV_SERVICE names the service program to measure (default build/bin/qv_service), for example a
# copy of an earlier build, to compare under the same conditions; QV_BENCH_FLOOR=no skips the
# floor. Run scripts/build.sh first. Installs Monit (bench/setup.sh) and raises the kernel's
# inotify and thread limits where they are too low for the largest size (as root), saying what it
# set. Monit's own namespace needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
bench/setup.sh

idle_seconds=${1:-60}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200 1000 5000)
service=${QV_SERVICE:-build/bin/qv_service}
ticks=$(getconf CLK_TCK)
# The kernel stack of each thread (x86-64, arm64).
kernel_stack_kib=16
latency_samples=50
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ms() { awk -v t="$ticks" '{print int(($14 + $15) * 1000 / t)}' "/proc/$1/stat"; }
status_kib() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
threads() { awk '/Threads/ {print $2}' "/proc/$1/status"; }

largest=0
for n in "${sizes[@]}"; do [ "$n" -gt "$largest" ] && largest=$n; done
# shellcheck source=bench/limits.sh
. bench/limits.sh
raise_limits "$largest"
echo "service: $service"

make_directories() { # $1: root, $2: count
  mkdir -p "$1/rec"
  (cd "$1/rec" && seq 1 "$2" | xargs mkdir -p)
}

# silence_interval 0 makes every unit report at its first quiet wait, which shows that it watches,
# and then report each arrival of audio. A spelling ("/") appended to every directory makes every
# monitor a new one for a reload.
write_configuration() { # $1: root, $2: count, $3: silence interval, $4: appended to each dir
  mkdir -p "$1/etc/Quorvel"
  {
    echo "<qv-config>"
    for i in $(seq 1 "$2"); do
      echo "<monitor dir='$1/rec/$i${4:-}' enable_monitoring='true' check_silence='true' silence_interval='$3' check_writable='true' error_log='true' ok_reports='true'/>"
    done
    echo "</qv-config>"
  } >"$1/etc/Quorvel/qv.xml"
}

# How many times the service has reported its state; a reload ends with a report.
status_reports() { # $1: root
  sed -n 's/^reports=//p' "$1/run/Quorvel.status" 2>/dev/null || true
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

# The most threads of the machine runnable at one moment, in samples every 0.2 ms for some
# seconds, and their median: a crowd of units that wake together shows as a peak far above it.
most_runnable() { # $1: seconds; prints "most median"
  /usr/bin/python3 - "$1" <<'PY'
import sys, time
end = time.monotonic() + float(sys.argv[1])
samples = []
while time.monotonic() < end:
    with open("/proc/stat", "rb") as stat:
        for line in stat:
            if line.startswith(b"procs_running"):
                samples.append(int(line.split()[1]))
                break
    time.sleep(0.0002)
samples.sort()
print(samples[-1], samples[len(samples) // 2])
PY
}

monit_start() { # $1: root, $2: count; sets monit_pid (Monit itself) and pids
  local root=$1 holder
  {
    echo "set daemon 1"
    echo "set logfile $root/monit.log"
    echo "set pidfile $root/monit.pid"
    echo "set idfile $root/monit.id"
    echo "set statefile $root/monit.state"
    for i in $(seq 1 "$2"); do
      echo "check directory d$i with path $root/rec/$i"
      echo "  if timestamp > 60 minutes then alert"
    done
  } >"$root/monitrc"
  chmod 600 "$root/monitrc"
  unshare --pid --fork --kill-child --mount-proc monit -I -c "$root/monitrc" >/dev/null 2>&1 &
  holder=$!
  monit_pid=
  while [ -z "$monit_pid" ]; do
    sleep 0.05
    monit_pid=$(pgrep -P "$holder" || true)
  done
  # unshare passes no signal on to Monit: Monit is ended itself, and unshare with it.
  pids+=("$monit_pid")
}

stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

# Reloads the service and waits until its units are back: its thread count falls while the old
# units end, and comes back to the full count once the new ones run.
reload_and_settle() { # $1: pid, $2: full thread count
  kill -HUP "$1"
  while [ "$(threads "$1")" -ge "$2" ]; do sleep 0.005; done
  while [ "$(threads "$1")" -lt "$2" ]; do sleep 0.05; done
  settle "$1"
}

# Monit and the service side by side on the same directories, then the service after two reloads:
# prints "monit_cpu monit_rss service_cpu service_rss threads page_tables most_runnable
# median_runnable service_rss_after_two_reloads"
both_idle() { # $1: count
  local root=$work/idle-$1 service_pid m0 s0 m1 s1 runnable full
  make_directories "$root" "$1"
  write_configuration "$root" "$1" 60
  monit_start "$root" "$1"
  QV_ROOT="$root" "$service" 2>/dev/null &
  service_pid=$!
  pids+=("$service_pid")
  settle "$service_pid"
  settle "$monit_pid"
  m0=$(cpu_ms "$monit_pid")
  s0=$(cpu_ms "$service_pid")
  sleep "$idle_seconds"
  m1=$(cpu_ms "$monit_pid")
  s1=$(cpu_ms "$service_pid")
  runnable=$(most_runnable 5)
  echo -n "$((m1 - m0)) $(status_kib "$monit_pid" VmRSS) $((s1 - s0)) $(status_kib "$service_pid" VmRSS)" \
    "$(threads "$service_pid") $(status_kib "$service_pid" VmPTE) $runnable "
  full=$(threads "$service_pid")
  reload_and_settle "$service_pid" "$full"
  reload_and_settle "$service_pid" "$full"
  status_kib "$service_pid" VmRSS
  stop_all
}

# Creates an audio file in each of the first directories in turn, every unit being in a silence
# fault, and times its arrival report in the event log. Prints "median max" in ms.
arrival_latency() { # $1: root, $2: count, $3: log
  /usr/bin/python3 - "$1" "$(($2 < latency_samples ? $2 : latency_samples))" "$3" <<'PY'
import os, sys, time
root, samples, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
times = []
with open(log, "rb") as events:
    events.seek(0, os.SEEK_END)
    pending = b""
    for i in range(1, samples + 1):
        directory = "%s/rec/%d" % (root, i)
        wanted = ("0x0000012D Audio has been received in %s." % directory).encode()
        start = time.monotonic()
        open("%s/latency.au" % directory, "w").close()
        while True:
            pending += events.read()
            lines = pending.split(b"\n")
            pending = lines.pop()
            if any(line.endswith(wanted) for line in lines):
                break
            # A build that reports no arrival here (an earlier one, whose reload ended the alarms)
            # gets no figure rather than a wait without end.
            if time.monotonic() - start > 30:
                print("- -")
                sys.exit(0)
            time.sleep(0.0001)
        times.append((time.monotonic() - start) * 1000)
times.sort()
print("%.2f %.2f" % (times[len(times) // 2], times[-1]))
PY
}

# Reloads and waits for the reload's end, the service's next status report. Prints the wall time.
timed_reload() { # $1: pid, $2: root
  local reports reload
  reports=$(status_reports "$2")
  reload=$(now_ms)
  kill -HUP "$1"
  while [ "$(status_reports "$2")" -le "$reports" ]; do sleep 0.005; done
  echo $(($(now_ms) - reload))
}

# Prints "running watching start_cpu reloaded reload_cpu latency_median latency_max respelled
# respelled_cpu". A reload of the same file: every unit goes on from the one it replaces, its
# alarm open, and the reload ends when the service reports its state again. A reload with every
# directory spelled anew: every unit starts afresh and the old watches end, until every new unit
# has reported silence at its first quiet wait.
service_start_and_reload() { # $1: count
  local root=$work/service-start-$1 log start running watching cpu0 reloaded cpu1 pid latency
  local respell respelled cpu2 cpu3
  log=$root/var/log/eventlog/Application.log
  make_directories "$root" "$1"
  write_configuration "$root" "$1" 0
  start=$(now_ms)
  QV_ROOT="$root" "$service" 2>/dev/null &
  pid=$!
  pids+=("$pid")
  until grep -q 'state=4' "$root/run/Quorvel.status" 2>/dev/null; do sleep 0.005; done
  running=$(now_ms)
  await_count "0xC0000065" "$1" "$log"
  watching=$(now_ms)
  cpu0=$(cpu_ms "$pid")
  reloaded=$(timed_reload "$pid" "$root")
  cpu1=$(cpu_ms "$pid")
  latency=$(arrival_latency "$root" "$1" "$log")
  write_configuration "$root" "$1" 0 /
  cpu2=$(cpu_ms "$pid")
  respell=$(now_ms)
  kill -HUP "$pid"
  await_count "/ (and hasn't been" "$1" "$log"
  respelled=$(now_ms)
  cpu3=$(cpu_ms "$pid")
  echo "$((running - start)) $((watching - start)) $cpu0 $reloaded $((cpu1 - cpu0))" \
    "$latency $((respelled - respell)) $((cpu3 - cpu2))"
  stop_all
}

declare -A figures
for n in "${sizes[@]}"; do
  echo "== $n directories"
  read -r m_cpu m_rss s_cpu s_rss s_threads s_pte runnable runnable_median s_rss_reloaded \
    < <(both_idle "$n")
  s_kernel=$((s_threads * kernel_stack_kib + s_pte))
  echo "Monit (own namespace) idle ${idle_seconds} s: processor $m_cpu ms, resident $m_rss KiB"
  echo "qv_service idle ${idle_seconds} s, same window: processor $s_cpu ms, resident $s_rss KiB," \
    "$s_threads threads; kernel memory for them $s_kernel KiB" \
    "($s_threads x $kernel_stack_kib KiB stacks + $s_pte KiB page tables)"
  echo "qv_service after two reloads: resident $s_rss_reloaded KiB (after the start: $s_rss KiB)"
  echo "threads runnable on the machine at one moment, over 5 s: at most $runnable, median $runnable_median"
  read -r running watching start_cpu reloaded reload_cpu lat_median lat_max respelled respell_cpu \
    < <(service_start_and_reload "$n")
  echo "qv_service start-up: running after $running ms, every unit watching after $watching ms, processor $start_cpu ms"
  echo "qv_service reload of the same file: over after $reloaded ms, processor $reload_cpu ms"
  echo "qv_service reload with every directory spelled anew: every new unit watching after" \
    "$respelled ms, processor $respell_cpu ms"
  echo "(each new unit reports at its first quiet wait, up to 1000 ms after it starts watching)"
  echo "qv_service creation of a file to its event-log line: median $lat_median ms, max $lat_max ms"
  f_own=- f_phase=- f_crowd=-
  if [ "${QV_BENCH_FLOOR:-yes}" != no ] && [ -x build/bench/bench_thread_floor ]; then
    floor=$(build/bench/bench_thread_floor "$n" "$idle_seconds")
    echo "$floor"
    read -r f_own f_phase f_crowd < <(echo "$floor" |
      sed -E 's/.*on its own ([0-9-]+) ms, each at its own phase ([0-9-]+) ms, all at once ([0-9-]+) ms/\1 \2 \3/')
  fi
  figures[$n]="$m_cpu $m_rss $s_cpu $s_rss $s_rss_reloaded $s_kernel $runnable/$runnable_median $start_cpu $watching $reload_cpu $reloaded $respell_cpu $respelled $lat_median $f_own $f_phase $f_crowd"
done

echo
echo "== summary (idle over ${idle_seconds} s, Monit and the service in the same window; processor time in ms, memory in KiB)"
printf '%-6s %7s %7s %6s %7s %7s %10s %6s %9s %8s %14s %14s %14s %8s %16s\n' dirs "Monit" "qv" \
  "cpu x" "Monit" "qv" "qv reload2" "rss x" "qv kernel" runnable "start cpu/wall" \
  "reload cpu/wall" "respell cpu/wall" "latency" "floor own/ph/all"
for n in "${sizes[@]}"; do
  read -r m_cpu m_rss s_cpu s_rss s_rss_reloaded s_kernel runnable start_cpu watching reload_cpu \
    reloaded respell_cpu respelled lat_median f_own f_phase f_crowd <<<"${figures[$n]}"
  printf '%-6s %7s %7s %6s %7s %7s %10s %6s %9s %8s %14s %14s %14s %8s %16s\n' "$n" "$m_cpu" \
    "$s_cpu" "$(awk "BEGIN {printf \"%.2f\", $s_cpu / ($m_cpu > 0 ? $m_cpu : 1)}")" "$m_rss" \
    "$s_rss" "$s_rss_reloaded" "$(awk "BEGIN {printf \"%.2f\", $s_rss / $m_rss}")" "$s_kernel" \
    "$runnable" "$start_cpu/$watching" "$reload_cpu/$reloaded" "$respell_cpu/$respelled" \
    "$lat_median" "$f_own/$f_phase/$f_crowd"
done

echo
echo "== one polling round against find"
build/bench/bench_poll_relist
echo
echo "== change notification, creation to the unit's added (inside the process)"
build/bench/bench_notify_latency change-notification 300
