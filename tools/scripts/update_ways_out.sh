#!/usr/bin/env bash
# How fast the game answers a way out at one stage of a catalogue update, full screen in the real
# game on a virtual X server with openbox, the game on two cores beside two busy programs and a disk
# writer (dd oflag=direct) on the same cores. The bundle comes from a loopback server of this
# script's own that can stall after its headers or throttle the body. Per round: the input's time,
# the window's disappearance and the process's end (a close or a stop signal), or the catalogue's
# last frame (Escape, the return button), with the game's marks in logs/.
# Usage: update_ways_out.sh <run folder> <updatebundle> <test update data> <way> <stage> [rounds] [MB]
#   way: signal | close | escape | button
#   stage: fetching (the server stalls after its headers) | throttled (the body at 256 KiB/s) |
#          staging (the body sent whole, the way out 0.3 s after) | installing (at the swap's first
#          step) | updated (a second after the library started again)
# The threads' states and kernel waits from a close or a stop signal to the process's end go to
# logs/<round>-threads.txt (exit_threads.py).
#   PELMO_WAYS_CORES: the game's two cores (default 2,3); PELMO_WAYS_DISPLAY (default 81).
# Run in a scratch working folder. Exits 0 when every round ran, 77 when a tool is missing.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"
. "$(dirname "$0")/update_template.sh"

RUN_FOLDER=${1:?usage: update_ways_out.sh <run folder> <updatebundle> <data> <way> <stage> [rounds] [MB]}
UPDATEBUNDLE=${2:?}
TEST_DATA=${3:?}
WAY=${4:?}
STAGE=${5:?}
ROUNDS=${6:-1}
MB=${7:-32}
CORES=${PELMO_WAYS_CORES:-2,3}
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-120}
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
WORK=$(pwd)
SERVER_PID="" WM_PID="" B1="" B2="" DD="" GAME_PID=""

skip_without_tools Xvfb xdotool import convert python3 openbox bc taskset xwininfo

end_all() {
  kill_and_reap "$GAME_PID"
  kill_and_reap "$B1"
  kill_and_reap "$B2"
  [ -n "$DD" ] && { pkill -P "$DD"; kill_and_reap "$DD"; }
  rm -f disk-writer.bin
  kill_and_reap "$SERVER_PID"
  kill_and_reap "$WM_PID"
  stop_own_xvfb
}
trap end_all EXIT

D=${PELMO_WAYS_DISPLAY:-81}
start_own_xvfb "$D" "$D" 1024x768x24 || { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"
openbox >openbox.log 2>&1 &
WM_PID=$!
rm -rf shots www game template logs
mkdir -p shots www/updates logs shared
window_layout 1024 768

make_update_template

case $STAGE in fetching) SERVE=stall ;; throttled) SERVE=throttle ;; *) SERVE=whole ;; esac
# The bundle's body as the stage asks; everything else served whole. "sent" is written once the
# whole body is out.
cat >server.py <<'EOF'
import http.server, os, sys, time
mode, root = sys.argv[2], sys.argv[3]
class H(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k): super().__init__(*a, directory=root, **k)
    def log_message(self, *a): pass
    def do_GET(self):
        if not self.path.endswith(".red"): return super().do_GET()
        data = open(os.path.join(root, self.path.lstrip("/")), "rb").read()
        self.send_response(200); self.send_header("Content-Length", str(len(data))); self.end_headers()
        self.wfile.flush()
        open("headers-sent", "w").close()
        if mode == "stall": time.sleep(3600); return
        step = 32768 if mode == "throttle" else len(data)
        for i in range(0, len(data), step):
            self.wfile.write(data[i:i + step])
            if mode == "throttle": time.sleep(0.125)
        open("sent", "w").close()
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), H).serve_forever()
EOF
python3 server.py "$PORT" "$SERVE" www >server.log 2>&1 &
SERVER_PID=$!

taskset -c "$CORES" sh -c 'while :; do :; done' & B1=$!
taskset -c "$CORES" sh -c 'while :; do :; done' & B2=$!
taskset -c "$CORES" sh -c 'while :; do dd if=/dev/zero of=disk-writer.bin bs=1M count=256 oflag=direct conv=fsync 2>/dev/null; done' &
DD=$!

