#!/usr/bin/env bash
# How fast the game answers the window manager's close (Alt+F4), full screen under openbox on a
# 1920x1080 virtual X server, the game on two cores beside four busy programs and two disk writers
# (dd oflag=direct conv=fsync) on the same cores. Per round: from the key to the window unmapped,
# to the window destroyed (the X server's own notices, tools/scripts/window_gone.py) and to the
# process's end, with the game's way-out marks (PELMO_TRACE_MARKS) in logs/. Several run folders
# (two builds to compare) take turns round by round, so that a change in the machine's other load
# falls on each alike; each is named in the results by its folder's name.
# Usage: close_timing.sh <run folder>[:<run folder>...] [rounds per place] [places]
#   places: any of title level catalogue (default all three)
#   PELMO_CLOSE_CORES: the game's two cores (default 2,3); PELMO_CLOSE_TOOLS_CORES: where the
#   watcher and xdotool run (default 4,5); PELMO_CLOSE_DISPLAY (default 81); PELMO_CLOSE_LOAD=0
#   for a quiet machine.
# Run in a scratch working folder. Exits 0 when every round ran, 77 when a tool is missing.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"

IFS=: read -r -a RUN_FOLDERS <<<"${1:?usage: close_timing.sh <run folder>[:<run folder>...] [rounds] [places]}"
ROUNDS=${2:-5}
PLACES=${3:-title level catalogue}
CORES=${PELMO_CLOSE_CORES:-2,3}
TOOLS=${PELMO_CLOSE_TOOLS_CORES:-4,5}
LOAD=${PELMO_CLOSE_LOAD:-1}
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-120}
WATCHER="$(cd "$(dirname "$0")" && pwd)/window_gone.py"
WM_PID="" LOAD_PIDS=() GAME_PID=""

skip_without_tools Xvfb xdotool import python3 openbox bc taskset xdpyinfo

end_all() {
  kill_and_reap "$GAME_PID"
  local p
  for p in "${LOAD_PIDS[@]}"; do pkill -P "$p" 2>/dev/null; kill_and_reap "$p"; done
  rm -f disk-writer-*.bin
  kill_and_reap "$WM_PID"
  stop_own_xvfb
}
trap end_all EXIT

