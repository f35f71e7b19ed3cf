#!/usr/bin/env bash
# Plays the real game in a virtual X server, the way a player would: it waits for the title and
# the menu, presses the start button, digs with the arrow keys and chats through the chat panel,
# checking each step from screenshots and from the game's console output; then it watches the
# clock into its last ten seconds, where the digits turn red. With --time-out it then leaves the
# game to run out of time, hammers the arrow keys, checks that the one result popup stays alone
# and that its button leads back to a clean menu. Any line on the game's standard error that is
# not one of the machine's own (no sound device, no runtime directory) fails the run: Qt's
# warnings write there. The game also checks every partially repainted frame against the whole
# frame (TUNNIX_FRAME_CHECK=1) and reports a difference there, so a region left unrepainted fails
# the run too; TUNNIX_E2E_FRAME_CHECK=0 leaves that check out.
#
# Usage: run_e2e.sh [--screen WIDTHxHEIGHT] [--time-out]
#   --screen    the size of the virtual screen (default 1920x1080). Where the game's 1920x1080
#               window does not fit, the game scales it down; every point below is then scaled
#               the same way.
#   --time-out  also play a game to its time-out (about a minute more).
#
# Exit status: 0 when every check passed, 1 when one failed, 77 when Xvfb cannot start (CTest
# reports that as skipped: without an X server there is no window to test).
#
# Environment: TUNNIX_E2E_BIN (folder with tunnix, tunnix-chat-server and tunnix-e2e-helper;
# default ./bin), TUNNIX_E2E_SCREENSHOTS (where the screenshots and logs go; default
# ./e2e-screenshots), TUNNIX_E2E_GAME (a program that starts the game instead of bin/tunnix:
# scripts/windows/e2e.sh starts the installed Windows game under Wine with it) and
# TUNNIX_E2E_START_SECONDS (how long the window may take to show; default 60) and
# TUNNIX_E2E_FRAMED=1 (the platform frames the window itself, as Windows does) and
# TUNNIX_E2E_TITLE_SECONDS (how long the title is watched for once the window shows; default 3).
set -uo pipefail

bin_dir=${TUNNIX_E2E_BIN:-$PWD/bin}
shots=${TUNNIX_E2E_SCREENSHOTS:-$PWD/e2e-screenshots}
skip_status=77
screen_size=1920x1080
play_time_out=0
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen_size=${2:-}; shift 2 ;;
    --time-out) play_time_out=1; shift ;;
    *) echo "usage: $0 [--screen WIDTHxHEIGHT] [--time-out]" >&2; exit 2 ;;
  esac
