#!/usr/bin/env bash
# Builds the Debian package with CPack (build/package/tunnix_<version>_<arch>.deb), checks its
# file list and control fields and runs lintian on it. Install it with
#   sudo apt install ./build/package/tunnix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The same build folder and options as scripts/test.sh, so after the tests nothing rebuilds.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tunnix tunnix-chat-server tunnix-packaging-files
rm -f build/package/tunnix_*.deb
(cd build && cpack -G DEB >/dev/null)
debs=(build/package/tunnix_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one package, found: ${debs[*]}" >&2; exit 1; }
bash packaging/check_package.sh "${debs[0]}"
