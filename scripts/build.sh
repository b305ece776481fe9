#!/usr/bin/env bash
# Configures and builds the project.
# Usage: scripts/build.sh [--sanitize|--lto|--without-tests] [target...]
# Builds the named CMake targets, or every target (tests included) when none is named.
# The plain build goes to build/, the sanitizer build to build-sanitize/, the build with link-time
# optimisation (as several distributions build their packages) to build-lto/.
# --without-tests: a build/ configured here for the first time leaves the tests out
# (BUILD_TESTING=OFF), so that it needs only the packages of the programs; a build/ configured
# before keeps what it has. The tests, built later in the same build/, add only their own files.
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
elif [ "${1:-}" = "--without-tests" ]; then
  options=()
  if [ ! -e "$build_dir/CMakeCache.txt" ]; then
    options=(-DBUILD_TESTING=OFF)
  fi
  shift
fi
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
fi

cmake -S . -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir" "${targets[@]}"
