#!/usr/bin/env bash
# The game's sound as the platform's tools see it, on a PulseAudio server of its own with the menu's
# song playing headless: the sound threads are threads of the game (ps -L); a gdb -batch breakpoint
# in the mix is hit and the game plays on after it; kill -STOP silences it and kill -CONT brings the
# sound back (times from a timed recording of its sink, sound_stop.py); kill -9 leaves no process.
# usage: sound_tools.sh RUN_FOLDER OUT_FOLDER
# Needs pulseaudio, pulseaudio-utils (pactl, parec) and gdb. Prints one line per check, "ok" or
# "FAILED", and exits non-zero when one failed.
set -euo pipefail
RUN=$(cd "$1" && pwd); OUT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export XDG_RUNTIME_DIR="$OUT/xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_LATENCY_MSEC
pids=(); failed=0
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
}
trap finish EXIT
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failed=1; fi
}
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target="file:$OUT/server.log" \
  -L module-native-protocol-unix -L "module-null-sink sink_name=game"
deadline=$((SECONDS + 20))
until timeout 5 pactl info >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || { echo "the sound server did not answer within 20 s"; exit 1; }
  sleep 0.1
done
parec -d game.monitor --latency-msec=10 --raw --format=s16le --rate=44100 --channels=2 |
  python3 "$HERE/sound_clicks.py" record "$OUT/game.raw" & pids+=($!)
(cd "$RUN" && PELMO_BACKEND=headless PELMO_AUDIO=pulse PULSE_SINK=game PELMO_TRACE_MARKS=1 \
  exec setsid ./Pelmo >"$OUT/game.out" 2>"$OUT/game.err") & GAME=$!
# Until the output's thread writes to the server.
deadline=$((SECONDS + 60))
until grep -q audio-pulse /proc/"$GAME"/task/*/comm 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { echo "the game's sound output never started"; exit 1; }
  sleep 0.2
done
sleep 3

ps -L -o pid,tid,comm -p "$GAME" >"$OUT/threads"
check "the sound output is a thread of the game (ps -L: $(grep -c audio "$OUT/threads") audio threads)" \
  grep -q " audio-pulse" "$OUT/threads"
check "the game started no process" test -z "$(cat /proc/"$GAME"/task/*/children)"

STOP=$(date +%s.%N); kill -STOP "$GAME"; sleep 1.5
CONT=$(date +%s.%N); kill -CONT "$GAME"; sleep 2
# Kept, so the recording can be read again.
echo "$STOP $CONT" >"$OUT/stop.times"
python3 "$HERE/sound_stop.py" "$OUT/game.raw" "$STOP" "$CONT" | tee "$OUT/stop"
silenced=$(sed -n 's/.*; silent \(-\?[0-9]*\) ms after the stop.*/\1/p' "$OUT/stop")
check "the game was heard before the stop" grep -q "sounding before it" "$OUT/stop"
check "kill -STOP silences the game within 100 ms (${silenced} ms)" test "${silenced:-1000}" -le 100
check "kill -CONT brings the sound back" grep -q "sound back" "$OUT/stop"

SESSION=$GAME
kill -9 "$GAME"; wait "$GAME" 2>/dev/null || true
sleep 0.5
check "kill -9 leaves no process of the game's" test -z "$(ps -s "$SESSION" -o pid= 2>/dev/null)"

# gdb, once the game above is gone: a breakpoint in the mix, hit on the output's thread; the game
# goes on once gdb lets go. A game is started under gdb (Debian's gdb 13.1 deadlocks on itself
# attaching with -p to a game whose threads run: it reads a pipe of its own nobody writes),
# detached at the first hit and seen alive after. gdb defers a TERM in its own wait, hence -k.
(cd "$RUN" && PELMO_BACKEND=headless PELMO_AUDIO=pulse PULSE_SINK=game exec timeout -k 10 120 gdb -batch -nx \
  -ex "set pagination off" -ex "break platform::feedStream" -ex run -ex "info threads" -ex delete -ex detach \
  --args ./Pelmo) >"$OUT/gdb.out" 2>&1 || true
check "gdb's breakpoint in the mix was hit" grep -q "Breakpoint 1, .*platform::feedStream" "$OUT/gdb.out"
UNDER_GDB=$(sed -n 's/.*process \([0-9]*\)) detached.*/\1/p' "$OUT/gdb.out" | head -1)
sleep 2
check "the game runs on after gdb" kill -0 "${UNDER_GDB:-0}"
[ -n "$UNDER_GDB" ] && kill -9 "$UNDER_GDB" 2>/dev/null
exit $failed
