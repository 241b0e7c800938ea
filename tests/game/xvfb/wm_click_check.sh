#!/usr/bin/env bash
# The game as a player's desktop shows it: a window manager (openbox) on a virtual X server makes the
# full-screen window the screen's size, so the 640 x 480 frame is drawn scaled, with bars where the
# shapes differ. A fresh installation starts full screen; the check clicks "Play!" on the title,
# "More Games" in the menu, and the catalogue's "More Info..." and return buttons, each where the
# screen shows it, and each click must lead to the next screen. At 1024 x 768 (scale 1.6) and at
# 1920 x 1080 (scale 2.25, bars left and right). The shots stay in shots/ for review.
# Usage: wm_click_check.sh <run folder with Pelmo and its data>. Run in a scratch working folder.
# Exits 0 on success, 77 (skipped) only when Xvfb is missing or no virtual display starts, 1 on a
# failed step (a missing window manager or X tool too: the test command installs them).
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"
. "$(dirname "$0")/../../../tools/scripts/desktop_window.sh"

RUN_FOLDER=${1:?usage: wm_click_check.sh <run folder>}
SKIP=77
# A bound for each wait, only ever reached by a broken step: every wait ends on what it waits for.
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}

skip_without_tools Xvfb
need_tools openbox xdotool xprop import convert compare
trap end_desktop EXIT

# The frame (640 x 480) in the full-screen window (WW x WH), placed by fit_frame.
FW=640
FH=480
# The catalogue is its 1024 x 768 design drawn over the whole 640 x 480 frame.
at_design() { frame_to_window $(($1 * FW / 1024)) $(($2 * FH / 768)); }

colours() { convert shot.png -format '%k' info: 2>/dev/null || echo 0; }
is_title() { orange_at 232 377 && ! orange_at 228 295; }
is_menu() { orange_at 228 295 && orange_at 228 157; }
is_catalogue() { ! orange_at 232 377 && ! orange_at 228 295 && light_page && ! plain_page && [ "$(colours)" -gt 16 ]; }
# Another page of the catalogue: its picture differs from the front page's in many pixels.
is_game_page() {
  is_catalogue || return 1
  local changed
  changed=$(compare -metric AE shot.png shots/$SIZE-3-catalogue.png null: 2>&1 >/dev/null | sed 's/[^0-9].*//')
  [ "${changed:-0}" -gt 5000 ]
}

click_at() {
  xdotool mousemove --window "$WINDOW" "$SX" "$SY" click 1
  echo "clicked $1 at window $SX,$SY"
}

rm -rf shots
mkdir -p shots
for SIZE in 1024x768 1920x1080; do
  WW=${SIZE%x*}
  WH=${SIZE#*x}
  fit_frame
  start_own_xvfb 321 360 "${SIZE}x24" || { echo "SKIP: no virtual display started"; exit $SKIP; }
  export DISPLAY="$XVFB_DISPLAY"

  start_wm

  # A fresh installation: no user.cfg, so the game starts full screen.
  rm -rf run
  mkdir -p run
  cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
  rm -f run/user.cfg run/log.txt
  (cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) \
    >game.log 2>&1 &
  GAME_PID=$!
  find_game_window

  # The window manager gives the full-screen window the whole screen.
  deadline=$((SECONDS + STEP_TIMEOUT))
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null)"
    [ "${WIDTH:-0}x${HEIGHT:-0}+${X:-1}+${Y:-1}" = "$SIZE+0+0" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before it was full screen"
    [ $SECONDS -lt $deadline ] || fail "the window is ${WIDTH:-?}x${HEIGHT:-?} at ${X:-?},${Y:-?}, not $SIZE at 0,0"
    sleep 0.1
  done
  echo "$SIZE: the game's window covers the screen; the frame is drawn ${VW}x$VH at $OX,$OY"

  settle is_title "$SIZE-1-title" 240 365 400 390
  frame_to_window 320 377
  click_at '"Play!"'
  settle is_menu "$SIZE-2-menu" 250 332 390 350
  frame_to_window 320 341
  click_at '"More Games"'
  # The catalogue's "More Info..." of its featured game, then its return button.
  settle is_catalogue "$SIZE-3-catalogue" $((80 * FW / 1024)) $((480 * FH / 768)) $((165 * FW / 1024)) \
    $((505 * FH / 768))
  at_design 123 492
  click_at '"More Info..."'
  settle is_game_page "$SIZE-4-game-page" $((760 * FW / 1024)) $((724 * FH / 768)) $((970 * FW / 1024)) \
    $((750 * FH / 768))
  at_design 866 738
  click_at "the catalogue's return button"
  settle is_menu "$SIZE-5-menu-again" 250 332 390 350

  stop_game
  kill_and_reap "$WM_PID"
  WM_PID=""
  stop_own_xvfb
  echo "$SIZE: every click acted on the button drawn under it"
done
echo "PASS: under a window manager, full screen, clicks land where the buttons are drawn; shots in $(pwd)/shots"
exit 0
