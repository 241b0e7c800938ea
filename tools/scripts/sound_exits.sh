#!/usr/bin/env bash
# The title shown and quit over and over against one sound server, as a player who starts the game
# many times in a desktop session does: counts the runs after which the server died (its log's
# failed assertion is printed) and the runs whose sound fell silent for good before the quit (a
# recording of the sink that ends in more than 3 s of exact silence while the title's song should
# play). Each run: fresh settings (full screen), the game under openbox on a virtual display of its
# own, a recorder on the sink's monitor, SECONDS of the title, then a stop signal. A server that died
# is started again for the next run.
# usage: sound_exits.sh GAME OUT_FOLDER [RUNS] [SECONDS]
#   GAME: a run folder's Pelmo or an installed game's bin/pelmo
#   LOOPS=N       N busy loops beside the game for the whole series (default 0)
#   DISPLAYS=A-B  the display numbers the virtual display may take (default 600-640)
# Run as the user who plays (not root). Prints a line per run and a "result" line: runs, server
# deaths, silences, and the runs with underruns (the game's own report under PELMO_TRACE_MARKS=1).
# Needs Xvfb, openbox, pulseaudio and pulseaudio-utils (parec).
set -uo pipefail
GAME=$(readlink -f "$1"); OUT=$2; RUNS=${3:-10}; SECS=${4:-125}
DISPLAYS=${DISPLAYS:-600-640}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
for t in Xvfb openbox pulseaudio parec python3; do
  command -v "$t" >/dev/null || { echo "needs $t"; exit 77; }
done
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export HOME=$OUT/home XDG_RUNTIME_DIR=$OUT/xdg XDG_CONFIG_HOME=$OUT/home/.config
mkdir -p "$HOME/.config/pelmo" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_LATENCY_MSEC

WM="" PA="" LOOP_PIDS=()
finish() {
  for p in "${LOOP_PIDS[@]}" $WM $PA; do kill "$p" 2>/dev/null || true; done
  # Only these: a bare wait would also wait for the virtual display, which ends only below.
  for p in "${LOOP_PIDS[@]}" $WM $PA; do wait "$p" 2>/dev/null; done
  stop_own_xvfb
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

XVFB_WORK=$OUT
start_own_xvfb "${DISPLAYS%-*}" "${DISPLAYS#*-}" 1024x768x24 || { echo "no virtual display could start"; exit 1; }
export DISPLAY=$XVFB_DISPLAY
openbox --sm-disable >"$OUT/openbox.log" 2>&1 & WM=$!

start_server() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -L module-native-protocol-unix \
    -L "module-null-sink sink_name=exits" >>"$OUT/pulse.log" 2>&1 &
  PA=$!
  local deadline=$((SECONDS + STEP_SECONDS))
  until timeout 5 pactl info >/dev/null 2>&1; do
    kill -0 "$PA" 2>/dev/null || { echo "the sound server ended as it started"; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "the sound server did not answer"; exit 1; }
    sleep 0.1
  done
  pactl set-default-sink exits >/dev/null
}
start_server
for _ in $(seq 1 "${LOOPS:-0}"); do setsid sh -c 'while :; do :; done' & LOOP_PIDS+=($!); done

deaths=0 silences=0 underrun_runs=0
for i in $(seq 1 "$RUNS"); do
  printf 'fullscreen=1\n' >"$HOME/.config/pelmo/user.cfg"
  setsid sh -c "exec parec -d exits.monitor --raw --format=s16le --rate=44100 --channels=2 >'$OUT/r$i.raw'" &
  REC=$!
  sleep 0.5
  echo "=== run $i" >>"$OUT/pulse.log"
  (cd "$OUT" && PELMO_TRACE_MARKS=1 exec "$GAME" >"$OUT/r$i.out" 2>"$OUT/r$i.err") &
  G=$!
  sleep "$SECS"
  kill -TERM "$G" 2>/dev/null
  waited=0
  while kill -0 "$G" 2>/dev/null && [ $waited -lt "$EXIT_SECONDS" ]; do sleep 1; waited=$((waited + 1)); done
  kill -KILL "$G" 2>/dev/null; wait "$G" 2>/dev/null
  sleep 1
  kill -- -"$REC" 2>/dev/null; wait "$REC" 2>/dev/null
  # The game's stream ends before the recorder does: only the silence before its last second counts.
  tail_silence=$(python3 - "$OUT/r$i.raw" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
s = array.array("h"); s.frombytes(data[: len(data) // 4 * 4])
frames = len(s) // 2
end = max(0, frames - 2 * 44100)
k = end
while k > 0 and s[2 * k - 1] == 0 and s[2 * k - 2] == 0:
    k -= 1
heard = any(s[: 2 * end])
print(f"{(end - k) / 44100:.1f}" if heard else "never")
PY
)
  rm -f "$OUT/r$i.raw"
  line="run $i: silent at the end ${tail_silence} s"
  if [ "$tail_silence" = never ] || awk -v t="$tail_silence" 'BEGIN { exit !(t > 3) }'; then
    silences=$((silences + 1)); line="$line (fell silent)"
  fi
  if grep -q "underflow" "$OUT/r$i.err" && ! grep -q " 0 underflows" "$OUT/r$i.err"; then
    underrun_runs=$((underrun_runs + 1))
  fi
  if ! kill -0 "$PA" 2>/dev/null; then
    deaths=$((deaths + 1))
    line="$line; the sound server died: $(grep -a 'Assertion' "$OUT/pulse.log" | tail -1)"
    wait "$PA" 2>/dev/null
    start_server
  fi
  echo "$line"
done
echo "result: $RUNS runs, the server died after $deaths, $silences fell silent, $underrun_runs with underruns"
