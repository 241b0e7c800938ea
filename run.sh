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

# No display: a virtual one, a screenshot after a few seconds, then a clean stop.
SHOT="$(pwd)/build/screenshot.png"
. tools/scripts/xvfb.sh
XVFB_WORK="$(pwd)/build"
trap 'stop_own_xvfb' EXIT
start_own_xvfb 90 120 1024x768x24 || { echo "No virtual display could start."; exit 1; }
DISP="$XVFB_DISPLAY"

(cd "$DIST" && DISPLAY="$DISP" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" ./Pelmo) &
GAME=$!
# Loading takes longer on a busy machine: wait (up to a minute and a half) until the game's own
# window shows a picture of many colours (the title or the menu), then a moment for its fade.
PROBE="$(pwd)/build/probe.png"
for _ in $(seq 180); do
  # The window is looked up first: import waits for a click when asked for a name it cannot find.
  WIN=$(DISPLAY="$DISP" xwininfo -name "Pelmo Glorpers" 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
  if [ -n "$WIN" ] && DISPLAY="$DISP" import -window "$WIN" "$PROBE" 2>/dev/null &&
     [ "$(convert "$PROBE" -format '%k' info: 2>/dev/null || echo 0)" -gt 2000 ]; then
    break
  fi
  kill -0 $GAME 2>/dev/null || break
  sleep 0.5
done
rm -f "$PROBE"
sleep "${PELMO_SHOT_DELAY:-1}"
DISPLAY="$DISP" import -window root "$SHOT"
kill -TERM $GAME 2>/dev/null || true
status=0
wait $GAME || status=$?
echo "Pelmo ran on a virtual display (exit status $status)."
echo "Screenshot: $SHOT"
