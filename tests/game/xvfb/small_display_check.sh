#!/usr/bin/env bash
# The game on a display smaller than its 640 x 480 picture (a virtual X server of 512 x 384), and
# full screen switched off and on again under a window manager with no sound device:
#  1. With no window manager the full-screen window is the whole display with the whole picture in
#     it, scaled down: "Play!" shows where the scaled frame puts it, and a click there opens the menu.
#  2. Under openbox, started with no sound device (the fallback's box answered), full screen covers
#     the screen exactly; switched off in the options the game is a window, and switched on again it
#     covers the screen exactly once more, the whole menu in it.
# The shots stay in shots/ for review.
# Usage: small_display_check.sh <run folder with Pelmo and its data>. Run in a scratch working
# folder. Exits 0 on success, 77 (skipped) only when Xvfb is missing or no virtual display starts, 1
# on a failed step (a missing window manager or X tool too: the test command installs them).
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"
. "$(dirname "$0")/../../../tools/scripts/desktop_window.sh"

RUN_FOLDER=${1:?usage: small_display_check.sh <run folder>}
SKIP=77
# A bound for each wait, only ever reached by a broken step: every wait ends on what it waits for.
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}
read -r FIRST_DISPLAY LAST_DISPLAY <<<"${PELMO_DISPLAY_RANGE:-521 560}"

skip_without_tools Xvfb
need_tools openbox xdotool xprop xwininfo import convert compare
trap end_desktop EXIT

SIZE=512x384
FW=640
FH=480

is_title() { orange_at 232 377 && ! orange_at 228 295; }
# The menu of a fresh start: six buttons, 46 frame rows apart, "New Game" first, "Options" fourth.
is_menu() { orange_at 228 134 && orange_at 228 272; }
# The options: "Reset Help" and "Done" below the settings, no menu button where "New Game" was.
is_options() { orange_at 228 326 && orange_at 260 386 && ! orange_at 228 134; }
# The "Full Screen" box: the green of its tick, or the light face of the empty box.
box_is() {
  local r g b
  frame_to_window 403 262
  read -r r g b < <(pixel "$SX" "$SY")
  if [ "$1" = ticked ]; then [ "$g" -gt 120 ] && [ "$r" -lt 120 ]; else [ "$r" -gt 200 ] && [ "$g" -gt 200 ]; fi
}
is_ticked() { is_options && box_is ticked; }
is_unticked() { is_options && box_is unticked; }
# The window may move and change its size between shots: it is placed again before each.
settle_each_round() { place; }

# start_game VARIABLE=VALUE...: the game from a fresh copy of the run folder with those variables,
# full screen by default, the tutorial played and every tip seen; its output in game.log.
start_game() {
  rm -rf run
  mkdir -p run
  cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
  rm -f run/user.cfg run/log.txt
  {
    echo "tutorialPlayed=1"
    for n in $(seq 0 21); do echo "messageUsed$n=1"; done
  } >run/user.cfg
  (cd run && exec env "$@" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ./Pelmo) >game.log 2>&1 &
  GAME_PID=$!
}

# answer_box TITLE: presses Return on the game's message box of that title once it shows. SDL
# gives the title as UTF-8 text alone, which xwininfo's tree shows and xdotool's search does not.
answer_box() {
  local box="" deadline=$((SECONDS + STEP_TIMEOUT))
  until [ -n "$box" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its \"$1\" box showed"
    [ $SECONDS -lt $deadline ] || fail "no \"$1\" box within ${STEP_TIMEOUT}s"
    box=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | grep -o '0x[0-9a-f]*' | head -n 1)
    [ -n "$box" ] || sleep 0.1
  done
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key --window "$box" Return
  echo "answered the \"$1\" box"
}

# switch_full_screen BOX NAME: from the menu, the options' "Full Screen" box clicked until it shows
# BOX (ticked or unticked), then "Done".
switch_full_screen() {
  click_frame 320 272 '"Options"'
  settle is_options "$2-options" 250 370 390 400
  click_frame 418 272 '"Full Screen"'
  if [ "$1" = ticked ]; then settle is_ticked "$2-ticked" 395 250 425 280; else settle is_unticked "$2-unticked" 395 250 425 280; fi
  click_frame 320 386 '"Done"'
}

rm -rf shots run
mkdir -p shots
start_own_xvfb "$FIRST_DISPLAY" "$LAST_DISPLAY" "${SIZE}x24" || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"

# 1. No window manager: the full-screen window is the display, the whole picture scaled into it.
start_game SDL_AUDIODRIVER=dummy
find_game_window
await_geometry "$SIZE+0+0" "full screen on the small display"
settle is_title "1-title-whole" 240 365 400 390
click_frame 320 377 '"Play!"'
settle is_menu "2-menu" 250 40 390 100
stop_game
mv game.log game-1.log
echo "1: the whole picture showed, scaled down into the display, and took the click"

# 2. A window manager and no sound device: full screen, a window, and full screen again.
start_wm
start_game SDL_AUDIODRIVER=no-such-driver
answer_box "DirectX error"
find_game_window
await_geometry "$SIZE+0+0" "full screen with no sound device"
settle is_title "3-title" 240 365 400 390
click_frame 320 377 '"Play!"'
settle is_menu "4-menu" 250 40 390 100
switch_full_screen unticked 5
deadline=$((SECONDS + STEP_TIMEOUT))
while :; do
  place
  [ "${WIDTH:-0}x${HEIGHT:-0}+${X:-?}+${Y:-?}" = "$SIZE+0+0" ] || break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while leaving full screen"
  [ $SECONDS -lt $deadline ] || fail "the window still covers the screen after full screen was switched off"
  sleep 0.1
done
settle is_menu "6-menu-windowed" 250 40 390 100
echo "2: full screen switched off: a window at ${WIDTH}x$HEIGHT+$X+$Y"
switch_full_screen ticked 7
await_geometry "$SIZE+0+0" "full screen switched on again"
settle is_menu "8-menu-full-screen-again" 250 40 390 100
echo "2: full screen switched on again covers the screen exactly"

stop_game
echo "PASS: the whole picture on a small display, and full screen again after a window; shots in $(pwd)/shots"
exit 0
