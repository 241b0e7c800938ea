#!/usr/bin/env bash
# The screenshot of ./run.sh without a display: the game's window alone, at the game's display size,
# showing the game (many colours, little black), and the game stopped cleanly.
#
#   screenshot_check.sh <repository> <run folder>
set -uo pipefail
REPO=$1
DIST=$2
. "$REPO/tools/scripts/xvfb.sh"
skip_without_tools Xvfb xdotool import convert identify
# A fresh installation: a copy of the run folder, so the settings the game saves stay here.
rm -rf run shot.png
mkdir -p run
cp -r "$DIST"/. run/ || { echo "FAIL: cannot copy the run folder"; exit 1; }
rm -f run/user.cfg run/log.txt
# Leaks are the unit tests' job (a real X display loads modules the leak report cannot name).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" PELMO_SHOT_DELAY=0 \
  bash "$REPO/tools/scripts/screenshot.sh" "$PWD/run" "$PWD/shot.png"
status=$?
rm -rf run
[ "$status" -eq 77 ] && exit 77
[ "$status" -eq 0 ] || { echo "FAIL: the game stopped with status $status"; exit 1; }
[ -s shot.png ] || { echo "FAIL: no screenshot"; exit 1; }
size=$(identify -format '%wx%h' shot.png)
[ "$size" = "640x480" ] || { echo "FAIL: the picture is $size, not the game's 640x480 window"; exit 1; }
# Black (the virtual screen around a window) would be most of a whole-screen picture.
black=$(convert shot.png -fill white +opaque black -format '%[fx:int(100*(1-mean))]' info:)
[ "$black" -lt 20 ] || { echo "FAIL: $black% of the picture is black"; exit 1; }
colours=$(convert shot.png -format '%k' info:)
[ "$colours" -gt 2000 ] || { echo "FAIL: only $colours colours: the game is not showing"; exit 1; }
echo "ok: $size, $colours colours, $black% black"