done
[[ $screen_size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "bad screen size '$screen_size'" >&2; exit 2; }
screen_width=${BASH_REMATCH[1]}
screen_height=${BASH_REMATCH[2]}

# Points of the main screen's own 1920x1080 layout: on a 1920x1080 screen they are screen pixels.
# The game pane is 1560 wide and shows the game's 1920x1050 view scaled by 0.8125, so the view
# starts at y=113.4375. The start button is 540x150 centred at view (960,825); its label covers
# the centre, so its colour is read on both sides of the label.
start_button_centre=(780 784)
start_button_left=(620 784)
start_button_right=(940 784)
# The view below the top banner, where the clock counts down on its own.
field_rect=(1560 800 0 260)
# The view's top banner, where the remaining time counts down.
banner_rect=(1560 140 0 114)
# The clock's digits: the widest text, "60.0", is 240x70 at view (400,50).
digits_rect=(196 58 325 154)
# The whole view inside the game pane.
view_rect=(1560 853 0 114)
# The menu's record plaque (820x92 centred at view (960,410)), which shows the game just played.
records_rect=(700 100 430 395)
# A point on the game pane that is no button in any screen, and outside the result popup.
pane_point=(1450 950)
# The chat input field (bottom of the 360-wide chat panel) and the top of the list of lines.
chat_input=(1720 1054)
chat_list_top_rect=(340 60 1570 58)
chat_field_rect=(300 44 1572 1032)
# The result popup: the button (500x140 at view (960,840)) on both sides of its label, and the
# ribbon of the time-out picture, red where the success picture's is green.
popup_button_left=(618 796)
popup_button_right=(943 796)
popup_ribbon=(412 265)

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
game_program=${TUNNIX_E2E_GAME:-$bin_dir/tunnix}
[ -x "$game_program" ] || fail "$game_program is missing: build the target tunnix first"
for program in tunnix-chat-server tunnix-e2e-helper; do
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
    Xvfb ":$number" -screen 0 "${screen_size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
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
pass "Xvfb runs on $display with a ${screen_size} screen"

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
  TUNNIX_FRAME_CHECK="${TUNNIX_E2E_FRAME_CHECK:-1}" "$game_program" >"$work/game.log" 2>"$work/game-stderr.log" &
game_pid=$!
started "$game_pid"

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# ---- 2. The window -----------------------------------------------------------------------------

start_seconds=${TUNNIX_E2E_START_SECONDS:-60}
window=$(timeout "$start_seconds" xdotool search --sync --onlyvisible --name '^TunnixGame$' 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
  game_running || fail "the game exited before showing its window: $(cat "$work/game-stderr.log")"
  fail "no visible window titled TunnixGame appeared within $start_seconds s"
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ "${TUNNIX_E2E_FRAMED:-0}" = 1 ]; then
  # The platform draws a frame around the window itself (Windows, and Wine in its stead), so the
  # window's inside is what is left of the screen after the frame: scaled down uniformly, not
  # larger than 1920x1080, and wholly on the screen.
  awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { d = w / 1920 - h / 1080; exit !(w <= 1920 && h <= 1080 && d < 0.002 && d > -0.002) }' ||
    fail "the window is ${WIDTH}x$HEIGHT: not the 1920x1080 window scaled uniformly"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "the window at $X,$Y (${WIDTH}x$HEIGHT) does not lie wholly on the $screen_size screen"
else
  # Without a window manager there is no frame: the window itself must fit the screen. It is the
  # full 1920x1080 where that fits, and otherwise scaled down uniformly by the screen's tighter axis.
  read -r want_width want_height < <(awk -v w="$screen_width" -v h="$screen_height" 'BEGIN {
    s = w / 1920; if (h / 1080 < s) s = h / 1080; if (s > 1) s = 1
    printf "%d %d\n", int(1920 * s + 1e-6), int(1080 * s + 1e-6) }')
  [ "$WIDTH" = "$want_width" ] && [ "$HEIGHT" = "$want_height" ] ||
    fail "the window is ${WIDTH}x$HEIGHT, expected ${want_width}x$want_height on the $screen_size screen"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "the window at $X,$Y (${WIDTH}x$HEIGHT) does not lie wholly on the $screen_size screen"
  [ $((X - (screen_width - WIDTH) / 2)) -ge -1 ] && [ $((X - (screen_width - WIDTH) / 2)) -le 1 ] &&
    [ $((Y - (screen_height - HEIGHT) / 2)) -ge -1 ] && [ $((Y - (screen_height - HEIGHT) / 2)) -le 1 ] ||
    fail "the window at $X,$Y (${WIDTH}x$HEIGHT) is not centred on the $screen_size screen"
fi
pass "the window TunnixGame is shown, ${WIDTH}x$HEIGHT at $X,$Y, wholly on the $screen_size screen"
xdotool windowfocus --sync "$window" 2>/dev/null

# Every point and area above is in the main screen's own pixels; on the screen they lie scaled by
# the window's scale, from the window's corner. The scale is read from the window's size: its
# sides are rounded down, so the larger of the two ratios is the closer one.
win_x=$X
win_y=$Y
scale=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 1920; if (h / 1080 > s) s = h / 1080; printf "%.6f\n", s }')
at() { awk -v x="$1" -v y="$2" -v s="$scale" -v ox="$win_x" -v oy="$win_y" 'BEGIN { printf "%d %d\n", ox + int(x * s + 0.5), oy + int(y * s + 0.5) }'; }
area() {
  awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" -v s="$scale" -v ox="$win_x" -v oy="$win_y" \
    'BEGIN { printf "%dx%d+%d+%d\n", int(w * s + 0.5), int(h * s + 0.5), ox + int(x * s + 0.5), oy + int(y * s + 0.5) }'
}
# A count of pixels in the main screen's pixels, as many screen pixels as that area has here.
pixels() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d\n", n * s * s }'; }
click_at() { xdotool mousemove $(at "$1" "$2") click 1; }
field_area=$(area "${field_rect[@]}")
banner_area=$(area "${banner_rect[@]}")
view_area=$(area "${view_rect[@]}")
chat_list_top=$(area "${chat_list_top_rect[@]}")
chat_field_area=$(area "${chat_field_rect[@]}")

