#!/usr/bin/env bash
# Installs what the benchmarks need besides the project's own packages: Monit, the reference the
# service's idle cost is measured against. Run by bench/scale.sh, never by the test suite.
set -euo pipefail

if command -v monit >/dev/null 2>&1; then
  exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
# The benchmark runs Monit itself; the package's own service is kept from starting on install.
policy=/usr/sbin/policy-rc.d
placed_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  placed_policy=1
fi
trap '[ "$placed_policy" = 1 ] && "${sudo[@]}" rm -f "$policy"' EXIT
echo "Installing: monit"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends monit
