#!/usr/bin/env bash
# Installs the Debian packages that building the programs, and the tests, need. Idempotent:
# packages that are already installed are skipped, and nothing is fetched when all are present.
# Installing needs root: run it as root, or as a user who may use sudo.
# Usage: scripts/setup.sh [--without-tests]
#   --without-tests  only what building the programs needs, for a build configured with
#                    cmake -DBUILD_TESTING=OFF such as the demo's (the tests, the benchmarks and CI
#                    need all)
set -euo pipefail

# Building the programs, and what running them needs (openssl makes a password key).
build_packages=(
  build-essential cmake ninja-build pkg-config
  libwxgtk3.2-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libmimetic-dev libcurl4-openssl-dev openssl ca-certificates tzdata
  libunwind-dev libdw-dev binutils
  # What a screen reader hears of a list's cells is set through ATK's own object model.
  libatk1.0-dev
)
# Only the tests and the screenshots, and clang-format for the sources.
test_packages=(
  libgtest-dev libgmock-dev clang-format
  python3-aiosmtpd xvfb xauth x11-apps x11-utils imagemagick dbus-x11
  xclip e2fsprogs gdb libc6-dbg acl attr
  # A network namespace of the tests' own, with its loopback interface up.
  iproute2
  # An accessibility bus of the tests' own, read through AT-SPI as a screen reader reads it.
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0
  # A Latin-1 locale of the tests' own (localedef and the locale sources).
  locales
)

packages=("${build_packages[@]}")
case "$#:${1:-}" in
  0:) packages+=("${test_packages[@]}") ;;
  1:--without-tests) ;;
  *)
    echo "usage: scripts/setup.sh [--without-tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    # A Debian installed with a root password has no sudo.
    echo "scripts/setup.sh: these packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Run scripts/setup.sh as root" >&2
    echo "(su -c scripts/setup.sh), or install sudo as root (apt-get install sudo) and add your" >&2
    echo "user to the group sudo (adduser USER sudo, then log in again)." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
