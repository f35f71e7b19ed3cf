#!/usr/bin/env bash
# Lays out the Windows game as a player gets it, in build-windows/package/Tunnix: tunnix.exe and
# the chat server tunnix-chat-server.exe (a console program, without Redis), the Qt and mingw-w64
# DLLs they load, Qt's plugins for the Windows platform, its style and Media
# Foundation sound, and assets/, all stripped; checks with objdump that every DLL a file imports
# is there or part of Windows; then makes the portable zip and the NSIS installer beside it.
#
#   TUNNIX_SKIP_BUILD=1   package what build-windows/ already holds
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

if [ "${TUNNIX_SKIP_BUILD:-0}" != 1 ]; then
  scripts/windows/build.sh
fi
qt_prefix=$(readlink -f "$(scripts/windows/build-qt.sh | tail -n 1)")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
out=$repo/build-windows/package
folder=$out/Tunnix
rm -rf "$out"
mkdir -p "$folder"

mingw=x86_64-w64-mingw32
dll_of() { "$mingw-g++-posix" -print-file-name="$1"; }
cp build-windows/bin/tunnix.exe build-windows/bin/tunnix-chat-server.exe "$folder/"
for module in Core Gui Widgets Network Multimedia Concurrent; do
  cp "$qt_prefix/bin/Qt6$module.dll" "$folder/"
done
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$(dll_of "$dll")" "$folder/"
done
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll multimedia/windowsmediaplugin.dll; do
  mkdir -p "$folder/$(dirname "$plugin")"
  cp "$qt_prefix/plugins/$plugin" "$folder/$plugin"
done
cp -rL assets "$folder/assets"
find "$folder" -name '*.exe' -exec "$mingw-strip" --strip-all {} +
find "$folder" -name '*.dll' -exec "$mingw-strip" --strip-unneeded {} +

# Every imported DLL is in the folder, or is one of Windows' own (mingw-w64 ships an import
# library for each of those, and API sets are Windows' own by name).
missing=0
while IFS= read -r file; do
  while IFS= read -r dll; do
    lower=${dll,,}
    if [ -n "$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      continue
    fi
    if [ -f "/usr/$mingw/lib/lib${lower%.dll}.a" ]; then
      continue
    fi
    # API sets: names Windows' loader maps to its own DLLs; there is no such file to ship.
    if [[ $lower == api-ms-win-* || $lower == ext-ms-* ]]; then
      continue
    fi
    echo "package: ${file#"$folder"/} imports $dll, which is not in the folder" >&2
    missing=1
  done < <("$mingw-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$folder" -name '*.exe' -o -name '*.dll')
[ "$missing" = 0 ] || exit 1

zip_file=$out/tunnix-$version-windows-x64.zip
(cd "$out" && zip -q -r -9 "$(basename "$zip_file")" Tunnix)

# The uninstaller removes exactly the files laid down, then the folders, deepest first.
uninstall_list=$out/uninstall-files.nsh
{
  (cd "$folder" && find . -type f | sort) | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|  Delete "$INSTDIR\\&"|'
  (cd "$folder" && find . -mindepth 1 -type d | sort -r) | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|  RMDir "$INSTDIR\\&"|'
} >"$uninstall_list"
installer=$out/tunnix-$version-setup-x64.exe
makensis -V2 -INPUTCHARSET UTF8 -DPAYLOAD="$folder" -DUNINSTALL_LIST="$uninstall_list" \
  -DICON="$repo/packaging/windows/tunnix.ico" -DSIZE_KB="$(du -sk "$folder" | cut -f1)" \
  -DOUTFILE="$installer" build-windows/tunnix.nsi

printf 'package: %s (%s)\n' "$(du -sh "$folder" | cut -f1)" "the folder, stripped"
for file in "$zip_file" "$installer"; do
  printf 'package: %s (%s bytes)\n' "${file#"$repo"/}" "$(stat -c %s "$file")"
done
