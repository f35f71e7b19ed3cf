#!/usr/bin/env bash
# Builds everything and runs every test. With TUNNIX_SANITIZE=1 the build uses AddressSanitizer
# and UndefinedBehaviorSanitizer (in its own build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build_dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${TUNNIX_SANITIZE:-0}" = 1 ]; then
  build_dir=build-asan
  options=(-DCMAKE_BUILD_TYPE=Debug -DTUNNIX_SANITIZE=ON -DTUNNIX_BUILD_BENCH=OFF)
fi
cmake -S . -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir"
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j2
