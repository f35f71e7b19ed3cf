#!/usr/bin/env bash
# Takes the README's screenshots of the game's feedback from a real window under Xvfb:
# a bonus rising with chips flying, a group break, the labelled depth and power, the red
# clock, a new record under the result popup and the records on the main menu.
#
# It plays the game as the player runs it (bin/tunnix: the same start-up, picture decoding and
# drawing), with one setting: TUNNIX_SCRIPTED_FIELD=readme fixes the block field (a time box, a
# power box and a wide group right under the mole). It drives it with xdotool and starts from a
# records file that holds a greatest depth of 3, so that the game beats it.
#
# usage: scripts/screenshots.sh [BUILD_DIR]   (default: build; the target is built first)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screenshots"
work="$(mktemp -d /tmp/tunnix-shots.XXXXXX)"
display=:93
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target tunnix >/dev/null
mkdir -p "$out" "$work/runtime" "$work/config/Tunnix"
chmod 700 "$work/runtime"
printf '[records]\ngreatestDepth=3\n' >"$work/config/Tunnix/Tunnix.ini"

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display
env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ENABLE_HIGHDPI_SCALING=0 \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" TUNNIX_CHAT_HOST=127.0.0.9 \
    TUNNIX_SCRIPTED_FIELD=readme "$build/bin/tunnix" >"$work/game.log" 2>&1 &
pids+=($!)

# The game's view inside the 1560 px game pane, scaled to 960 px wide for the README.
shot() { import -window root -crop 1560x853+0+113 +repage -resize 960x -depth 8 "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; }
down() { xdotool key Down; }

# Sleeps until that many seconds after the game started.
since_start() { sleep "$(awk -v t0="$start" -v at="$1" -v now="$(date +%s.%N)" 'BEGIN { d = t0 + at - now; print (d > 0 ? d : 0) }')"; }

sleep 5
click 780 784 # the start button
start=$(date +%s.%N)
since_start 1.5
click 1450 950 # the game pane takes the keyboard; the mole has landed on the time box
down
sleep 0.15
shot bonus_rising
since_start 4
down # the power box
sleep 0.15
shot power_bonus
since_start 7
down
down
down # the third hit breaks the wide group of block1s under the mole
sleep 0.05
shot chips_flying
# 60 s on the clock and 10 from the time box: the last ten seconds begin 60 s in.
since_start 62.3
shot red_clock
since_start 72
shot new_record
click 780 796 # the popup's button: (960, 840) of the view
sleep 1.5
shot menu_records
echo "screenshots: wrote $out/{bonus_rising,power_bonus,chips_flying,red_clock,new_record,menu_records}.png"