shot() { import -window root "$shots/$1"; }

pixel() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]" info:
}

# The colour tests take a screenshot and a point of the main screen.
is_orange() {
  local r g b
  read -r r g b < <(pixel "$1" $(at "$2" "$3"))
  [ "$r" -ge 230 ] && [ "$g" -ge 140 ] && [ "$g" -le 200 ] && [ "$b" -le 110 ]
}

is_red() {
  local r g b
  read -r r g b < <(pixel "$1" $(at "$2" "$3"))
  [ "$r" -ge 170 ] && [ "$g" -le 120 ] && [ "$b" -le 100 ]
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
title_deadline=$((SECONDS + ${TUNNIX_E2E_TITLE_SECONDS:-3}))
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
[ "$changed" -gt "$(pixels 100000)" ] || fail "the menu looks like the title: only $changed pixels differ"
pass "the title gave way to the menu with its orange start button ($changed pixels changed)"

# ---- 4. Start a game ---------------------------------------------------------------------------

click_at "${start_button_centre[@]}"
game_started=$SECONDS
button_gone() { shot 03-game.png && ! is_orange "$shots/03-game.png" "${start_button_left[@]}" && ! is_orange "$shots/03-game.png" "${start_button_right[@]}"; }
wait_until 20 button_gone || fail "the start button was still showing 20 s after it was clicked"
# The screen change itself may take a moment; the clock is judged on the settled game screen.
sleep 1
shot 03-game.png
# A started game counts its time down in the top banner, so the banner must change on its own.
clock_runs() {
  sleep 0.5
  shot clock.png
  [ "$(pixels_changed "$shots/03-game.png" "$shots/clock.png" "$banner_area")" -gt "$(pixels 50)" ]
}
wait_until 15 clock_runs || fail "the top banner did not change after the game started: the clock is not running"
mv "$shots/clock.png" "$shots/03-game.png"
pass "pressing 시작하기 started a game: the button is gone and the clock in the banner runs"

# ---- 5. Dig ------------------------------------------------------------------------------------

click_at "${pane_point[@]}"
# Without input the block field must stand still, otherwise a change after the keys means nothing.
# The first game shows the controls beside the field for a few seconds, fading in and out; the
# check waits for them to go.
still=0
field_still() {
  shot before-dig-1.png
  sleep 1
  shot before-dig-2.png
  still=$(pixels_changed "$shots/before-dig-1.png" "$shots/before-dig-2.png" "$field_area")
  [ "$still" -le "$(pixels 200)" ]
}
wait_until 12 field_still || fail "the block field changed by $still pixels without any input; the dig check cannot work"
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
  [ "$dug_pixels" -gt "$(pixels 8000)" ]
}
wait_until 25 dug ||
  fail "$presses presses of Down on the game pane changed only $dug_pixels pixels of the block field: no block broke"
rm -f "$shots/before-dig-1.png" "$shots/before-dig-2.png"
pass "Down on the game pane dug: the field stood still without input, then $presses presses changed $dug_pixels pixels"

# ---- 6. Chat -----------------------------------------------------------------------------------

# Lines end in CR LF where the game runs on Windows.
log_has() { tr -d '\r' <"$work/game.log" | grep -Fxq -- "$1"; }

