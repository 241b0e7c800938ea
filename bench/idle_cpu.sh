#!/usr/bin/env bash
# The game's processor use while it sits idle in its menu on a virtual X display: starts Xvfb and the
# game (windowed, at the asked size) from a scratch copy of the run folder, waits for the title,
# presses its Play! button, then reads the process's and each thread's processor time over a few
# seconds of the menu. Needs Xvfb, xdotool and ImageMagick.
# Usage: bench/idle_cpu.sh <run folder, e.g. build-rel/dist> [seconds, default 10] [WxH, default 1024x768]
# PELMO_PRESENT=texture measures the streaming-texture path instead of the one chosen by cost.
# Pin it as the other benchmarks are: taskset -c 6,7 bench/idle_cpu.sh build-rel/dist
set -euo pipefail
DIST=$(cd "${1:?usage: idle_cpu.sh <run folder> [seconds] [WxH]}" && pwd)
SECONDS_TO_MEASURE=${2:-10}
SIZE=${3:-1024x768}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../tools/scripts/xvfb.sh"

WORK=$(mktemp -d /tmp/pelmo_idle_cpu_XXXXXX)
GAME=""
cleanup() {
  kill_and_reap "$GAME"
  stop_own_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
# The game works in its own real folder: a copy of the program, the data linked beside it.
cp "$DIST/Pelmo" "$WORK/Pelmo"
ln -s "$DIST/Pelmo0.apk" "$WORK/Pelmo0.apk"
ln -s "$DIST/Ombrisk" "$WORK/Ombrisk"
[ -d "$DIST/pelmo" ] && ln -s "$DIST/pelmo" "$WORK/pelmo"
W=${SIZE%x*}
H=${SIZE#*x}
printf 'displayWidth=%s\ndisplayHeight=%s\nfullscreen=0\n' "$W" "$H" >"$WORK/user.cfg"

XVFB_WORK=$WORK
start_own_xvfb 300 340 "${SIZE}x24" || { echo "no virtual display could start"; exit 1; }
(cd "$WORK" && DISPLAY="$XVFB_DISPLAY" SDL_AUDIODRIVER=dummy exec ./Pelmo >"$WORK/game.log" 2>&1) &
GAME=$!
# The title is up once the window shows a picture of many colours.
for _ in $(seq 180); do
  WIN=$(DISPLAY="$XVFB_DISPLAY" xdotool search --onlyvisible --name "Pelmo Glorpers" 2>/dev/null | head -n 1 || true)
  if [ -n "$WIN" ] && DISPLAY="$XVFB_DISPLAY" import -window "$WIN" "$WORK/probe.png" 2>/dev/null &&
     [ "$(convert "$WORK/probe.png" -format '%k' info: 2>/dev/null || echo 0)" -gt 2000 ]; then
    break
  fi
  kill -0 "$GAME" 2>/dev/null || { echo "the game ended early"; cat "$WORK/game.log"; exit 1; }
  sleep 0.5
done
sleep 4
# The title's Play! button (its picture is laid out at 640 x 480, top left) opens the menu.
DISPLAY="$XVFB_DISPLAY" xdotool mousemove --window "$WIN" 320 376 click 1
sleep 4
PID=$(pgrep -P "$GAME" Pelmo || echo "$GAME")
echo "window: $(DISPLAY="$XVFB_DISPLAY" xdotool getwindowgeometry "$WIN" | tr '\n' ' ')"
TICKS=$(getconf CLK_TCK)
declare -A before names
for t in /proc/"$PID"/task/*; do
  id=${t##*/}
  read -r -a f <"$t/stat" || continue
  before[$id]=$((f[13] + f[14]))
  names[$id]=$(cat "$t/comm")
done
read -r -a p0 <"/proc/$PID/stat"
sleep "$SECONDS_TO_MEASURE"
read -r -a p1 <"/proc/$PID/stat"
# PELMO_IDLE_SHOT=<file.png> keeps a screenshot of what was measured.
[ -n "${PELMO_IDLE_SHOT:-}" ] && DISPLAY="$XVFB_DISPLAY" import -window root "$PELMO_IDLE_SHOT"
echo "Pelmo idle in the menu at $SIZE for ${SECONDS_TO_MEASURE}s: per cent of one core"
awk -v t=$(( (p1[13] + p1[14]) - (p0[13] + p0[14]) )) -v hz="$TICKS" -v s="$SECONDS_TO_MEASURE" \
  'BEGIN { printf "  whole process %6.1f%%\n", 100 * t / hz / s }'
for t in /proc/"$PID"/task/*; do
  id=${t##*/}
  [ -n "${before[$id]:-}" ] || continue
  read -r -a f <"$t/stat" || continue
  awk -v n="${names[$id]}" -v t=$(( f[13] + f[14] - before[$id] )) -v hz="$TICKS" -v s="$SECONDS_TO_MEASURE" \
    'BEGIN { if (t > 0) printf "  thread %-16s %6.1f%%\n", n, 100 * t / hz / s }'
done
