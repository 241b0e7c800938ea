#!/usr/bin/env bash
# The game on a player's desktop, full screen, as the window manager and the focus come and go: a
# virtual X server where the window manager (openbox) starts only after the game, another window
# (xmessage) that takes the focus, and clicks and window-manager requests through xdotool.
#  1. With no window manager the game's full-screen window is its own 640 x 480 corner; once openbox
#     runs it covers the screen (the form follows the window manager).
#  2. Behind the other window, one click on "Play!" brings the game to the front and presses it.
#  3. In a level, the other window brought to the front shows the game's menu, whose "Resume" (one
#     click, through the focus again) goes back to the level.
#  4. In the catalogue, the other window brought to the front minimises the game; brought back, the
#     game covers the screen again, the catalogue in it. Minimised by the player (the window
#     manager's minimise, as a taskbar's), it stays minimised until brought back, then the same.
#  5. Once openbox ends, the window is the 640 x 480 corner again and still shows the whole frame.
# The shots stay in shots/ for review.
# Usage: desktop_check.sh <run folder with Pelmo and its data>. Run in a scratch working folder.
# Exits 0 on success, 77 (skipped) only when Xvfb is missing or no virtual display starts, 1 on a
# failed step (a missing window manager or X tool too: the test command installs them).
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"
. "$(dirname "$0")/../../../tools/scripts/desktop_window.sh"

RUN_FOLDER=${1:?usage: desktop_check.sh <run folder>}
SKIP=77
# A bound for each wait, only ever reached by a broken step: every wait ends on what it waits for.
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}
read -r FIRST_DISPLAY LAST_DISPLAY <<<"${PELMO_DISPLAY_RANGE:-401 440}"

skip_without_tools Xvfb
need_tools openbox xdotool xprop xwininfo xmessage import convert compare

OTHER_PID=""
end_all() {
  kill_and_reap "$OTHER_PID"
  end_desktop
}
trap end_all EXIT

SIZE=1024x768
FW=640
FH=480

colours() { convert shot.png -format '%k' info: 2>/dev/null || echo 0; }
is_title() { orange_at 232 377 && ! orange_at 228 295; }
# The menu's buttons, 46 frame rows apart and centred: six on a fresh start (New Game at 134), seven
# once a level runs ("Resume" at 111 first, New Game at 157).
is_menu() { { orange_at 228 134 && orange_at 228 272; } || { orange_at 228 157 && orange_at 228 295; }; }
is_resume_menu() { orange_at 228 111 && orange_at 228 157 && orange_at 228 295; }
is_catalogue() { ! orange_at 232 377 && ! orange_at 228 295 && light_page && ! plain_page && [ "$(colours)" -gt 16 ]; }

# The board: neither title nor menu, and the frame's middle is no menu panel.
is_level() { ! is_title && ! is_menu && [ "$(colours)" -gt 16 ]; }

# The window moves as the window manager comes and goes: it is placed again before each shot.
settle_each_round() { place; }

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# other_in_front: the other window takes the focus and stands in front of the game.
other_in_front() {
  xdotool windowactivate "$OTHER" 2>/dev/null
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until active_is "$OTHER"; do
    [ $SECONDS -lt $deadline ] || fail "the other window never took the focus"
    sleep 0.1
    xdotool windowactivate "$OTHER" 2>/dev/null
  done
}
is_minimised() { xprop -id "$WINDOW" WM_STATE 2>/dev/null | grep -q 'Iconic'; }
# await_minimised WHEN: the game's window goes down (WHEN says on what, for a failure).
await_minimised() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until is_minimised; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting to be minimised $1"
    [ $SECONDS -lt $deadline ] || fail "the game's window was not minimised $1"
    sleep 0.1
  done
}

rm -rf shots run
mkdir -p shots run
start_own_xvfb "$FIRST_DISPLAY" "$LAST_DISPLAY" "${SIZE}x24" || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"

