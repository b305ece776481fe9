#!/usr/bin/env bash
# Installs what is missing, builds, and runs the service on a demo folder in the foreground.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

if [ ! -x build/bin/qv_service ]; then
  echo "qv_service is not built yet: the service program is still to come." >&2
  exit 1
fi
