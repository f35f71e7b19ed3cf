#!/usr/bin/env bash
# Plays the real game in a virtual X server, the way a player would: it waits for the title and
# the menu, presses the start button, digs with the arrow keys and chats through the chat panel,
# checking each step from screenshots and from the game's console output.
#
# Exit status: 0 when every check passed, 1 when one failed, 77 when Xvfb cannot start (CTest
# reports that as skipped: without an X server there is no window to test).
#
# Environment: TUNNIX_E2E_BIN (folder with tunnix, tunnix-chat-server and tunnix-e2e-helper;
# default ./bin) and TUNNIX_E2E_SCREENSHOTS (where the screenshots and logs go; default
# ./e2e-screenshots).
set -uo pipefail

bin_dir=${TUNNIX_E2E_BIN:-$PWD/bin}
shots=${TUNNIX_E2E_SCREENSHOTS:-$PWD/e2e-screenshots}
skip_status=77

# Screen points, in pixels of the 1920x1080 screen. The game pane is 1560 wide and shows the
# game's 1920x1050 view scaled by 0.8125, so the view starts at y=113.4375. The start button is
# 540x150 centred at view (960,825); its label covers the centre, so its colour is read on both
# sides of the label.
start_button_centre=(780 784)
start_button_left=(620 784)
start_button_right=(940 784)
# The view below the top banner, where the clock counts down on its own.
field_area=1560x800+0+260
# The view's top banner, where the remaining time counts down.
banner_area=1560x140+0+114
# The whole view inside the game pane.
view_area=1560x853+0+114
# A point on the game pane that is no button in any screen.
pane_point=(1450 950)
# The chat input field (bottom of the 360-wide chat panel) and the top of the list of lines.
chat_input=(1720 1054)
chat_list_top=340x60+1570+58