# Full screen by default; the tutorial played and every tip seen, so that a level starts straight
# away and no tip holds it.
cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
rm -f run/user.cfg run/log.txt
{
  echo "tutorialPlayed=1"
  for n in $(seq 0 21); do echo "messageUsed$n=1"; done
} >run/user.cfg
(cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) \
  >game.log 2>&1 &
GAME_PID=$!
find_game_window

# 1. No window manager: the engine's own borderless corner window is the full-screen window.
await_geometry "${FW}x$FH+0+0" "full screen with no window manager"
settle is_title "1-title-no-wm" 240 365 400 390
start_wm
await_geometry "$SIZE+0+0" "full screen once a window manager runs"
settle is_title "2-title-under-wm" 240 365 400 390
echo "1: the full-screen window took the screen once the window manager started"

# 2. The other window in front; one click on "Play!" brings the game forward and presses it.
xmessage -geometry +820+700 "another window" >/dev/null 2>&1 &
OTHER_PID=$!
OTHER=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --classname xmessage 2>/dev/null | head -n 1)
[ -n "$OTHER" ] || fail "the other window did not show"
other_in_front
click_frame 320 377 '"Play!" behind the other window'
settle is_menu "3-menu-after-one-click" 250 40 390 100
echo "2: the click that brought the game forward pressed \"Play!\""

# 3. A level; the other window in front stops it on the menu, whose "Resume" goes back.
click_frame 320 134 '"New Game"'
settle is_level "4-level" 0 0 8 8
other_in_front
settle is_resume_menu "5-menu-while-away" 250 40 390 100
click_frame 320 111 '"Resume" behind the other window'
settle is_level "6-level-resumed" 0 0 8 8
echo "3: away from the window the level stood on the menu; one click on \"Resume\" went back to it"

# 4. The catalogue, full screen; the other window in front minimises the game, which comes back
# full screen with the catalogue in it.
xdotool key Escape
settle is_resume_menu "7-menu" 250 40 390 100
click_frame 320 341 '"More Games"'
settle is_catalogue "8-catalogue" 50 300 103 316
other_in_front
await_minimised "when another window took the focus"
xdotool windowactivate "$WINDOW" 2>/dev/null
await_geometry "$SIZE+0+0" "full screen again once back in front"
settle is_catalogue "9-catalogue-back" 50 300 103 316
echo "4: a catalogue visit left behind waited minimised and came back full screen"
# The player's own minimise: the window stays down (sampled over a few seconds; a window that
# restores itself is seen within them) until it is brought back.
xdotool windowminimize "$WINDOW" 2>/dev/null
await_minimised "when the player asked"
for _ in $(seq 30); do
  is_minimised || fail "the minimised catalogue came back by itself"
  sleep 0.1
done
xdotool windowactivate "$WINDOW" 2>/dev/null
await_geometry "$SIZE+0+0" "full screen again once brought back after the player's minimise"
settle is_catalogue "9b-catalogue-after-minimise" 50 300 103 316
for _ in $(seq 20); do
  ! is_minimised || fail "the catalogue brought back minimised itself again"
  sleep 0.1
done
echo "4b: the catalogue minimised by the player stayed down and came back full screen"

# 5. Back in the menu, the window manager ends: the corner window again, the whole frame in it,
# and a click on "Resume" there still lands.
click_frame 543 459 '"Back to Pelmo Glorpers"'
settle is_resume_menu "10-menu" 250 40 390 100
kill -TERM "$WM_PID"
wait "$WM_PID" 2>/dev/null
WM_PID=""
await_geometry "${FW}x$FH+0+0" "full screen once the window manager ended"
settle is_resume_menu "11-menu-no-wm" 250 40 390 100
click_frame 320 111 '"Resume" with no window manager'
settle is_level "12-level-no-wm" 0 0 8 8
echo "5: with the window manager gone the game is its own corner window again"

stop_game
echo "PASS: the full-screen form followed the window manager and the focus; shots in $(pwd)/shots"
exit 0
