# Kernel limits for a service with one thread and one watch per directory; sourced by the
# benchmarks. Raises each limit that is too low for the count given (as root), saying what it set.

# Raises a kernel limit to at least the value needed.
at_least() { # $1: sysctl name, $2: needed
  local current
  current=$(sysctl -n "$1")
  if [ "$current" -lt "$2" ]; then
    sysctl -q -w "$1=$2" && echo "set $1 = $2 (was $current)"
  else
    echo "$1 = $current (needs $2)"
  fi
}

raise_limits() { # $1: directories
  echo "== limits for $1 directories"
  # One watch per directory, a thread per unit (a stack and its guard page are two mappings each).
  at_least fs.inotify.max_user_watches $(($1 + 8192))
  at_least fs.inotify.max_user_instances 128
  at_least kernel.threads-max $(($1 + 4096))
  at_least kernel.pid_max $(($1 + 4096))
  at_least vm.max_map_count $((4 * $1 + 65530))
  if [ "$(ulimit -u)" != unlimited ] && [ "$(ulimit -u)" -lt $(($1 + 1024)) ]; then
    ulimit -u $(($1 + 1024))
    echo "set ulimit -u = $(ulimit -u)"
  else
    echo "ulimit -u = $(ulimit -u) (needs $(($1 + 1024)))"
  fi
}
