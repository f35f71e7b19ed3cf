#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12, when any of it is missing: the mingw-w64
# compilers (posix threads), Wine to run the tests, NSIS for the installer, and what fetches
# Debian's Qt sources (a deb-src entry for the same archive). Runs apt-get through sudo when not
# run as root.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The Linux side first: its Qt provides the host tools (moc, rcc, uic) of the cross build.
scripts/install-deps.sh

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis dpkg-dev zip unzip
  xvfb xdotool imagemagick)
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

sources_entry=/etc/apt/sources.list.d/tunnix-deb-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  # The same archive the binary packages come from, so the sources match the installed Qt.
  uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  uris=${uris:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" | "${as_root[@]}" tee "$sources_entry" >/dev/null
  need_update=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ]; then
  "${as_root[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
