#!/usr/bin/env bash
# The game's processor cost while a player looks at a screen and does nothing: the title, the menu
# and a level full screen under openbox on a virtual X display of our own, with a PulseAudio server
# of our own for the sound, and the headless title; each scene's share of one core over a stretch,
# the whole game and its sound threads apart. Several run folders are measured in turns in one run,
# so a change of the machine's load falls on each alike.
# Usage: tools/scripts/idle_cost.sh <run folder> [<run folder>...]
#   IDLE_SECONDS   the measured stretch of each scene (default 60)
#   IDLE_SCENES    which scenes, in order (default "headless-title title menu level")
#   IDLE_SIZE      the virtual screen, the game full screen at that size (default 1024x768)
#   IDLE_FRAME     screen (default): the game's frame at the screen's size, shown one to one;
#                  game: the game's own 640 x 480 frame, as an installed game starts, scaled to fill
#                  the screen
#   IDLE_CPUS      cores the game, the X server and the sound server are pinned to (e.g. 6,7)
#   IDLE_SOUND     pulse (default where pulseaudio is installed): a server of our own on a null sink;
#                  none: SDL's dummy output (the mixer still runs on the audio clock)
#   IDLE_KEEP=1    keeps the work folder (logs, screenshots of each measured scene)
# Each thread's processor ticks and its wake-ups a second (voluntary switches) are listed too.
# Needs Xvfb, openbox, xdotool, ImageMagick; pulseaudio and pactl for the sound.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
[ $# -ge 1 ] || { echo "usage: idle_cost.sh <run folder> [<run folder>...]"; exit 2; }
SECONDS_TO_MEASURE=${IDLE_SECONDS:-60}
SCENES=${IDLE_SCENES:-headless-title title menu level}
SIZE=${IDLE_SIZE:-1024x768}
FRAME=${IDLE_FRAME:-screen}
case $FRAME in screen | game) ;; *) echo "IDLE_FRAME is screen or game"; exit 2 ;; esac
W=${SIZE%x*}
H=${SIZE#*x}
SOUND=${IDLE_SOUND:-$(command -v pulseaudio >/dev/null && echo pulse || echo none)}
PIN=()
[ -n "${IDLE_CPUS:-}" ] && PIN=(taskset -c "$IDLE_CPUS")
FOLDERS=()
for f in "$@"; do FOLDERS+=("$(cd "$f" && pwd)"); done

WORK=$(mktemp -d /tmp/pelmo_idle_cost_XXXXXX)
GAME=""
WM=""
PULSE=""
cleanup() {
  kill_and_reap "$GAME"
  kill_and_reap "$WM"
  if [ -n "$PULSE" ] && kill -0 "$PULSE" 2>/dev/null; then
    kill -TERM "$PULSE" 2>/dev/null || true
    wait "$PULSE" 2>/dev/null || true
  fi
  stop_own_xvfb
  if [ -n "${IDLE_KEEP:-}" ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

needs_display=0
for s in $SCENES; do [ "$s" = headless-title ] || needs_display=1; done
if [ $needs_display = 1 ]; then
  XVFB_WORK=$WORK
  start_own_xvfb 300 340 "${SIZE}x24" || { echo "no virtual display could start"; exit 1; }
  [ ${#PIN[@]} -gt 0 ] && taskset -pc "$IDLE_CPUS" "$XVFB_PID" >/dev/null
  export DISPLAY=$XVFB_DISPLAY
  mkdir -p "$WORK/wm"
  XDG_CONFIG_HOME=$WORK/wm XDG_CACHE_HOME=$WORK/wm "${PIN[@]}" openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM=$!
fi
if [ "$SOUND" = pulse ]; then
  # A server of our own, in a runtime folder of our own: the player's (or another program's) server
  # is never touched. It plays into a null sink, so the mix is made and sent as a player's is.
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  "${PIN[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L module-native-protocol-unix -L "module-null-sink sink_name=idle" >"$WORK/pulse.log" 2>&1 &
  PULSE=$!
  deadline=$((SECONDS + STEP_SECONDS))
  until timeout 5 pactl info >/dev/null 2>&1; do
    kill -0 "$PULSE" 2>/dev/null || { echo "the sound server ended as it started"; cat "$WORK/pulse.log"; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "the sound server did not answer"; exit 1; }
    sleep 0.1
  done
  pactl set-default-sink idle >/dev/null
fi

SHOT="$WORK/shot.png" GAME_LOG="$WORK/game.log"
. "$(dirname "$0")/screen_checks.sh"
# The title stands at the top left of the frame, the menu in its middle (640 x 480 pictures). A
# frame of the game's own size fills the screen scaled, centred: at() maps its points to the screen.
if [ "$FRAME" = game ]; then
  SCALE=$(awk -v w="$W" -v h="$H" 'BEGIN { s = w / 640; if (h / 480 < s) s = h / 480; print s }')
  OX=$(awk -v w="$W" -v s="$SCALE" 'BEGIN { printf "%d", (w - 640 * s) / 2 }')
  OY=$(awk -v h="$H" -v s="$SCALE" 'BEGIN { printf "%d", (h - 480 * s) / 2 }')
  DX=0
  DY=0
else
  SCALE=1 OX=0 OY=0
  DX=$(((W - 640) / 2))
  DY=$(((H - 480) / 2))
fi
at() { awk -v x="$1" -v y="$2" -v s="$SCALE" -v ox="$OX" -v oy="$OY" 'BEGIN { printf "%d %d", ox + x * s, oy + y * s }'; }
orange_at() { orange $(at "$1" "$2"); }
is_title() { orange_at 232 377 && ! orange_at $((DX + 228)) $((DY + 134)); }
is_menu() { orange_at $((DX + 228)) $((DY + 134)) && orange_at $((DX + 228)) $((DY + 272)); }
is_level() { ! is_title && ! orange_at $((DX + 228)) $((DY + 134)) && [ "$(colours)" -gt 16 ]; }

# start_game FOLDER BACKEND: a fresh copy of the run folder whose settings say the tutorial and its
# tips were seen (a level starts at once), full screen at the screen's size.
start_game() {
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run"
  cp "$1/Pelmo" "$WORK/run/Pelmo"
  for e in "$1"/*; do
    case ${e##*/} in Pelmo | *.cfg | *.INI | *.ini | log.txt) ;; *) ln -s "$e" "$WORK/run/${e##*/}" ;; esac
  done
  {
    [ "$FRAME" = screen ] && printf 'displayWidth=%s\ndisplayHeight=%s\n' "$W" "$H"
    printf 'fullscreen=1\ntutorialPlayed=1\n'
    for n in $(seq 0 21); do echo "messageUsed$n=1"; done
  } >"$WORK/run/user.cfg"
  : >"$WORK/marks"
  local env=(PELMO_STARTUP_MARKS_FD=3)
  if [ "$2" = headless ]; then
    env+=(PELMO_BACKEND=headless PELMO_AUDIO=headless)
  elif [ "$SOUND" = none ]; then
    env+=(SDL_AUDIODRIVER=dummy)
  fi
  # The marks go down a pipe (the game writes them to nothing else); cat keeps them in a file.
  rm -f "$WORK/marks.pipe"
  mkfifo "$WORK/marks.pipe"
  cat "$WORK/marks.pipe" >"$WORK/marks" &
  (cd "$WORK/run" && exec env "${env[@]}" "${PIN[@]}" ./Pelmo 3>"$WORK/marks.pipe" >"$WORK/game.log" 2>&1) &
  GAME=$!
}

# The game's threads and those of the processes it started.
tasks() {
  local kids
  kids=$(cat /proc/"$GAME"/task/*/children 2>/dev/null || true)
  echo /proc/"$GAME"/task/*
  for k in $kids; do echo /proc/"$k"/task/*; done
}

# measure LABEL: each thread's processor time over the stretch, as a share of one core; the sound
# threads (the mix, the music, the output, and SDL's or PulseAudio's own) summed apart. The
# sound server's own share is given too: it works for the game's stream alone here.
measure() {
  local hz t id f
  hz=$(getconf CLK_TCK)
  declare -A before names wakes
  for t in $(tasks); do
    id=${t##*/}
    read -r -a f <"$t/stat" 2>/dev/null || continue
    before[$id]=$((f[13] + f[14]))
    wakes[$id]=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null || echo 0)
    names[$id]=$(cat "$t/comm" 2>/dev/null || echo '?')
  done
  local server0=0 server1=0
  [ -n "$PULSE" ] && { read -r -a f <"/proc/$PULSE/stat"; server0=$((f[13] + f[14])); }
  local s0 s1
  s0=$(date +%s.%N)
  sleep "$SECONDS_TO_MEASURE"
  s1=$(date +%s.%N)
  [ -n "$PULSE" ] && { read -r -a f <"/proc/$PULSE/stat"; server1=$((f[13] + f[14])); }
  local whole=0 sound=0 lines="" wakelines=""
  for t in $(tasks); do
    id=${t##*/}
    [ -n "${before[$id]:-}" ] || continue
    read -r -a f <"$t/stat" 2>/dev/null || continue
    local d=$((f[13] + f[14] - before[$id]))
    whole=$((whole + d))
    case ${names[$id]} in
      audio* | SDLAudio* | threaded-ml | pulse* | fluid*) sound=$((sound + d)) ;;
    esac
    [ $d -gt 0 ] && lines+=" ${names[$id]}=$d"
    local w
    w=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null || echo 0)
    w=$((w - ${wakes[$id]:-0}))
    [ $w -gt 0 ] && wakelines+=" ${names[$id]}=$w"
  done
  awk -v label="$1" -v w=$whole -v s=$sound -v srv=$((server1 - server0)) -v hz="$hz" -v secs="$(echo "$s1 - $s0" | bc)" \
    -v lines="$lines" -v wakelines="$wakelines" -v pulse="$PULSE" 'BEGIN {
      printf "%-44s whole %5.2f%%  sound threads %5.2f%%  rest %5.2f%%", label, 100*w/hz/secs, 100*s/hz/secs, 100*(w-s)/hz/secs
      if (pulse != "") printf "  sound server %5.2f%%", 100*srv/hz/secs
      n = split(lines, parts, " ")
      printf "\n    threads (ticks of 1/%d s over %.1f s):", hz, secs
      for (i = 1; i <= n; i++) printf " %s", parts[i]
      n = split(wakelines, parts, " ")
      printf "\n    wake-ups a second:"
      for (i = 1; i <= n; i++) { split(parts[i], kv, "="); printf " %s=%.0f", kv[1], kv[2] / secs }
      printf "\n"
    }'
}

