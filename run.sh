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
for n in $(seq 90 120); do
  [ -e "/tmp/.X$n-lock" ] || { DISP=":$n"; break; }
done
Xvfb "$DISP" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  DISPLAY="$DISP" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

(cd "$DIST" && DISPLAY="$DISP" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" ./Pelmo) &
GAME=$!
sleep "${PELMO_SHOT_DELAY:-5}"
DISPLAY="$DISP" import -window root "$SHOT"
kill -TERM $GAME 2>/dev/null || true
status=0
wait $GAME || status=$?
echo "Pelmo ran on a virtual display (exit status $status)."
echo "Screenshot: $SHOT"