D=${PELMO_CLOSE_DISPLAY:-81}
start_own_xvfb "$D" "$D" 1920x1080x24 || { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"
openbox >openbox.log 2>&1 &
WM_PID=$!
rm -rf game logs shots closes.txt
mkdir -p logs shots

if [ "$LOAD" = 1 ]; then
  for i in 1 2 3 4; do taskset -c "$CORES" sh -c 'while :; do :; done' & LOAD_PIDS+=($!); done
  for i in 1 2; do
    taskset -c "$CORES" sh -c "while :; do dd if=/dev/zero of=disk-writer-$i.bin bs=1M count=256 oflag=direct conv=fsync 2>/dev/null; done" &
    LOAD_PIDS+=($!)
  done
fi

# The 640 x 480 frame scaled to the 1080 lines of the screen, centred: a frame point's screen pixel.
at() { echo $((240 + $1 * 9 / 4)) $(($2 * 9 / 4)); }
press() {
  # shellcheck disable=SC2046
  taskset -c "$TOOLS" xdotool mousemove --window "$WINDOW" $(at "$1" "$2")
  sleep 0.3
  taskset -c "$TOOLS" xdotool click 1
}
now() { date +%s.%N; }
since() { [ "$1" = - ] && echo - || printf '%.3f' "$(echo "$1 - $2" | bc)"; }

for place in $PLACES; do
  for round in $(seq "$ROUNDS"); do
    for RUN_FOLDER in "${RUN_FOLDERS[@]}"; do
      NAME=$place-$round-$(basename "$RUN_FOLDER")
      rm -rf game; cp -r "$RUN_FOLDER" game
      printf 'displayWidth=640\ndisplayHeight=480\nfullscreen=1\n' >game/user.cfg
      : >game.log
      (cd game && PELMO_TRACE_MARKS=1 SDL_AUDIODRIVER=dummy exec taskset -c "$CORES" ./Pelmo) >>game.log 2>&1 &
      GAME_PID=$!
      find_game_window
      # Past the fade-in of the title; on the loaded cores each step is given a few seconds.
      sleep 4
      case $place in
        level) press 320 377; sleep 4; press 320 157; sleep 5; press 510 328; sleep 2 ;;
        catalogue) press 320 377; sleep 4; press 320 341; wait_mark session-pass 1; sleep 3 ;;
      esac
      taskset -c "$TOOLS" import -window root "shots/$NAME.png" 2>/dev/null
      taskset -c "$TOOLS" xdotool windowactivate "$WINDOW" 2>/dev/null
      sleep 0.5
      rm -f watch.out
      taskset -c "$TOOLS" python3 "$WATCHER" "$WINDOW" "$GAME_PID" 60 >watch.out &
      WATCH=$!
      until grep -q ready watch.out 2>/dev/null; do sleep 0.02; done
      start=$(now)
      taskset -c "$TOOLS" xdotool key alt+F4
      echo "pelmo-mark $start input-close" >>game.log
      wait "$WATCH"
      await_clean_exit "$GAME_PID" 60
      GAME_PID=""
      read -r _ unmapped < <(grep ^unmapped watch.out)
      read -r _ destroyed < <(grep ^destroyed watch.out)
      read -r _ ended < <(grep ^ended watch.out)
      screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
      echo "$NAME: unmapped $(since "$unmapped" "$start") s, destroyed $(since "$destroyed" "$start") s," \
        "process ended $(since "$ended" "$start") s, exit $EXIT_STATUS, screen $screen" | tee -a closes.txt
      cp game.log "logs/$NAME.log"
      awk -v s="$start" '$1 == "pelmo-mark" && $2 >= s && $3 != "drawn" && $3 != "presented" && $3 != "session-pass" {
        printf "%s %.0f", $3, ($2 - s) * 1000; n++; printf (n % 8 ? "; " : "\n") } END { print "" }' game.log |
        tee "logs/$NAME-stages.txt"
    done
  done
done
# Per place and run folder, median and worst: from the key to the window destroyed and to the
# process's end, and the game's own part, from the close's arrival (its first mark) to the window
# unmapped and destroyed.
python3 - closes.txt logs <<'PY' | tee -a closes.txt
import re, sys, statistics
rows = {}
for line in open(sys.argv[1]):
    m = re.match(r"(\w+)-(\d+)-(\S+): unmapped (\S+) s, destroyed (\S+) s, process ended (\S+) s", line)
    if not m:
        continue
    place, n, build, unmapped, destroyed, ended = m.groups()
    marks = {}
    for l in open(f"{sys.argv[2]}/{place}-{n}-{build}.log"):
        f = l.split()
        if len(f) >= 3 and f[0] == "pelmo-mark":
            marks.setdefault(f[2], float(f[1]))
    asked = marks.get("close-asked", marks["input-close"]) - marks["input-close"]
    num = lambda v: float(v) if v != "-" else float("nan")
    rows.setdefault(f"{place} ({build})", []).append((num(destroyed), num(ended), asked, num(unmapped) - asked, num(destroyed) - asked))
def stat(values):
    v = sorted(values)
    return f"median {statistics.median(v) * 1000:.0f} worst {v[-1] * 1000:.0f} ms"
for place, r in rows.items():
    cols = list(zip(*r))
    print(f"{place}: key to window destroyed {stat(cols[0])}, to process ended {stat(cols[1])}; "
          f"key to the close in the game {stat(cols[2])}; close in the game to window unmapped {stat(cols[3])}, "
          f"destroyed {stat(cols[4])}")
PY
exit 0
