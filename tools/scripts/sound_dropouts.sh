#!/usr/bin/env bash
# Plays the game and a plain sound-server client side by side, each into a null sink of a sound
# server of its own (PulseAudio, or PipeWire with its PulseAudio service), on the same two cores,
# and counts each stream's underruns (the server's log) and silent gaps (the recordings); busy
# loops may share those cores. The plain client, pacat, asks the same 46 ms of the server as the
# game: where the game drops out more than it, the game's own audio path is late, not the scheduler.
# usage: sound_dropouts.sh RUN_FOLDER OUT_FOLDER [SECONDS] [CORES]
#   BUSY=1        one busy loop pinned to each of the cores; LOOPS=N: N loops, spread over them
#   OTHERS=1      also one busy loop pinned to each of the machine's other cores
#   DD=1          also a writer of the disk past the page cache (dd oflag=direct, over and over, of
#                 64 MiB in the out folder), as a busy disk would
#   SERVER=pulseaudio (default) or pipewire (pipewire, pipewire-pulse and wireplumber)
#   RT=0          no real-time allowance for anyone (RLIMIT_RTPRIO 0: the server, the game and
#                 pacat at normal priority unless a real-time service grants it); by default the
#                 limits are left as they are
#   RTKIT=0       the system's real-time service (rtkit, on the system bus) out of everyone's reach:
#                 the system bus is named at a path where none listens; by default a service that
#                 runs may grant the servers, the game and pacat real time whatever their limits
#   SCENE=menu    (default) the menu's song, the game without a window; SCENE=level: the game full
#                 screen on a virtual display of its own (Xvfb, under openbox where installed), led
#                 by scripted clicks from the title into a new level and then over the board every
#                 0.4 s, so that the glorper walks, bites, chains and the level's clock runs. The
#                 loops, pacat and the counts start once the level shows
#   CLICKS=N      click to sound instead: on the menu, the music silenced, N presses of a button
#                 (each released off it, so it sounds and nothing is chosen); the time from each
#                 press to its sound leaving the server for the sink (sound_clicks.py), under the
#                 same loops and limits; the recorders start before the game, so none joins the
#                 server's graph under a playing stream. Prints one "clicks" line, and under the
#                 game's own output a "parts" line: where a press's time went (sound_clicks.py)
#   DISPLAYS=A-B  the display numbers the virtual display may take (default 70-79)
#   AUDIO=pulse   (default) the game's own output on the server; AUDIO=sdl: SDL's output to it
# Each program (the servers, the game, pacat, each busy loop) runs in a session of its own, as a
# desktop starts each: where the kernel groups a session's threads for scheduling (autogroup), the
# game's threads share one group as a desktop's would, and pacat has one of its own.
# Needs pulseaudio-utils (pacat, parec, pactl) and the server; SCENE=level and CLICKS also Xvfb,
# xdotool and ImageMagick. Run as the user who plays (not root: root may take real-time priority
# whatever its limits). Prints one "result" line, per minute of each stream's sound after its first
# SKIP seconds (default 10): underruns (the server's log) and gaps (runs of silence of at least half
# the server's cycle, the cycle read from the server during the run: PipeWire's quantum, the shortest
# seen, for both streams; under PulseAudio each null sink's configured latency, by which it renders);
# under PipeWire also a "requests" line for each: how soon the game and pacat answered the server's
# requests for data.
set -euo pipefail
RUN=$(cd "$1" && pwd); OUT=$2; SECONDS_RUN=${3:-60}; CORES=${4:-0,1}
SERVER=${SERVER:-pulseaudio}; RT=${RT:-}; SCENE=${SCENE:-menu}; CLICKS=${CLICKS:-0}; DISPLAYS=${DISPLAYS:-70-79}
AUDIO=${AUDIO:-pulse}; SKIP=${SKIP:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
NCORES=$(echo "${CORES//,/ }" | wc -w)
LOOPS=${LOOPS:-$([ "${BUSY:-0}" = 1 ] && echo "$NCORES" || echo 0)}
# The scripted player and the recorders keep off the game's cores, so their clocks are not late.
OTHER_CORES=$(python3 -c "import os,sys; c=set(int(x) for x in sys.argv[1].split(',')); \
print(','.join(str(x) for x in sorted(os.sched_getaffinity(0) - c)) or sys.argv[1])" "$CORES")
WINDOWED=0; { [ "$SCENE" = level ] || [ "$CLICKS" -gt 0 ]; } && WINDOWED=1
rm -rf "$OUT"; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
export XDG_RUNTIME_DIR="$OUT/xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_LATENCY_MSEC
[ "${RTKIT:-}" = 0 ] && export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$OUT/no-system-bus"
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
XVFB_PID=""
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ "$SERVER" = pulseaudio ] && pulseaudio --kill 2>/dev/null || true
  [ -n "$XVFB_PID" ] && stop_own_xvfb
  return 0
}
trap finish EXIT
# await_server CHECK NAME: until CHECK holds; a server that died as it started never answers, so
# the run fails after 20 s rather than waiting without end.
await_server() {
  local deadline=$((SECONDS + 20))
  until eval "$1"; do
    [ $SECONDS -lt $deadline ] || { echo "the sound server ($2) did not answer within 20 s"; exit 1; }
    sleep 0.1
  done
}
if [ "$SERVER" = pipewire ]; then
  # The session manager needs a session bus.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --print-pid >"$OUT/bus.pid"
  pids+=("$(cat "$OUT/bus.pid")")
  "${LIMIT[@]}" setsid pipewire >"$OUT/pipewire.log" 2>&1 & pids+=($!)
  await_server '[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]' pipewire
  # The session manager links each stream to the sink it asks for.
  "${LIMIT[@]}" setsid wireplumber >"$OUT/wireplumber.log" 2>&1 & pids+=($!)
  # PipeWire's own log of the PulseAudio service names each stream's underruns; its requests for
  # data and the blocks that answer them time each client's answers (sound_requests.py).
  PIPEWIRE_DEBUG=4 "${LIMIT[@]}" setsid pipewire-pulse > >(grep --line-buffered -E "underrun|REQUEST|received memblock" \
    >"$OUT/server.log" 2>&1) 2>&1 &
  pids+=($!)
  await_server 'timeout 5 pactl info >/dev/null 2>&1' "$SERVER"
  pactl load-module module-null-sink sink_name=game >/dev/null
  pactl load-module module-null-sink sink_name=tone >/dev/null
