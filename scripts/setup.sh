#!/usr/bin/env bash
# Installs every Debian package that the build, the demo and the tests need. Idempotent: packages
# that are already installed are skipped, and nothing is fetched when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev
  libwxgtk3.2-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libmimetic-dev libcurl4-openssl-dev openssl ca-certificates tzdata
  python3-aiosmtpd xvfb xauth x11-apps x11-utils imagemagick dbus-x11
  libunwind-dev libdw-dev binutils xclip e2fsprogs
  gdb libc6-dbg
)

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
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