# Clicks the chat field, types a line and sends it with Return.
send_chat() {
  click_at "${chat_input[@]}"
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

# ---- 7. The clock's last ten seconds -------------------------------------------------------------

# Pixels of the clock's digits in the alarm's red: the faces of red digits, which neither the
# white digits nor the red glow behind them have.
red_digit_pixels() {
  convert "$1" -crop "$(area "${digits_rect[@]}")" +repage -fx 'r > 0.86 && g < 0.43 && b < 0.43 ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}
red_digits=0
clock_red() {
  shot 06-red-clock.png
  red_digits=$(red_digit_pixels "$shots/06-red-clock.png")
  [ "$red_digits" -gt "$(pixels 250)" ]
}
# The clock started at 60 s; every time box dug up above added 10 s to it.
sleep "$(awk -v t=$((game_started + 48 - SECONDS)) 'BEGIN { print (t > 0 ? t : 0) }')"
wait_until $((game_started + 110 - SECONDS)) clock_red ||
  fail "the clock's digits never showed red (last look: $red_digits red pixels, see 06-red-clock.png)"
pass "in the clock's last ten seconds its digits show in red ($red_digits red pixels)"

# ---- 8. Time-out --------------------------------------------------------------------------------

# The popup of a lost game: its orange button and the time-out picture's red ribbon.
time_out_popup_shown() {
  is_orange "$1" "${popup_button_left[@]}" && is_orange "$1" "${popup_button_right[@]}" &&
    is_red "$1" "${popup_ribbon[@]}"
}

if [ $play_time_out = 1 ]; then
  # The clock started at 60 s with the game; every time box dug up above added 10 s to it.
  popup_up() { shot 06-time-out.png && time_out_popup_shown "$shots/06-time-out.png"; }
  wait_until $((game_started + 130 - SECONDS)) popup_up ||
    fail "no time-out popup showed within 130 s of the game's start (see 06-time-out.png)"
  pass "the clock ran out after $((SECONDS - game_started)) s and the time-out popup showed"

  # The game pane takes the keyboard back from the chat field; a point outside the popup.
  click_at "${pane_point[@]}"
  sleep 1
  shot before-hammer.png
  hammer_keys=()
  for _ in $(seq 20); do hammer_keys+=(Down Down Left Right Up); done
  xdotool key --delay 80 "${hammer_keys[@]}"
  # Letters show where the keyboard is: in the chat field they would be typed there; the game
  # takes every key while it holds the keyboard, so they must change nothing anywhere.
  xdotool type --delay 80 -- "xyz"
  sleep 1
  shot 07-hammered.png
  typed=$(pixels_changed "$shots/before-hammer.png" "$shots/07-hammered.png" "$chat_field_area")
  [ "$typed" -le "$(pixels 20)" ] ||
    fail "keys meant for the game reached the chat field ($typed pixels of it changed, see 07-hammered.png)"
  hammered=$(pixels_changed "$shots/before-hammer.png" "$shots/07-hammered.png" "$view_area")
  [ "$hammered" -le "$(pixels 200)" ] ||
    fail "${#hammer_keys[@]} arrow keys after the time-out changed $hammered pixels of the game: the lost game went on (see 07-hammered.png)"
  time_out_popup_shown "$shots/07-hammered.png" ||
    fail "after the arrow keys the time-out popup is no longer the one on top (see 07-hammered.png)"
  rm -f "$shots/before-hammer.png"
  pass "${#hammer_keys[@]} arrow keys after the time-out moved, dug and showed nothing ($hammered pixels changed); the one popup stays"

  click_at 780 796
  menu_again() { shot 08-menu-again.png && button_shown "$shots/08-menu-again.png"; }
  wait_until 20 menu_again || fail "the popup's button did not lead back to the menu (see 08-menu-again.png)"
  sleep 0.5
  shot 08-menu-again.png
  # The record plaque may show the game just played; everything else must be as it was.
  records_area=$(area "${records_rect[@]}")
  for menu in 02-menu 08-menu-again; do
    convert "$shots/$menu.png" -region "$records_area" -fill black -colorize 100 "$work/$menu-no-records.png"
  done
  leftover=$(pixels_changed "$work/02-menu-no-records.png" "$work/08-menu-again-no-records.png" "$view_area")
  [ "$leftover" -le "$(pixels 200)" ] ||
    fail "the menu after the popup differs from the first menu by $leftover pixels: something was left over it (see 08-menu-again.png)"
  pass "다시하기 led back to a clean menu, the same as the first one ($leftover pixels differ)"
fi

# ---- 9. Close ----------------------------------------------------------------------------------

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

# ---- 10. Nothing on standard error ------------------------------------------------------------

# The machine's own lines: this machine has no sound card or sound server, and Qt names the runtime folder it
# would rather have. Everything else is a warning of Qt's or the game's and fails the run.
allowed_stderr='(^ALSA lib |^PulseAudioService: pa_context_connect\(\) failed|qt\.multimedia|[Nn]o (audio|sound) (output )?device|audio device|XDG_RUNTIME_DIR|runtime directory)'
unexpected=$(grep -Ev "$allowed_stderr" "$work/game-stderr.log" | grep -v '^[[:space:]]*$')
[ -z "$unexpected" ] ||
  fail "the game wrote $(printf '%s\n' "$unexpected" | wc -l) unexpected lines to standard error; the first: $(printf '%s\n' "$unexpected" | head -n 3 | tr '\n' '|')"
pass "the game wrote nothing to standard error but the machine's own lines ($(wc -l <"$work/game-stderr.log") lines in all)"

summary
exit 0
