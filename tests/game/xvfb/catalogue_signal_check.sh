#!/usr/bin/env bash
# A stop signal during a catalogue visit ends the game, in order, with its settings saved: the real
# game in a window on a virtual X server, title -> menu -> "More Games" -> the catalogue -> SIGTERM.
# Usage: catalogue_signal_check.sh <run folder with Pelmo and its data>. Run in a scratch working
# folder. Exits 0 on success, 77 (skipped) when Xvfb, xdotool or ImageMagick is missing or no
# display starts, 1 on a failed step.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"

RUN_FOLDER=${1:?usage: catalogue_signal_check.sh <run folder>}
SKIP=77
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}

skip_without_tools Xvfb xdotool import convert

start_own_xvfb 261 300 1024x768x24 || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"

# A fresh installation, in a window.
rm -rf run shots
mkdir -p run shots
cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
rm -f run/user.cfg run/log.txt
printf 'fullscreen=0\n' >run/user.cfg
(cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) >game.log 2>&1 &
GAME_PID=$!
find_game_window

colours() { convert shot.png -format '%k' info: 2>/dev/null || echo 0; }
is_title() { orange 232 377 && ! orange 228 295; }
is_menu() { orange 228 295 && orange 228 157; }
is_catalogue() { ! orange 232 377 && ! orange 228 295 && light_page && ! plain_page && [ "$(colours)" -gt 16 ]; }
click() {
  xdotool mousemove --window "$WINDOW" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

wait_for is_title 01-title
click 320 377
wait_for is_menu 02-menu
# "More Games", the sixth button of a first run's menu.
click 320 341
wait_for is_catalogue 03-catalogue
# One signal ends the game, from inside the visit, with status 0.
stop_game
grep -q "^tutorialPlayed" run/user.cfg || fail "the settings were not saved on the way out"
echo "one SIGTERM during the catalogue visit ended the game (shots in $(pwd)/shots)"
exit 0
