#!/usr/bin/env bash
# The storefront catalogue in the real game on a virtual X server, at each display size asked for:
# title -> menu -> "More Games" -> the catalogue drawn in the game window -> its return button ->
# the menu again. A screenshot of every step is kept in shots/<size>-<step>.png for review.
# Usage: catalogue_walk.sh <run folder with Pelmo and its data> [--layout DIR] [WxH ...]
#   --layout DIR lays the library data of DIR (a folder holding "Resources/") over the run folder's
#   library folder, for a catalogue layout of one's own. Sizes default to 1024x768 800x600.
#   PELMO_CATALOGUE_RETURN_X / _Y: where the layout's return button stands in the 1024 x 768 design
#   (default: the data set's "Back to ..." button at the bottom right).
#   PELMO_CATALOGUE_INFO_X / _Y: the front page's button to a game's own page (default: the featured
#   game's "More Info..."); an empty value leaves that step out.
# Run in a scratch working folder. Exits 0 on success, 77 (skipped) when Xvfb, xdotool or
# ImageMagick is missing or no display starts, 1 on a failed step.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"

RUN_FOLDER=${1:?usage: catalogue_walk.sh <run folder> [--layout DIR] [WxH ...]}
shift
LAYOUT=""
if [ "${1:-}" = "--layout" ]; then
  LAYOUT=${2:?--layout needs a folder}
  shift 2
fi
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1024x768 800x600)
SKIP=77
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}
RETURN_X=${PELMO_CATALOGUE_RETURN_X:-866}
RETURN_Y=${PELMO_CATALOGUE_RETURN_Y:-738}
INFO_X=${PELMO_CATALOGUE_INFO_X-123}
INFO_Y=${PELMO_CATALOGUE_INFO_Y-492}

skip_without_tools Xvfb xdotool import convert compare

start_own_xvfb 161 200 1280x1024x24 || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"
rm -rf shots
mkdir -p shots

# colours, is_menu, is_title and is_catalogue come from game_window.sh.
# Another page of the catalogue: a picture that differs from the front page's in many pixels.
is_other_page() {
  is_catalogue || return 1
  local changed
  changed=$(compare -metric AE shot.png "shots/$FRONT.png" null: 2>&1 >/dev/null | sed 's/[^0-9].*//')
  [ "${changed:-0}" -gt 5000 ]
}

click() {
  xdotool mousemove --window "$WINDOW" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

walk_at() {
  local size=$1 width=${1%x*} height=${1#*x}
  DX=$(((width - 640) / 2))
  DY=$(((height - 480) / 2))
  # A fresh installation at this display size.
  rm -rf run
  cp -r "$RUN_FOLDER" run || fail "cannot copy the run folder"
  rm -f run/user.cfg run/log.txt
  printf 'displayWidth=%s\ndisplayHeight=%s\nfullscreen=0\n' "$width" "$height" >run/user.cfg
  if [ -n "$LAYOUT" ]; then
    cp -r "$LAYOUT"/. run/Ombrisk/ || fail "cannot lay the layout's data"
  fi
  (cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) >game.log 2>&1 &
  GAME_PID=$!

  find_game_window

  wait_for is_title "$size-01-title"
  click 320 377
  wait_for is_menu "$size-02-menu"
  # "More Games", the sixth button of a first run's menu.
  click $((DX + 320)) $((DY + 341))
  FRONT="$size-03-catalogue"
  wait_for is_catalogue "$FRONT"
  # The menu is the 1024 x 768 design scaled to the window's width (these sizes are all 4:3).
  if [ -n "$INFO_X" ] && [ -n "$INFO_Y" ]; then
    click $((INFO_X * width / 1024)) $((INFO_Y * width / 1024))
    wait_for is_other_page "$size-04-game-page"
  fi
  click $((RETURN_X * width / 1024)) $((RETURN_Y * width / 1024))
  wait_for is_menu "$size-05-back-in-the-menu"

  stop_game
}

for size in "${SIZES[@]}"; do
  case $size in
    [0-9]*x[0-9]*) walk_at "$size" ;;
    *) fail "not a size: $size" ;;
  esac
done
echo "visited the catalogue at ${SIZES[*]}; shots in $(pwd)/shots"
exit 0
