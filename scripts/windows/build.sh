#!/usr/bin/env bash
# Builds the game, the chat server (without Redis: hiredis does not build for Windows) and every
# test program for Windows x64 into build-windows/, with the mingw-w64 cross compilers and the
# Qt for Windows that scripts/windows/build-qt.sh keeps in its cache (built there on first use,
# which takes most of an hour). GoogleTest for Windows is built once into the same cache from
# Debian's own sources. Benchmarks and fuzzers are left out.
#
#   TUNNIX_CACHE     the cache folder (default: $XDG_CACHE_HOME/tunnix or ~/.cache/tunnix)
#   TUNNIX_JOBS      parallel build jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/windows/install-deps.sh
# The folder itself, not a link to it: the build records Qt's paths and must find them later.
qt_prefix=$(readlink -f "$(scripts/windows/build-qt.sh | tail -n 1)")
cache=${TUNNIX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tunnix}
jobs=${TUNNIX_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# GoogleTest from the source Debian ships with libgtest-dev, keyed by its version.
gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
gtest_prefix=$cache/googletest-win64-${gtest_version//[^A-Za-z0-9.]/_}
if [ ! -f "$gtest_prefix/.complete" ]; then
  rm -rf "$gtest_prefix" "$cache/googletest-build"
  cmake -S /usr/src/googletest -B "$cache/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-x64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$cache/googletest-build" --parallel "$jobs"
  cmake --install "$cache/googletest-build" >/dev/null
  rm -rf "$cache/googletest-build"
  touch "$gtest_prefix/.complete"
fi

# Qt's toolchain file chains to the project's; pkg-config is kept out, as it would offer the
# Linux libraries (hiredis) to the Windows build.
cmake -S . -B build-windows -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
  -DTUNNIX_BUILD_TESTS=ON -DTUNNIX_BUILD_BENCH=OFF -DTUNNIX_BUILD_FUZZ=OFF >/dev/null
cmake --build build-windows --parallel "$jobs"
echo "windows build: build-windows/bin (Qt from $qt_prefix)"
