#!/usr/bin/env bash
# The game's window as a desktop matches it to its menu entry: WM_CLASS is the entry's
# StartupWMClass (both halves) and _NET_WM_ICON holds the icon the theme has at that size, pixel
# for pixel. The real game on a virtual X server.
#
#   window_identity_check.sh <run folder> <desktop entry> <hicolor folder> <application id>
#
# Run in a scratch working folder. Exits 0 on success, 77 (skipped) when Xvfb, xdotool, xprop or
# ImageMagick is missing or no display starts, 1 on a failed check.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"

RUN_FOLDER=$1
ENTRY=$2
HICOLOR=$3
ID=$4
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}

skip_without_tools Xvfb xdotool xprop convert
start_own_xvfb 361 400 1024x768x24 || { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"

rm -rf run
mkdir -p run
cp -r "$RUN_FOLDER"/. run/ || fail "cannot copy the run folder"
rm -f run/user.cfg run/log.txt
printf 'fullscreen=0\n' >run/user.cfg
(cd run && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) >game.log 2>&1 &
GAME_PID=$!
find_game_window

wanted=$(sed -n 's/^StartupWMClass=//p' "$ENTRY")
[ -n "$wanted" ] || fail "the desktop entry $ENTRY names no StartupWMClass"
class=$(xprop -id "$WINDOW" WM_CLASS)
echo "$class"
[ "$class" = "WM_CLASS(STRING) = \"$wanted\", \"$wanted\"" ] || fail "the window's class is not the entry's ($wanted)"

# _NET_WM_ICON: width, height, then one 0xAARRGGBB word a pixel, rows top down.
xprop -id "$WINDOW" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//; s/, */\n/g' >icon.words
read -r width < <(sed -n 1p icon.words)
read -r height < <(sed -n 2p icon.words)
[ -n "${width:-}" ] && [ "$width" -gt 0 ] || fail "the window carries no icon"
echo "_NET_WM_ICON: ${width}x${height}"
theme=$HICOLOR/${width}x${height}/apps/$ID.png
[ -s "$theme" ] || fail "the theme has no ${width}x${height} icon for the window's"
[ "$(wc -l <icon.words)" -eq $((2 + width * height)) ] || fail "the icon's words do not match its size"
# The theme icon's pixels as the same words, for a byte-for-byte comparison.
convert "$theme" -depth 8 rgba:- | od -An -v -tu1 -w4 |
  awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }' >theme.words
tail -n +3 icon.words | cmp -s - theme.words || fail "the window's icon is not the theme's ${width}x${height} icon"

stop_game
echo "ok: the window's class is $wanted and its icon is the theme's ${width}x${height} icon"