for scene in $SCENES; do
  for folder in "${FOLDERS[@]}"; do
    label="$scene  $folder"
    if [ "$scene" = headless-title ]; then
      start_game "$folder" headless
      deadline=$((SECONDS + STEP_SECONDS))
      until grep -q F "$WORK/marks" 2>/dev/null; do
        kill -0 "$GAME" 2>/dev/null || { echo "the game ended before its first frame"; tail "$WORK/game.log"; exit 1; }
        [ $SECONDS -lt $deadline ] || { echo "no first frame within ${STEP_SECONDS}s"; exit 1; }
        sleep 0.1
      done
      # What is loaded after the first frame (the synthesiser, later screens) is not the title's.
      sleep 5
    else
      start_game "$folder" sdl
      await_still is_title title
      if [ "$scene" != title ]; then
        xdotool mousemove $(at 320 377) click 1
        await_still is_menu menu
        if [ "$scene" = level ]; then
          xdotool mousemove $(at $((DX + 320)) $((DY + 134))) click 1
          await_still is_level level
        fi
      fi
      # The pointer rests off the buttons; the screen's fades and music start end first.
      xdotool mousemove $((W - 1)) $((H - 1))
      sleep 4
    fi
    measure "$label"
    [ -n "${IDLE_KEEP:-}" ] && [ "$scene" != headless-title ] && shot && cp "$WORK/shot.png" "$WORK/$scene-$(basename "$(dirname "$folder")").png"
    kill -TERM "$GAME" 2>/dev/null || true
    wait "$GAME" 2>/dev/null || true
    GAME=""
  done
done
