#!/usr/bin/env bash
# Builds Qt for Windows x64 (qtbase and qtmultimedia) from Debian's own source packages, with the
# mingw-w64 cross compilers, into a cache outside the checkout, and prints its prefix on the last
# line. A cache that is already complete is used as it is: the key names Qt's version and a hash
# of this script and the toolchain file, so a change to either builds a new one beside the old.
#
#   TUNNIX_CACHE     the cache folder (default: $XDG_CACHE_HOME/tunnix or ~/.cache/tunnix)
#   TUNNIX_QT_JOBS   parallel build jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

qt_version=6.4.2
cache=${TUNNIX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tunnix}
key=$(cat scripts/windows/build-qt.sh cmake/windows-x64-toolchain.cmake | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-win64-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

scripts/windows/install-deps.sh >&2
jobs=${TUNNIX_QT_JOBS:-$(nproc)}
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$cache/sources"

# Debian's sources, with Debian's patches applied; fetched once.
(
  cd "$cache/sources"
  for package in qt6-base qt6-multimedia; do
    if ! ls -d "$package-$qt_version"* >/dev/null 2>&1; then
      apt-get source -q "$package=$qt_version*" >&2 || apt-get source -q "$package" >&2
    fi
  done
)
cp -a "$cache/sources/qt6-base-$qt_version"*/ "$work/qtbase"
cp -a "$cache/sources/qt6-multimedia-$qt_version"*/ "$work/qtmultimedia"

# qtmultimedia asks for mingw's libraries and headers in the mixed case of Windows SDKs, which a
# case-sensitive file system does not find; mingw ships them in lower case.
sed -i -E 's/find_library\((WMF_[A-Z0-9_]+) ([A-Za-z0-9]+) /find_library(\1 \L\2\E /' \
  "$work/qtmultimedia/cmake/FindWMF.cmake"
mingw_include=/usr/x86_64-w64-mingw32/include
grep -rhoE '#include [<"][A-Z][A-Za-z_0-9]*\.h[">]' "$work/qtmultimedia/src" | sort -u |
  sed -E 's/#include [<"]([A-Za-z_0-9]+)\.h[">]/\1/' | while read -r header; do
    lower=${header,,}
    if [ -f "$mingw_include/$lower.h" ]; then
      { grep -rlE "#include [<\"]$header\.h[>\"]" "$work/qtmultimedia/src" || true; } |
        xargs -r sed -i -E "s/#include ([<\"])$header\.h([>\"])/#include \1$lower.h\2/"
    fi
  done
sed -i 's/#include "QUrl.h"/#include <QtCore\/qurl.h>/' \
  "$work/qtmultimedia/src/plugins/multimedia/windows/player/mfplayercontrol_p.h"
# The video shaders need Qt Shader Tools, which this build leaves out: the game plays sound only,
# and nothing draws video.
perl -0pi -e 's/^(qt_internal_add_shaders\(.*?^\))/if(COMMAND qt_internal_add_shaders)\n$1\nendif()/gms' \
  "$work/qtmultimedia/src/multimedia/CMakeLists.txt"

host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
# Only what the game, its tests and the chat server use: Core, Gui (PNG inside), Widgets,
# Network (plain TCP: the game speaks WebSocket itself, without TLS), Concurrent, Test, the
# Windows and offscreen platforms. Tablets are left out because Debian's sources drop the Wintab
# headers; direct2d stays, as the DirectWrite font database lives behind it.
cmake -S "$work/qtbase" -B "$work/qtbase-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/windows-x64-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ "${host[@]}" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
  -DFEATURE_openssl=OFF -DFEATURE_ssl=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
  >&2
cmake --build "$work/qtbase-build" --parallel "$jobs" >&2
cmake --install "$work/qtbase-build" >&2

# The Media Foundation backend (what Windows itself plays MP3 with), without FFmpeg.
"$prefix/bin/qt-cmake" -S "$work/qtmultimedia" -B "$work/qtmultimedia-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_ffmpeg=OFF -DFEATURE_spatialaudio=OFF -DFEATURE_gstreamer=OFF >&2
cmake --build "$work/qtmultimedia-build" --parallel "$jobs" >&2
cmake --install "$work/qtmultimedia-build" >&2

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
