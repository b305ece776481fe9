#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer and UBSan build)
# The plain run also links the service with link-time optimisation, as packagers build it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh "$@"

build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/fixtures/leakSuppressions.txt:print_suppressions=0"
else
  # qv_service with what it loads: the service program, the debug-help library, the mail stack.
  scripts/build.sh --lto qv_service
fi

cd "$build_dir"
# A build without tests must fail here, not pass with nothing run.
ctest --output-on-failure --no-tests=error -j "$(nproc)"
