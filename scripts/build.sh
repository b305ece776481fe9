#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize|--lto] [target...]
# Builds the named CMake targets, or every target (tests included) when none is named.
# The plain build goes to build/, the sanitizer build to build-sanitize/, the build with link-time
# optimisation (as several distributions build their packages) to build-lto/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
# Every target means the tests too, also in a folder configured once with BUILD_TESTING=OFF.
options=(-DBUILD_TESTING=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  options+=(-DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  shift
elif [ "${1:-}" = "--lto" ]; then
  build_dir=build-lto
  options+=(-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)
  shift
fi
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
fi

cmake -S . -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir" "${targets[@]}"
