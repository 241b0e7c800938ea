#!/usr/bin/env bash
# Builds everything and starts the game. Without a display it runs the game on a virtual X server
# for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")"

tools/scripts/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMO_BUILD_TESTS=OFF -DPELMO_BUILD_BENCH=OFF >/dev/null
cmake --build build

DIST="$(pwd)/build/dist"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd "$DIST"
  exec ./Pelmo
fi

# No display: a virtual one, a picture of the game's window once it shows, then a clean stop.
SHOT="$(pwd)/build/screenshot.png"
status=0
tools/scripts/screenshot.sh "$DIST" "$SHOT" || status=$?
echo "Pelmo ran on a virtual display (exit status $status)."
[ -s "$SHOT" ] && echo "Screenshot: $SHOT"
exit "$status"
