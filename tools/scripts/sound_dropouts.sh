#!/usr/bin/env bash
# Plays the game and a plain sound-server client side by side, each into a null sink of a sound
# server of its own (PulseAudio, or PipeWire with its PulseAudio service), on the same two cores,
# and counts each stream's underruns (the server's log) and silent gaps (the recordings); busy
# loops may share those cores. The plain client, pacat, asks the same 46 ms of the server as the
# game: where the game drops out more than it, the game's own audio path is late, not the scheduler.
# usage: sound_dropouts.sh RUN_FOLDER OUT_FOLDER [SECONDS] [CORES]
#   BUSY=1        one busy loop pinned to each of the cores; LOOPS=N: N loops, spread over them
#   SERVER=pulseaudio (default) or pipewire (pipewire, pipewire-pulse and wireplumber)
#   RT=0          no real-time allowance for anyone (RLIMIT_RTPRIO 0: the server, the game and
#                 pacat at normal priority unless a real-time service grants it); by default the
#                 limits are left as they are
# Needs pulseaudio-utils (pacat, parec, pactl) and the server. Run as the user who plays (not root:
# root may take real-time priority whatever its limits). Prints one "result" line, per minute of
# each stream's sound: underruns (the server's log) and gaps (runs of 10 ms or more of silence).
set -euo pipefail
RUN=$(cd "$1" && pwd); OUT=$2; SECONDS_RUN=${3:-60}; CORES=${4:-0,1}
SERVER=${SERVER:-pulseaudio}; RT=${RT:-}
HERE=$(cd "$(dirname "$0")" && pwd)
NCORES=$(echo "${CORES//,/ }" | wc -w)
LOOPS=${LOOPS:-$([ "${BUSY:-0}" = 1 ] && echo "$NCORES" || echo 0)}
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export XDG_RUNTIME_DIR="$OUT/xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_LATENCY_MSEC
# Every program of the run under the same limits: RT=0 takes the real-time allowance away.
LIMIT=(); [ "$RT" = 0 ] && LIMIT=(prlimit --rtprio=0:0 --)
# A second of a 440 Hz tone, played over and over by the plain client.
python3 - "$OUT/tone.raw" "$SECONDS_RUN" <<'PY'
import array, math, sys
rate = 44100; seconds = int(sys.argv[2]) + 20
one = array.array("h")
for i in range(rate):
    v = int(8000 * math.sin(2 * math.pi * 440 * i / rate)); one.extend((v, v))
open(sys.argv[1], "wb").write(one.tobytes() * seconds)
PY
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ "$SERVER" = pulseaudio ] && pulseaudio --kill 2>/dev/null || true
}
trap finish EXIT
if [ "$SERVER" = pipewire ]; then
  # The session manager needs a session bus.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --print-pid >"$OUT/bus.pid"
  pids+=("$(cat "$OUT/bus.pid")")
  # PipeWire's own log of the PulseAudio service names each stream's underruns.
  "${LIMIT[@]}" pipewire >"$OUT/pipewire.log" 2>&1 & pids+=($!)
  until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do sleep 0.1; done
  # The session manager links each stream to the sink it asks for.
  "${LIMIT[@]}" wireplumber >"$OUT/wireplumber.log" 2>&1 & pids+=($!)
  PIPEWIRE_DEBUG=4 "${LIMIT[@]}" pipewire-pulse > >(grep --line-buffered -i "underrun" >"$OUT/server.log" 2>&1) 2>&1 &
  pids+=($!)
  until pactl info >/dev/null 2>&1; do sleep 0.1; done
  pactl load-module module-null-sink sink_name=game >/dev/null
  pactl load-module module-null-sink sink_name=tone >/dev/null
else
  PULSE_LOG_NO_RATELIMIT=1 "${LIMIT[@]}" pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-level=debug \
    --log-time=1 --log-target="file:$OUT/server.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=game" -L "module-null-sink sink_name=tone"
  until pactl info >/dev/null 2>&1; do sleep 0.1; done
