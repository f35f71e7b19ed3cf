#!/usr/bin/env bash
# Checks an installed tree: check_layout.sh ROOT PREFIX [GAME_FOLDER]
#   ROOT         the folder the files were installed under (a DESTDIR, or an unpacked package)
#   PREFIX       the installation prefix inside it, e.g. /usr
#   GAME_FOLDER  where the game program is, under PREFIX: bin (default), or games in the
#                Debian package
# It checks the programs, that the whole assets tree arrived unchanged, the desktop entry, icon
# and metainfo (named alike), the man pages, the copyright file (which must cover every shipped
# font) and the chat server's unit with its options file. Prints every problem; exits 1 if any.
set -uo pipefail

root=${1:?usage: check_layout.sh ROOT PREFIX}
prefix=${2:?usage: check_layout.sh ROOT PREFIX}
game_folder=${3:-bin}
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="$root$prefix"
share="$base/share"
problems=0

problem() {
  echo "check_layout: $*" >&2
  problems=$((problems + 1))
}

need_file() {
  [ -f "$1" ] && [ -s "$1" ] || problem "missing or empty: ${1#"$root"}"
}

[ -x "$base/$game_folder/tunnix" ] || problem "missing program: $prefix/$game_folder/tunnix"
[ -x "$base/bin/tunnix-chat-server" ] || problem "missing program: $prefix/bin/tunnix-chat-server"

# Every file of the source assets tree, byte for byte, and nothing lost on the way.
while IFS= read -r -d '' file; do
  relative="${file#"$source_dir/assets/"}"
  installed="$share/tunnix/$relative"
  if [ ! -f "$installed" ]; then
    problem "asset not installed: $prefix/share/tunnix/$relative"
  elif ! cmp -s "$file" "$installed"; then
    problem "asset differs from the source: $prefix/share/tunnix/$relative"
  fi
done < <(find "$source_dir/assets" -type f -print0)
for folder in images audio fonts; do
  [ -d "$share/tunnix/$folder" ] || problem "missing asset folder: $prefix/share/tunnix/$folder"
done

# Desktop entry, metainfo and icons share one application id.
entries=("$share"/applications/*.desktop)
if [ ${#entries[@]} -ne 1 ] || [ ! -f "${entries[0]}" ]; then
  problem "expected exactly one desktop entry in $prefix/share/applications"
else
  id="$(basename "${entries[0]}" .desktop)"
  grep -qx "Exec=tunnix" "${entries[0]}" || problem "the desktop entry does not run tunnix"
  grep -qx "Name=터닉스 게임" "${entries[0]}" || problem "the desktop entry's name is not 터닉스 게임"
  grep -qx "Categories=Game;ArcadeGame;" "${entries[0]}" || problem "the desktop entry is not in Game;ArcadeGame"
  grep -qx "Icon=$id" "${entries[0]}" || problem "the desktop entry's icon is not $id"
  metainfo="$share/metainfo/$id.metainfo.xml"
  need_file "$metainfo"
  if [ -f "$metainfo" ]; then
    grep -q "<id>$id</id>" "$metainfo" || problem "the metainfo's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
      || problem "the metainfo does not launch $id.desktop"
    grep -q "<screenshot" "$metainfo" || problem "the metainfo names no screenshot"
  fi
  icons=0
  for made in "$source_dir"/packaging/icons/app_icon_*.png; do
    size="${made##*_}"
    size="${size%.png}"
    icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
    if [ ! -f "$icon" ]; then
      problem "missing icon: ${icon#"$root"}"
      continue
    fi
    icons=$((icons + 1))
    # A PNG stores its width and height as big-endian 32-bit numbers at bytes 16 to 23.
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" \
      | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] \
      || problem "icon ${icon#"$root"} is ${width}x${height}, not ${size}x${size}"
  done
  [ "$icons" -ge 4 ] || problem "only $icons icon sizes installed"
fi

need_file "$share/man/man6/tunnix.6.gz"
need_file "$share/man/man1/tunnix-chat-server.1.gz"
need_file "$share/doc/tunnix/changelog.Debian.gz"

# Every font shipped must be covered by a Files: paragraph of the copyright file.
copyright="$share/doc/tunnix/copyright"
need_file "$copyright"
if [ -f "$copyright" ]; then
  grep -q "^License: OFL-1.1" "$copyright" || problem "the copyright file does not give the fonts' licence"
  mapfile -t patterns < <(sed -n 's/^Files: //p' "$copyright" | tr ' ' '\n' | grep '^assets/fonts/')
  for font in "$share"/tunnix/fonts/*.ttf "$share"/tunnix/fonts/*.otf; do
    [ -f "$font" ] || continue
    name="assets/fonts/$(basename "$font")"
    covered=0
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob on purpose
      [[ $name == $pattern ]] && covered=1
    done
    [ "$covered" = 1 ] || problem "the copyright file has no paragraph for $name"
  done
fi

# The chat server's unit runs the installed program with the options from its defaults file.
unit="$base/lib/systemd/system/tunnix-chat-server.service"
if [ "$prefix" = /usr ]; then defaults="/etc/default/tunnix-chat-server"; else defaults="$prefix/etc/default/tunnix-chat-server"; fi
need_file "$unit"
need_file "$root$defaults"
if [ -f "$unit" ]; then
  grep -qx "ExecStart=$prefix/bin/tunnix-chat-server \$OPTIONS" "$unit" || problem "the unit does not start $prefix/bin/tunnix-chat-server \$OPTIONS"
  grep -qx "EnvironmentFile=-$defaults" "$unit" || problem "the unit does not read $defaults"
  grep -qx "DynamicUser=yes" "$unit" || problem "the unit does not run as a dynamic user"
fi
if [ -f "$root$defaults" ]; then
  grep -q '^OPTIONS=".*--address 127.0.0.1.*"' "$root$defaults" || problem "the defaults file does not listen on 127.0.0.1"
fi

if [ "$problems" -ne 0 ]; then
  echo "check_layout: $problems problem(s) under $root" >&2
  exit 1
fi
echo "check_layout: $base is complete"