now() { date +%s.%N; }
for round in $(seq "$ROUNDS"); do
  NAME=$WAY-$STAGE-$round
  rm -rf game shared headers-sent sent; mkdir -p shared; cp -r template game
  printf 'displayWidth=1024\ndisplayHeight=768\nfullscreen=1\n' >game/user.cfg
  : >game.log
  (cd game && PELMO_TRACE_MARKS=1 SDL_AUDIODRIVER=dummy exec taskset -c "$CORES" ./Pelmo) >>game.log 2>&1 &
  GAME_PID=$!
  find_game_window
  # Which thread holds the process's end, followed from the input on.
  rm -f input-at
  [ "$WAY" = signal ] || [ "$WAY" = close ] &&
    python3 "$(dirname "$0")/exit_threads.py" "$GAME_PID" input-at >"logs/$NAME-threads.txt" 2>&1 &
  wait_for is_title "$NAME-title"
  click 320 377
  wait_for is_menu "$NAME-menu"
  click $((DX + 320)) $((DY + 341))
  wait_for is_catalogue "$NAME-catalogue"
  click 364 738
  deadline=$((SECONDS + STEP_TIMEOUT))
  case $STAGE in
    fetching | throttled) until [ -e headers-sent ]; do sleep 0.05; [ $SECONDS -lt $deadline ] || fail "no fetch"; done; sleep 1.5 ;;
    staging) until [ -e sent ]; do sleep 0.02; [ $SECONDS -lt $deadline ] || fail "no fetch"; done; sleep 0.3 ;;
    installing) wait_mark swap-step 1 ;;
    updated) wait_mark library-bound 2; sleep 1 ;;
  esac
  case $WAY in
    signal) start=$(now); kill -TERM "$GAME_PID" ;;
    close) xdotool windowactivate "$WINDOW"; start=$(now); xdotool key alt+F4 ;;
    escape) xdotool windowactivate --sync "$WINDOW"; start=$(now); xdotool key Escape ;;
    button) xdotool mousemove --window "$WINDOW" 866 738; sleep 0.2; start=$(now); xdotool click 1 ;;
  esac
  echo "pelmo-mark $start input-$WAY" >>game.log
  echo "$start" >input-at
  if [ "$WAY" = signal ] || [ "$WAY" = close ]; then
    gone="" unseen=""
    while kill -0 "$GAME_PID" 2>/dev/null; do
      if [ -z "$gone" ]; then
        info=$(xwininfo -id "$WINDOW" 2>/dev/null)
        [ -z "$unseen" ] && ! grep -q IsViewable <<<"$info" && unseen=$(echo "$(now) - $start" | bc)
        [ -z "$info" ] && gone=$(echo "$(now) - $start" | bc)
      fi
      sleep 0.01
    done
    ended=$(echo "$(now) - $start" | bc)
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    echo "$NAME: window unmapped after ${unseen:-$ended} s, destroyed after ${gone:-$ended} s, process ended after $ended s" | tee -a ways.txt
  else
    sleep 1.5
    last=$(awk -v s="$start" '$1 == "pelmo-mark" && $3 == "session-pass" && $2 >= s { l = $2 } END { print l }' game.log)
    first_after=$(awk -v s="$start" '$1 == "pelmo-mark" && $3 == "session-pass" && $2 >= s { print $2; exit }' game.log)
    echo "$NAME: catalogue's last pass $(echo "${last:-$start} - $start" | bc) s after the input (first pass after it $(echo "${first_after:-$start} - $start" | bc) s)" | tee -a ways.txt
    kill -TERM "$GAME_PID"; await_clean_exit "$GAME_PID" 60; GAME_PID=""
  fi
  cp game.log "logs/$NAME.log"
  # The way out's stages after the input, in milliseconds.
  awk -v s="$start" '$1 == "pelmo-mark" && $2 >= s && $3 != "drawn" && $3 != "presented" {
    printf "%s %.0f", $3, ($2 - s) * 1000; n++; printf (n % 8 ? "; " : "\n") } END { print "" }' game.log >"logs/$NAME-stages.txt"
  cat "logs/$NAME-stages.txt"
done
exit 0
