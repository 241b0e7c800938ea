#!/usr/bin/env bash
# The processor time of the game's sound threads (audio-*) at the menu with its song playing,
# headless, on a PulseAudio server of its own: per thread, the share of a core and the wake-ups a
# second (voluntary switches) over SECONDS (default 60), after 5 s to settle.
# usage: sound_cpu.sh RUN_FOLDER OUT_FOLDER [SECONDS]
# Needs pulseaudio and pulseaudio-utils.
set -euo pipefail
RUN=$(cd "$1" && pwd); OUT=$2; SECONDS_RUN=${3:-60}
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export XDG_RUNTIME_DIR="$OUT/xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_LATENCY_MSEC
GAME=""
finish() {
  [ -n "$GAME" ] && kill "$GAME" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
}
trap finish EXIT
pulseaudio -n --daemonize=yes --exit-idle-time=-1 -L module-native-protocol-unix -L "module-null-sink sink_name=game"
deadline=$((SECONDS + 20))
until timeout 5 pactl info >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || { echo "the sound server did not answer within 20 s"; exit 1; }
  sleep 0.1
done
(cd "$RUN" && PELMO_BACKEND=headless PELMO_AUDIO=pulse PULSE_SINK=game exec ./Pelmo >"$OUT/game.out" 2>"$OUT/game.err") &
GAME=$!
sleep 5
ticks=$(getconf CLK_TCK)
snapshot() {
  for t in /proc/"$GAME"/task/*; do
    comm=$(cat "$t/comm")
    case $comm in audio-*) ;; *) continue ;; esac
    echo "${t##*/} $comm $(sed 's/.*) //' "$t/stat" | cut -d' ' -f12,13) $(sed -n 's/^voluntary_ctxt_switches:\s*//p' "$t/status")"
  done
}
snapshot >"$OUT/start"
sleep "$SECONDS_RUN"
snapshot >"$OUT/end"
join <(sort "$OUT/start") <(sort "$OUT/end") | awk -v s="$SECONDS_RUN" -v tk="$ticks" '{
  cpu = ($7 + $8 - $3 - $4) / tk; wakes = ($9 - $5) / s
  total += cpu
  printf "%s: %.2f%% of a core, %.0f wake-ups a second\n", $2, 100 * cpu / s, wakes
} END { printf "sound threads together: %.2f%% of a core over %d s\n", 100 * total / s, s }' | tee "$OUT/cpu"
echo "load: $(uptime)"
