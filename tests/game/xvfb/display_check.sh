#!/usr/bin/env bash
# The game's process tests that need a real display (PelmoOnDisplay.*), on a virtual X server of
# our own at 1024 x 768. Usage: display_check.sh <game_tests program>. Run in a scratch working
# folder (CTest's). Exits 77 (skipped) without Xvfb or when no display starts.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"

PROGRAM=${1:?usage: display_check.sh <game_tests program>}
skip_without_tools Xvfb

trap 'stop_own_xvfb' EXIT
trap 'exit 1' INT TERM HUP
start_own_xvfb 200 260 1024x768x24 || { echo "SKIP: no virtual display started"; exit 77; }

PELMO_TEST_X_DISPLAY="$XVFB_DISPLAY" "$PROGRAM" --gtest_filter='PelmoOnDisplay.*'