else
  PULSE_LOG_NO_RATELIMIT=1 "${LIMIT[@]}" pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-level=debug \
    --log-time=1 --log-target="file:$OUT/server.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=game" -L "module-null-sink sink_name=tone"
  await_server 'timeout 5 pactl info >/dev/null 2>&1' "$SERVER"
fi

if [ "$WINDOWED" = 1 ]; then
  . "$HERE/xvfb.sh"
  # The game full screen on a 640 x 480 screen: a frame pixel is a screen pixel.
  XVFB_WORK=$OUT start_own_xvfb "${DISPLAYS%-*}" "${DISPLAYS#*-}" 640x480x24 || { echo "no virtual display started"; exit 1; }
  export DISPLAY=$XVFB_DISPLAY
  if command -v openbox >/dev/null; then
    XDG_CONFIG_HOME=$OUT/wm XDG_CACHE_HOME=$OUT/wm openbox --sm-disable >"$OUT/wm.log" 2>&1 & pids+=($!)
  fi
  # A copy of the run folder, whose settings say the tutorial and its tips were seen, so that a
  # level starts straight away; for the clicks the music is silenced, so each press's sound is
  # the first after it.
  cp -r "$RUN"/. "$OUT/run/"
  rm -f "$OUT/run/user.cfg" "$OUT/run/log.txt"
  {
    echo "tutorialPlayed=1"
    for n in $(seq 0 21); do echo "messageUsed$n=1"; done
    [ "$CLICKS" -gt 0 ] && echo "musicVolume=0"
    true
  } >"$OUT/run/user.cfg"
  RUN=$OUT/run
fi

