#!/usr/bin/env bash
# Starts the game of a run folder on a virtual X server of its own, waits until its window shows the
# title or the menu, saves a picture of that window (the game alone, at its own size), stops the game
# with SIGTERM and answers the game's exit status.
#
#   tools/scripts/screenshot.sh <run folder> <picture.png>
#
# PELMO_SHOT_DELAY sets the seconds between the picture showing and the shot (1 by default).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <run folder> <picture.png>"; exit 2; }
DIST=$(cd "$1" && pwd) || exit 2
SHOT=$(realpath -m "$2")
WORK=$(dirname "$SHOT")
mkdir -p "$WORK"

. "$(dirname "$0")/xvfb.sh"
skip_without_tools Xvfb xdotool import convert
XVFB_WORK="$WORK"
GAME=""
trap 'kill_and_reap "$GAME"; stop_own_xvfb' EXIT
start_own_xvfb 90 120 1024x768x24 || { echo "No virtual display could start."; exit 1; }
DISP="$XVFB_DISPLAY"

(cd "$DIST" && DISPLAY="$DISP" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" exec ./Pelmo) &
GAME=$!
# Loading takes longer on a busy machine: wait (up to STEP_SECONDS) until the game's own
# window shows the title or the menu (their buttons' orange where it stands in either), in a picture
# of many colours and little black, then a moment for its fade. The loading panel before them has
# many colours too, and the splash after it is mostly black: a shot taken on the panel's sight
# showed the splash.
title_or_menu() {
  (SHOT="$1"; . "$(dirname "$0")/screen_checks.sh"; orange 232 377 || { orange 228 295 && orange 228 157; })
}
PROBE="$WORK/probe.png"
WIN=""
deadline=$((SECONDS + STEP_SECONDS))
while [ $SECONDS -lt $deadline ]; do
  # The window is looked up first: import waits for a click when asked for a window it cannot find,
  # and the window may still go between the look and the shot (the game sets its form as it starts),
  # so no shot may wait for ever.
  WIN=$(DISPLAY="$DISP" xdotool search --name "Pelmo Glorpers" 2>/dev/null | head -n 1 || true)
  if [ -n "$WIN" ] && DISPLAY="$DISP" timeout 120 import -window "$WIN" "$PROBE" 2>/dev/null &&
     title_or_menu "$PROBE" &&
     [ "$(convert "$PROBE" -format '%k' info: 2>/dev/null || echo 0)" -gt 2000 ] &&
     [ "$(convert "$PROBE" -fill white +opaque black -format '%[fx:int(100*(1-mean))]' info: 2>/dev/null ||
          echo 100)" -lt 20 ]; then
    break
  fi
  kill -0 "$GAME" 2>/dev/null || break
  sleep 0.5
done
rm -f "$PROBE"
if [ -z "$WIN" ]; then
  echo "The game's window never showed."
  exit 1
fi
sleep "${PELMO_SHOT_DELAY:-1}"
# The game's window alone: the virtual screen around it is larger and black.
DISPLAY="$DISP" timeout 120 import -window "$WIN" "$SHOT"
kill -TERM "$GAME" 2>/dev/null || true
await_clean_exit "$GAME"
status=$EXIT_STATUS
GAME=""
exit "$status"