work=$(mktemp -d /tmp/tunnix-e2e.XXXXXX)
mkdir -p "$shots" "$work/runtime"
chmod 700 "$work/runtime"
rm -f "$shots"/*.png "$shots"/*.log
checks=()

say() { echo "e2e: $*"; }

pass() {
  checks+=("ok   $*")
  echo "ok   - $*"
}

summary() {
  echo "---- e2e summary ----"
  local line
  for line in "${checks[@]}"; do echo "$line"; done
}

fail() {
  checks+=("FAIL $*")
  echo "FAIL - $*" >&2
  summary
  exit 1
}

# Every process this script starts is listed, so the exit trap can end them whatever happens.
# (When CTest ends a test for running too long it kills the whole process tree itself.)
pid_file=$work/pids
: >"$pid_file"
started() { echo "$1" >>"$pid_file"; }

stop_started() {
  local pid
  # The game first, then the server, then the X server: in reverse order of starting.
  for pid in $(tac "$pid_file" 2>/dev/null); do
    kill "$pid" 2>/dev/null
  done
  sleep 0.3
  for pid in $(tac "$pid_file" 2>/dev/null); do
    kill -KILL "$pid" 2>/dev/null
  done
}

cleanup() {
  stop_started
  wait 2>/dev/null
  # The logs stay beside the screenshots: they are what one reads when a check failed.
  cp "$work"/*.log "$shots"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL - interrupted" >&2; exit 1' INT TERM HUP

# Runs a command every 0.3 s until it succeeds or the timeout (in seconds) passes.
wait_until() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  while true; do
    "$@" && return 0
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.3
  done
}

for tool in xdotool import convert compare xdpyinfo; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
for program in tunnix tunnix-chat-server tunnix-e2e-helper; do
  [ -x "$bin_dir/$program" ] || fail "$bin_dir/$program is missing: build the targets tunnix, tunnix-chat-server and tunnix-e2e-helper first"
done

# ---- 1. The X server, the chat server and the game ---------------------------------------------

start_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed, so there is no X server to open the game window on"
    exit $skip_status
  fi
  local number attempts=0
  for number in $(seq 90 160); do
    # A lock file or a socket means the display is taken, by another user or another test run.
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    attempts=$((attempts + 1))
    [ $attempts -gt 5 ] && break
    Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    local pid=$!
    started "$pid"
    local deadline=$((SECONDS + 20))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      if xdpyinfo -display ":$number" >/dev/null 2>&1; then
        display=:$number
        return 0
      fi
      sleep 0.2
    done
    # It died (most likely another run took the same number at the same moment) or never
    # answered: try the next free number.
    kill -KILL "$pid" 2>/dev/null
  done
  echo "SKIP: Xvfb could not start on any free display (:90 upward). Its last output:"
  cat "$work/xvfb.log" 2>/dev/null
  exit $skip_status
}

start_xvfb
export DISPLAY=$display
pass "Xvfb runs on $display"

# The game's chat port is always 1974, so the server gets a loopback address of its own instead:
# all of 127/8 reaches this machine, and 127.0.0.1:1974 may be a developer's own chat server.
start_chat_server() {
  local last
  for last in $(seq 2 20); do
    chat_host=127.0.0.$last
    "$bin_dir/tunnix-chat-server" --address "$chat_host" --port 1974 >"$work/server.log" 2>&1 &
    server_pid=$!
    started "$server_pid"
    if wait_until 15 grep -q "^chat server listening on ws://$chat_host:1974" "$work/server.log"; then
      return 0
    fi
    # Most likely the address is taken by another run of this test: try the next one.
    kill -KILL "$server_pid" 2>/dev/null
  done
  fail "the chat server could not listen on 127.0.0.2-20 port 1974: $(cat "$work/server.log")"
}

start_chat_server
pass "the chat server listens on ws://$chat_host:1974"

# QT_QPA_PLATFORM is set to offscreen for the other tests; this one needs the real window.
env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ENABLE_HIGHDPI_SCALING=0 \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" TUNNIX_CHAT_HOST="$chat_host" \
  "$bin_dir/tunnix" >"$work/game.log" 2>"$work/game-stderr.log" &
game_pid=$!
started "$game_pid"

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# ---- 2. The window -----------------------------------------------------------------------------

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^TunnixGame$' 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
  game_running || fail "the game exited before showing its window: $(cat "$work/game-stderr.log")"
  fail "no visible window titled TunnixGame appeared within 60 s"
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1080 ] ||
  fail "the window is ${WIDTH}x$HEIGHT, expected 1920x1080"
# Without a window manager nothing moves the window, and every click below is in screen pixels.
[ "$X" = 0 ] && [ "$Y" = 0 ] || fail "the window is at $X,$Y, expected 0,0 on the 1920x1080 screen"
pass "the window TunnixGame is shown, 1920x1080"
xdotool windowfocus --sync "$window" 2>/dev/null

shot() { import -window root "$shots/$1"; }

pixel() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]" info:
}

is_orange() {
  local r g b
  read -r r g b < <(pixel "$1" "$2" "$3")
  [ "$r" -ge 230 ] && [ "$g" -ge 140 ] && [ "$g" -le 200 ] && [ "$b" -le 110 ]
}

# The start button is showing when its face is orange on both sides of its label.
button_shown() {
  is_orange "$1" "${start_button_left[@]}" && is_orange "$1" "${start_button_right[@]}"
}

# How many pixels of an area differ between two shots, ignoring tiny colour differences.
pixels_changed() {
  compare -metric AE -fuzz 3% -extract "$3" "$1" "$2" null: 2>&1 >/dev/null | awk '{ printf "%d\n", $1 }'
}

brightness() { convert "$1" -crop "$view_area" -format '%[fx:mean]' info:; }

# ---- 3. Title, then menu -----------------------------------------------------------------------

# The title fades in and out over about two seconds, so the brightest frame of the first ones is
# kept; the menu must not be showing yet in any of them.
best=-1
title_deadline=$((SECONDS + 3))
frame=0
while [ $SECONDS -lt $title_deadline ]; do
  frame=$((frame + 1))
  shot "title-$frame.png"
  if button_shown "$shots/title-$frame.png"; then
    rm -f "$shots/title-$frame.png"
    break
  fi
  level=$(brightness "$shots/title-$frame.png")
  if awk -v a="$level" -v b="$best" 'BEGIN { exit !(a > b) }'; then
    best=$level
    mv "$shots/title-$frame.png" "$shots/01-title.png"
  else
    rm -f "$shots/title-$frame.png"
  fi
done
[ -e "$shots/01-title.png" ] || fail "the menu's start button showed at once: no title was seen"
pass "the title shows first, without the start button (brightest frame $best)"

menu_showing() { shot 02-menu.png && button_shown "$shots/02-menu.png"; }
wait_until 30 menu_showing || fail "the menu's orange start button did not appear within 30 s (see 02-menu.png)"
changed=$(pixels_changed "$shots/01-title.png" "$shots/02-menu.png" "$view_area")
[ "$changed" -gt 100000 ] || fail "the menu looks like the title: only $changed pixels differ"
pass "the title gave way to the menu with its orange start button ($changed pixels changed)"

# ---- 4. Start a game ---------------------------------------------------------------------------

xdotool mousemove "${start_button_centre[@]}" click 1
button_gone() { shot 03-game.png && ! is_orange "$shots/03-game.png" "${start_button_left[@]}" && ! is_orange "$shots/03-game.png" "${start_button_right[@]}"; }
wait_until 20 button_gone || fail "the start button was still showing 20 s after it was clicked"
# The screen change itself may take a moment; the clock is judged on the settled game screen.
sleep 1
shot 03-game.png
# A started game counts its time down in the top banner, so the banner must change on its own.
clock_runs() {
  sleep 0.5
  shot clock.png
  [ "$(pixels_changed "$shots/03-game.png" "$shots/clock.png" "$banner_area")" -gt 50 ]
}
wait_until 15 clock_runs || fail "the top banner did not change after the game started: the clock is not running"
mv "$shots/clock.png" "$shots/03-game.png"
pass "pressing 시작하기 started a game: the button is gone and the clock in the banner runs"

# ---- 5. Dig ------------------------------------------------------------------------------------

xdotool mousemove "${pane_point[@]}" click 1
sleep 0.5
shot before-dig-1.png
sleep 1
shot before-dig-2.png
# Without input the block field must stand still, otherwise a change after the keys means nothing.
still=$(pixels_changed "$shots/before-dig-1.png" "$shots/before-dig-2.png" "$field_area")
[ "$still" -le 200 ] || fail "the block field changed by $still pixels without any input; the dig check cannot work"
# A block takes several hits, so Down is pressed in rounds until one breaks and the field
# scrolls, which changes far more of it than the mole's digging pose alone.
dug_pixels=0
presses=0
dug() {
  local _
  for _ in 1 2 3 4; do
    xdotool key Down
    presses=$((presses + 1))
    sleep 0.25
  done
  shot 04-dug.png
  dug_pixels=$(pixels_changed "$shots/before-dig-2.png" "$shots/04-dug.png" "$field_area")
  [ "$dug_pixels" -gt 8000 ]
}
wait_until 25 dug ||
  fail "$presses presses of Down on the game pane changed only $dug_pixels pixels of the block field: no block broke"
rm -f "$shots/before-dig-1.png" "$shots/before-dig-2.png"
pass "Down on the game pane dug: the field stood still without input, then $presses presses changed $dug_pixels pixels"

# ---- 6. Chat -----------------------------------------------------------------------------------

log_has() { grep -Fxq -- "$1" "$work/game.log"; }

# Clicks the chat field, types a line and sends it with Return.
send_chat() {
  xdotool mousemove "${chat_input[@]}" click 1
  sleep 0.3
  xdotool type --delay 40 -- "$1"
  xdotool key Return
}

list_white=$(convert "$shots/04-dug.png" -crop "$chat_list_top" -format '%[fx:mean]' info:)

send_chat "hello e2e"
wait_until 20 log_has "listen - Empty : hello e2e" ||
  fail "the game's console never showed 'listen - Empty : hello e2e': the line did not go out or did not come back (console: $(tail -n 5 "$work/game.log" | tr '\n' '|'))"
pass "a typed line went to the server as 'Empty : hello e2e' and came back to the game's console"

list_shows_line() {
  shot 05-chat.png
  local level
  level=$(convert "$shots/05-chat.png" -crop "$chat_list_top" -format '%[fx:mean]' info:)
  awk -v a="$level" -v b="$list_white" 'BEGIN { exit !(a < b - 0.005) }'
}
wait_until 15 list_shows_line || fail "the received line did not appear at the top of the chat list"
pass "the received line is drawn in the chat list"

send_chat "<login:e2e-tester"
wait_until 20 log_has "listen - >login:e2e-tester" || fail "the server never confirmed the login '<login:e2e-tester'"
send_chat "after login"
wait_until 20 log_has "listen - e2e-tester : after login" ||
  fail "after the confirmed login the next line did not go out as 'e2e-tester : after login'"
pass "'<login:e2e-tester' was confirmed by the server and the next line carried the new nickname"

"$bin_dir/tunnix-e2e-helper" say "ws://$chat_host:1974" "Mole : hi from another client" ||
  fail "a second chat client could not send its line through the server"
wait_until 20 log_has "listen - Mole : hi from another client" ||
  fail "a line from another chat client never reached the game's console"
pass "a line from another chat client reached the game's console"

sleep 0.5
shot 05-chat.png

# ---- 7. Close ----------------------------------------------------------------------------------

"$bin_dir/tunnix-e2e-helper" close-window "$window"
close_status=$?
if [ $close_status -eq 3 ]; then
  say "this helper cannot send a close request; ending the game with SIGTERM instead"
  kill -TERM "$game_pid"
elif [ $close_status -ne 0 ]; then
  fail "the close request could not be sent to the window"
fi
game_ended() { ! game_running; }
wait_until 20 game_ended || fail "the game was still running 20 s after its window was asked to close"
wait "$game_pid"
game_status=$?
if [ $close_status -eq 0 ]; then
  [ $game_status -eq 0 ] || fail "the game exited with status $game_status after its window was closed"
  pass "closing the window ended the game with status 0"
else
  pass "the game ended on SIGTERM (status $game_status)"
fi

summary
exit 0