record() {  # record SINK FILE: the sink's monitor, from now on
  if [ "$CLICKS" -gt 0 ]; then
    # Short reads, each timed: they fix when each block left the server.
    taskset -c "$OTHER_CORES" sh -c "parec -d $1.monitor --latency-msec=10 --raw --format=s16le --rate=44100 \
      --channels=2 | exec python3 '$HERE/sound_clicks.py' record '$2'" & pids+=($!)
  else
    taskset -c "$OTHER_CORES" parec -d "$1.monitor" --raw --format=s16le --rate=44100 --channels=2 >"$2" & pids+=($!); recorders+=($!)
  fi
}
recorders=()
start_loops() {
  for ((n = 0; n < LOOPS; n++)); do
    c=$(echo "${CORES//,/ }" | cut -d' ' -f$((n % NCORES + 1)))
    setsid taskset -c "$c" sh -c 'while :; do :; done' & pids+=($!)
  done
  if [ "${OTHERS:-0}" = 1 ] && [ "$OTHER_CORES" != "$CORES" ]; then
    for c in ${OTHER_CORES//,/ }; do setsid taskset -c "$c" sh -c 'while :; do :; done' & pids+=($!); done
  fi
  if [ "${DD:-0}" = 1 ]; then
    setsid sh -c "while :; do dd if=/dev/zero of='$OUT/dd.bin' bs=1M count=64 oflag=direct 2>/dev/null; done" & pids+=($!)
  fi
}
# The recorders join the server's graph before the game's stream where nothing is counted from the
# game's start on (the clicks are timed, not counted): under PipeWire a recorder that joins lowers
# the graph's quantum (its 10 ms), and the change can cost a stream that already plays one
# underrun, the game's or pacat's alike, which would grow the game's latency for the clicks.
RECORDING=0
if [ "$WINDOWED" = 0 ] || [ "$CLICKS" -gt 0 ]; then
  record game "$OUT/game.raw"; record tone "$OUT/tone.raw.rec"; RECORDING=1
fi
[ "$WINDOWED" = 1 ] || start_loops

# The trace marks on: the game says at its exit what its audio threads ran at.
BACKEND=headless; [ "$WINDOWED" = 1 ] && BACKEND=sdl
(cd "$RUN" && PELMO_BACKEND=$BACKEND PELMO_AUDIO=$AUDIO SDL_AUDIODRIVER=pulseaudio PULSE_SINK=game PELMO_TRACE_MARKS=1 \
  exec "${LIMIT[@]}" setsid taskset -c "$CORES" ./Pelmo >"$OUT/game.out" 2>"$OUT/game.err") & GAME=$!

if [ "$WINDOWED" = 1 ]; then
  SHOT="$OUT/shot.png" GAME_LOG="$OUT/game.err" SHOTS_KEPT="$OUT"
  . "$(dirname "$0")/screen_checks.sh"
  is_title() { orange 232 377 && ! orange 228 295; }
  is_menu() { orange 228 134 && orange 228 272; }
  is_level() { ! is_title && ! orange 228 134 && ! orange 228 157 && [ "$(colours)" -gt 16 ]; }
  await_still is_title title
  xdotool mousemove 320 377 click 1
  await_still is_menu menu
  if [ "$CLICKS" -eq 0 ]; then
    xdotool mousemove 320 134 click 1
    await_still is_level level
  fi
  [ "$RECORDING" = 1 ] || { record game "$OUT/game.raw"; record tone "$OUT/tone.raw.rec"; }
  start_loops
fi
if [ "$SCENE" = level ]; then
  # The scripted player: a random cell of the board every 0.4 s (the board's projection: a cell's
  # middle stands at 322 + 35.5 (x - y), 105 + 18 (x + y)).
  taskset -c "$OTHER_CORES" bash -c 'while :; do
    x=$((RANDOM % 9)); y=$((RANDOM % 9))
    xdotool mousemove $((322 + 71 * (x - y) / 2)) $((105 + 18 * (x + y))) click 1
    sleep 0.4
  done' & pids+=($!)
fi
# The server's cycle, every 2 s on the other cores: a dropout is counted in it.
sample_cycles() {
  while :; do
    if [ "$SERVER" = pipewire ]; then
      # The graph's quantum: the shortest latency its running nodes ask (node.latency, N/RATE) at
      # the graph's rate, down to a power of two, never under the server's least (clock.rate,
      # clock.min-quantum in its settings).
      pw-dump 2>/dev/null | python3 -c '
import json, sys
settings, shortest = {"clock.rate": 48000, "clock.min-quantum": 32}, None
objects = json.load(sys.stdin)
for o in objects:
    for m in o.get("metadata") or []:
        if m.get("key") in settings:
            settings[m["key"]] = float(m.get("value"))
for o in objects:
    info = o.get("info") or {}
    props = info.get("props") or {}
    if o.get("type", "").endswith(":Node") and info.get("state") == "running" and "/" in str(props.get("node.latency", "")):
        n, r = str(props["node.latency"]).split("/")
        q = float(n) / float(r)
        shortest = q if shortest is None else min(shortest, q)
if shortest is not None:
    rate = settings["clock.rate"]
    frames = max(settings["clock.min-quantum"], 2 ** int(__import__("math").log2(shortest * rate)))
    print("both %.3f" % (1000 * frames / rate))
'
    else
      pactl list sinks 2>/dev/null | awk '/^[ \t]*Name:/ {name = $2} /configured [0-9]+ usec/ {
        for (i = 1; i <= NF; i++) if ($i == "configured") printf "%s %.3f\n", name, $(i + 1) / 1000}'
    fi
    sleep 2
  done
}
taskset -c "$OTHER_CORES" bash -c "$(declare -f sample_cycles); SERVER=$SERVER sample_cycles" >"$OUT/cycles" 2>/dev/null & pids+=($!)
START=$(date +%s.%N)
"${LIMIT[@]}" setsid taskset -c "$CORES" pacat --latency-msec=46 -d tone --stream-name=tone --raw --format=s16le \
  --rate=44100 --channels=2 "$OUT/tone.raw" 2>"$OUT/pacat.err" & PACAT=$!; pids+=($PACAT)
