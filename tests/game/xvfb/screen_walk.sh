#!/usr/bin/env bash
# A scripted player walks the game's screens in a real window on a virtual X server:
# splash -> title -> menu -> options -> back -> high scores -> back -> new game, with a screenshot of
# each screen kept in the working folder. Each screen is recognised by a few pixels of its own
# buttons before the next click.
# Usage: screen_walk.sh <run folder with Pelmo and its data>. Run in a scratch working folder.
# Exits 0 on success, 77 (skipped) when Xvfb, xdotool or ImageMagick is missing or no display
# starts, 1 on a failed step.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"

RUN_FOLDER=${1:?usage: screen_walk.sh <run folder>}
SKIP=77
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}

skip_without_tools Xvfb xdotool import convert xdpyinfo

start_own_xvfb 121 160 1024x768x24 || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"

# A fresh installation: a copy of the run folder without earlier settings.
rm -rf run shots
mkdir -p run shots
cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
rm -f run/user.cfg run/log.txt

# On a real X display the system's libraries load and unload modules whose blocks the leak report
# cannot even name; leaks are the sanitizer unit tests' job, the walk checks the screens and the
# clean stop.
(cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) >game.log 2>&1 &
GAME_PID=$!

find_game_window

green() { read -r r g b < <(pixel "$1" "$2"); [ $((g - r)) -gt 30 ] && [ $((g - b)) -gt 20 ]; }

# What each screen shows where nothing else does (window coordinates, 640 x 480).
is_splash() { green 320 240; }
is_title() { orange 232 377 && ! orange 228 295; }
is_menu() { orange 228 295 && orange 228 157; }
is_options() { orange 252 386 && ! orange 232 377 && ! orange 228 295; }
is_scores() { orange 272 440 && ! orange 228 295; }
is_play() { green 232 377; }

click() {
  xdotool mousemove --window "$WINDOW" "$1" "$2" click 1
  sleep 0.2
}

# The splash stays only while the game loads: on a slow start the walk may first see the title.
is_splash_or_title() { is_splash || is_title; }
wait_for is_splash_or_title 01-splash
wait_for is_title 02-title
click 320 377
wait_for is_menu 03-menu
click 320 295
wait_for is_options 04-options
# Keep the window: the full-screen box is unticked before "done" applies it.
grab "$WINDOW" shot.png 2>/dev/null && green 412 262 && click 412 262
click 320 386
wait_for is_menu 05-menu-again
click 320 249
wait_for is_scores 06-high-scores
click 320 440
wait_for is_menu 07-menu-back
click 320 157
wait_for is_play 08-play

# A clean stop by signal; the settings are written on the way out.
stop_game
[ -s run/user.cfg ] || fail "no user.cfg was written on the way out"
grep -q "^tutorialPlayed" run/user.cfg || fail "user.cfg lacks the progress settings"
echo "walked every screen; shots in $(pwd)/shots (game $GAME_PID_DONE)"
exit 0
