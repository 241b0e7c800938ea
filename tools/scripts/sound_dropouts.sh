#!/usr/bin/env bash
# Plays the game's menu song and a plain sound-server client side by side, each into a null sink of
# a PulseAudio server of its own, on the same two cores, and counts each stream's underruns (the
# server's log) and silent gaps (the recordings); with BUSY=1 two busy loops run pinned to those
# cores. The plain client, pacat, asks the same 46 ms of the server as the game: where the game
# drops out more than it, the game's own audio path is late, not the scheduler.
# usage: sound_dropouts.sh RUN_FOLDER OUT_FOLDER [SECONDS] [CORES]   (env BUSY=1 for the busy loops)
# Needs pulseaudio and pulseaudio-utils (pacat, parec, pactl). Run as the user who plays.
set -euo pipefail
RUN=$(cd "$1" && pwd); OUT=$2; SECONDS_RUN=${3:-60}; CORES=${4:-0,1}; BUSY=${BUSY:-0}
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export XDG_RUNTIME_DIR="$OUT/xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# A second of a 440 Hz tone, played over and over by the plain client.
python3 - "$OUT/tone.raw" "$SECONDS_RUN" <<'PY'
import array, math, sys
rate = 44100; seconds = int(sys.argv[2]) + 5
one = array.array("h")
for i in range(rate):
    v = int(8000 * math.sin(2 * math.pi * 440 * i / rate)); one.extend((v, v))
open(sys.argv[1], "wb").write(one.tobytes() * seconds)
PY
PULSE_LOG_NO_RATELIMIT=1 pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-level=debug \
  --log-time=1 --log-target="file:$OUT/server.log" -L module-native-protocol-unix \
  -L "module-null-sink sink_name=game" -L "module-null-sink sink_name=tone"
pids=()
finish() { kill "${pids[@]}" 2>/dev/null || true; pulseaudio --kill 2>/dev/null || true; }
trap finish EXIT
until pactl info >/dev/null 2>&1; do sleep 0.1; done
START=$(date +%s.%N)
parec -d game.monitor --raw --format=s16le --rate=44100 --channels=2 >"$OUT/game.raw" & pids+=($!)
parec -d tone.monitor --raw --format=s16le --rate=44100 --channels=2 >"$OUT/tone.raw.rec" & pids+=($!)
if [ "$BUSY" = 1 ]; then
  for c in ${CORES//,/ }; do taskset -c "$c" sh -c 'while :; do :; done' & pids+=($!); done
fi
(cd "$RUN" && PELMO_BACKEND=headless PELMO_AUDIO=sdl SDL_AUDIODRIVER=pulseaudio PULSE_SINK=game \
  exec taskset -c "$CORES" ./Pelmo >"$OUT/game.out" 2>"$OUT/game.err") & GAME=$!
taskset -c "$CORES" pacat --latency-msec=46 -d tone --stream-name=tone --raw --format=s16le \
  --rate=44100 --channels=2 "$OUT/tone.raw" 2>"$OUT/pacat.err" & pids+=($!)
sleep "$SECONDS_RUN"
STOP=$(date +%s.%N)
kill -TERM "$GAME"; wait "$GAME" || true
finish; trap - EXIT
SPAN=$(python3 -c "print($STOP - $START)")
echo "busy=$BUSY, ${SECONDS_RUN} s on cores $CORES; underruns before the stop (server log):"
awk -v span="$SPAN" '/underrun of/ { t = $2; sub(/\|.*/, "", t); if (t + 0 < span) {
  match($0, /underrun of .*/); print substr($0, RSTART) } }' "$OUT/server.log" | sort | uniq -c
python3 "$HERE/silent_gaps.py" "$OUT/game.raw" 10
python3 "$HERE/silent_gaps.py" "$OUT/tone.raw.rec" 10
grep -i "^audio" "$OUT/game.err" || true