fi
parec -d game.monitor --raw --format=s16le --rate=44100 --channels=2 >"$OUT/game.raw" & pids+=($!)
parec -d tone.monitor --raw --format=s16le --rate=44100 --channels=2 >"$OUT/tone.raw.rec" & pids+=($!)
for ((n = 0; n < LOOPS; n++)); do
  c=$(echo "${CORES//,/ }" | cut -d' ' -f$((n % NCORES + 1)))
  taskset -c "$c" sh -c 'while :; do :; done' & pids+=($!)
done
# The trace marks on: the game says at its exit what its audio threads ran at.
(cd "$RUN" && PELMO_BACKEND=headless PELMO_AUDIO=sdl SDL_AUDIODRIVER=pulseaudio PULSE_SINK=game PELMO_TRACE_MARKS=1 \
  exec "${LIMIT[@]}" taskset -c "$CORES" ./Pelmo >"$OUT/game.out" 2>"$OUT/game.err") & GAME=$!
START=$(date +%s.%N)
"${LIMIT[@]}" taskset -c "$CORES" pacat --latency-msec=46 -d tone --stream-name=tone --raw --format=s16le \
  --rate=44100 --channels=2 "$OUT/tone.raw" 2>"$OUT/pacat.err" & pids+=($!)
sleep "$SECONDS_RUN"
STOP=$(date +%s.%N)
[ "$SERVER" = pipewire ] && cp "$OUT/server.log" "$OUT/server.stop.log"
kill -TERM "$GAME"; wait "$GAME" || true
finish; trap - EXIT
SPAN=$(python3 -c "print($STOP - $START)")
python3 "$HERE/silent_gaps.py" "$OUT/game.raw" 10 | tee "$OUT/game.gaps"
python3 "$HERE/silent_gaps.py" "$OUT/tone.raw.rec" 10 | tee "$OUT/tone.gaps"
if [ "$SERVER" = pipewire ]; then
  # Its lines name each stream's client: pacat's is "pacat".
  GAME_U=$(grep -v "\[pacat\]" "$OUT/server.stop.log" | grep -c "underrun" || true)
  TONE_U=$(grep -c "\[pacat\] underrun" "$OUT/server.stop.log" || true)
else
  # The server's clock starts with it, a moment before START: lines after the span are left out.
  # Its lines name the stream: pacat's is "tone".
  awk -v span="$SPAN" '/underrun of/ { t = $2; sub(/\|.*/, "", t); if (t + 0 < span) print }' \
    "$OUT/server.log" >"$OUT/server.stop.log"
  TONE_U=$(grep -c "underrun of 'tone'" "$OUT/server.stop.log" || true)
  GAME_U=$(grep -vc "underrun of 'tone'" "$OUT/server.stop.log" || true)
fi
# Per minute of each stream's own sound (from its first sound on: the game takes a while to start).
gaps() { sed -n 's/.*, \([0-9]*\) gaps of.*/\1/p' "$1"; }
secs() { sed -n 's/.*: \([0-9.]*\) s after.*/\1/p' "$1"; }
rate() { python3 -c "print(round($1 * 60 / $2, 1) if $2 > 0 else 'n/a')"; }
GS=$(secs "$OUT/game.gaps"); TS=$(secs "$OUT/tone.gaps")
echo "result server=$SERVER rt=${RT:-as-is} loops=$LOOPS minutes=$(rate "$GS" 3600)/$(rate "$TS" 3600)" \
  "underruns/min game=$(rate "$GAME_U" "$GS") pacat=$(rate "$TONE_U" "$TS")" \
  "gaps/min game=$(rate "$(gaps "$OUT/game.gaps")" "$GS") pacat=$(rate "$(gaps "$OUT/tone.gaps")" "$TS")"
grep -a "^audio" "$OUT/game.err" || true
