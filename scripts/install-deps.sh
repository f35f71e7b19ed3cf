#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its tools, its tests and its packaging need, when any
# is missing.
# Runs apt-get through sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ git pkg-config
  qt6-base-dev qt6-websockets-dev qt6-multimedia-dev libqt6multimedia6
  libgtest-dev libgmock-dev libbenchmark-dev
  libhiredis-dev redis-server
  xvfb xdotool imagemagick x11-utils libxcb1-dev fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file lintian
  # Colour emoji in the chat panel; the game draws them in colour wherever such a face is installed.
  fonts-noto-color-emoji
)
if [ "${TUNNIX_WITH_STYLE:-0}" = 1 ]; then
  packages+=(clang-format)
fi
if [ "${TUNNIX_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