# The game's threads (its sound output among them), those of any process it started, pacat's.
tasks() {
  local kids; kids=$(cat /proc/"$GAME"/task/*/children 2>/dev/null || true)
  echo /proc/"$GAME"/task/*
  for k in $kids; do echo /proc/"$k"/task/*; done
  echo /proc/"$PACAT"/task/*
}
# Each thread's counts when the measured stretch starts, taken off its counts at the end.
for t in $(tasks); do
  read -r run wait turns <"$t/schedstat"
  echo "${t##*/} $run $wait $turns $(sed -n 's/^nonvoluntary_ctxt_switches:\s*//p' "$t/status")"
done >"$OUT/threads.start" 2>/dev/null || true
if [ "$CLICKS" -gt 0 ]; then
  MARK_SERVER=$(wc -l <"$OUT/server.log")
  sleep 2
  # Presses on "New Game", released at the screen's corner; a second and a half apart, so each
  # press's sound and its release's have ended before the next.
  for ((n = 0; n < CLICKS; n++)); do
    taskset -c "$OTHER_CORES" python3 "$HERE/sound_clicks.py" press "$OUT/presses" 320 134 0.5 5 5
    sleep 1
  done
else
  # Underruns counted from SKIP s on, as the gaps are.
  sleep "$SKIP"
  MARK_SERVER=$(wc -l <"$OUT/server.log")
  sleep "$(( SECONDS_RUN > SKIP ? SECONDS_RUN - SKIP : 1 ))"
fi
STOP=$(date +%s.%N)
# The recordings end with the measured stretch: the game's way out (its sound fading to silence
# as it ends) is no dropout.
for p in "${recorders[@]}"; do kill "$p" 2>/dev/null || true; done
uptime >"$OUT/uptime"
[ "$WINDOWED" = 1 ] && shot && cp "$OUT/shot.png" "$OUT/end.png"
# Who the game's threads and pacat's were: policy and priority (chrt) and nice value of each, and over the
# measured stretch only (from pacat's start; the game's own start and its way into the level are
# left out) its processor time, its time waiting to run and its turns on a core (schedstat,
# nanoseconds), with the processor time a turn: the thread that waited longest a turn is the one
# that made its stream late; and how often each was taken off its core while it still had work
# (preempted).
# ($GAME is the game itself: the subshell, prlimit and taskset each hand over by exec.)
for t in $(tasks); do
  read -r run wait turns <"$t/schedstat"
  took=$(sed -n 's/^nonvoluntary_ctxt_switches:\s*//p' "$t/status")
  read -r run0 wait0 turns0 took0 < <(sed -n "s|^${t##*/} ||p" "$OUT/threads.start" 2>/dev/null || true)
  run=$((run - ${run0:-0})); wait=$((wait - ${wait0:-0})); turns=$((turns - ${turns0:-0})); took=$((took - ${took0:-0}))
  echo "$(cat "$t/comm"): $(chrt -p "${t##*/}" | sed 's/.*: //' | tr '\n' ' ')nice=$(sed 's/.*) //' "$t/stat" | cut -d' ' -f17)" \
    "cpu=$((run / 1000000))ms" \
    "waiting=$((wait / 1000000))ms turns=$turns cpu/turn=$((run / (turns + 1) / 1000))us wait/turn=$((wait / (turns + 1) / 1000))us" \
    "preempted=$took"
done >"$OUT/threads" 2>/dev/null || true
{
  echo -n "scheduling groups: game $(cat /proc/"$GAME"/autogroup 2>/dev/null)"
  for k in $(cat /proc/"$GAME"/task/*/children 2>/dev/null); do echo -n " $(cat /proc/"$k"/comm 2>/dev/null) $(cat /proc/"$k"/autogroup 2>/dev/null)"; done
  echo " pacat $(cat /proc/"$PACAT"/autogroup 2>/dev/null)"
} >>"$OUT/threads"
tail -n +$((MARK_SERVER + 1)) "$OUT/server.log" >"$OUT/server.stop.log"
kill -TERM "$GAME"; wait "$GAME" || true
finish; trap - EXIT
if [ "$CLICKS" -gt 0 ]; then
  python3 "$HERE/sound_clicks.py" report "$OUT/game.raw" "$OUT/presses" 64 "$OUT/game.err" | tee "$OUT/clicks"
  echo "server=$SERVER rt=${RT:-as-is} rtkit=${RTKIT:-as-is} loops=$LOOPS load: $(cat "$OUT/uptime")"
  grep -a "^audio" "$OUT/game.err" || true
  exit 0
fi
# Each stream's cycle: the shortest the server ran it at (a shorter cycle's dropout is shorter).
cycle_of() {
  awk -v s="$1" '$1 == s || $1 == "both" {if (m == "" || $2 < m) m = $2} END {print (m == "" ? 10 : m)}' "$OUT/cycles"
}
GAME_CYCLE=$(cycle_of game); TONE_CYCLE=$(cycle_of tone)
python3 "$HERE/silent_gaps.py" "$OUT/game.raw" "$GAME_CYCLE" "$SKIP" | tee "$OUT/game.gaps"
python3 "$HERE/silent_gaps.py" "$OUT/tone.raw.rec" "$TONE_CYCLE" "$SKIP" | tee "$OUT/tone.gaps"
if [ "$SERVER" = pipewire ]; then
  # Its lines name each stream's client: pacat's is "pacat".
  GAME_U=$(grep -v "\[pacat\]" "$OUT/server.stop.log" | grep -c "underrun" || true)
  TONE_U=$(grep -c "\[pacat\] underrun" "$OUT/server.stop.log" || true)
else
  # Its lines name the stream: pacat's is "tone".
  TONE_U=$(grep -c "underrun of 'tone'" "$OUT/server.stop.log" || true)
  GAME_U=$(grep "underrun of" "$OUT/server.stop.log" | grep -vc "underrun of 'tone'" || true)
fi
# Per minute of each stream's own sound (from its first sound on: the game takes a while to start).
gaps() { sed -n 's/.*, \([0-9]*\) gaps of.*/\1/p' "$1"; }
secs() { sed -n 's/.*: \([0-9.]*\) s after.*/\1/p' "$1"; }
rate() { python3 -c "print(round($1 * 60 / $2, 1) if $2 > 0 else 'n/a')"; }
GS=$(secs "$OUT/game.gaps"); TS=$(secs "$OUT/tone.gaps")
# The underruns' stretch: from SKIP s after pacat's start to the end, the same for both.
US=$(python3 -c "print(max(1.0, $STOP - $START - $SKIP))")
echo "cycles (ms): game $GAME_CYCLE, pacat $TONE_CYCLE"
echo "result server=$SERVER rt=${RT:-as-is} rtkit=${RTKIT:-as-is} scene=$SCENE loops=$LOOPS others=${OTHERS:-0} dd=${DD:-0} minutes=$(rate "$GS" 3600)/$(rate "$TS" 3600)" \
  "underruns/min game=$(rate "$GAME_U" "$US") pacat=$(rate "$TONE_U" "$US")" \
  "gaps/min game=$(rate "$(gaps "$OUT/game.gaps")" "$GS") pacat=$(rate "$(gaps "$OUT/tone.gaps")" "$TS")"
[ "$SERVER" = pipewire ] && python3 "$HERE/sound_requests.py" "$OUT/server.stop.log" game pacat
echo "load: $(cat "$OUT/uptime")"
grep -a "^audio" "$OUT/game.err" || true
