#!/usr/bin/env bash
# Regenerates every picture in assets/images/, the desktop icons in
# packaging/icons/ and the Windows icon packaging/windows/tunnix.ico with the asset maker, and writes a contact sheet for review
# to build-assets/contact_sheet.png. The results are committed, so players and
# CI never need to run this.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-assets"
font_src=/usr/share/fonts/truetype/nanum/NanumSquareRoundEB.ttf
chat_font_src=/usr/share/fonts/truetype/nanum/NanumGothic.ttf

# The game font, the chat panel's font and their licence are shipped with the
# game; refresh them from the Debian packages when they are installed.
if [[ -f $font_src ]]; then
    mkdir -p "$root/assets/fonts"
    cp "$font_src" "$root/assets/fonts/NanumSquareRoundEB.ttf"
    cp /usr/share/doc/fonts-nanum/copyright "$root/assets/fonts/LICENSE-NanumFonts.txt"
fi
if [[ -f $chat_font_src ]]; then
    mkdir -p "$root/assets/fonts"
    cp "$chat_font_src" "$root/assets/fonts/NanumGothic.ttf"
    cp /usr/share/doc/fonts-nanum/copyright "$root/assets/fonts/LICENSE-NanumFonts.txt"
fi

generator=()
if command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$root/tools/asset_maker" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target asset_maker
cd "$root"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/asset_maker" assets/images \
    --contact-sheet "$build/contact_sheet.png" --desktop-icons packaging/icons \
    --windows-icon packaging/windows/tunnix.ico
