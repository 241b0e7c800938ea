#!/usr/bin/env bash
# How the game answers while a catalogue update is checked, fetched, staged and installed, in the
# real game on a virtual X server with openbox: the library padded to a size (32 MB by default,
# what a storefront library with its own renderer weighs), served in a signed bundle by a local
# server, the game on two cores with two busy programs and a disk writer (dd with oflag=direct)
# beside it, or on a quiet machine. One update runs whole; then, at a
# random moment of the same steps, the return button, Escape and the window's close (several rounds
# each), and a stop signal (SIGTERM). Measured: the longest gap between two passes of the catalogue's frame loop (each pass
# presents a frame; "presented" marks where a build has no pass marks), the passes counted while
# the update is made ready, the window manager's ping (_NET_WM_PING) answered throughout, the time
# from each input to its answer, and after each way out that the next start verifies and runs with
# nothing half-made left in Ombrisk/Update/.
# Usage: update_responsiveness.sh <run folder> <updatebundle program> <test update data folder> [MB] [ROUNDS]
#   PELMO_RESP_FIRST_DISPLAY / _LAST_DISPLAY: the display numbers to try (default 361 to 400);
#   PELMO_RESP_CORES: the two cores the game and the busy programs share (default 0,1);
#   PELMO_RESP_LOAD: "busy" (two busy programs and a disk writer beside the game, the default) or
#   "quiet" (nothing beside it);
#   PELMO_RESP_WAYS: the ways out to try (default "button escape close signal");
#   PELMO_RESP_SPAN: the seconds after the check within which each way out comes (default: the
#   whole update's, from the check to the library started again).
# Run in a scratch working folder. Exits 0 when every step ran (the numbers are the result, in
# responsiveness.txt), 77 when a tool is missing or no display starts, 1 on a failed step.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"
. "$(dirname "$0")/update_template.sh"

RUN_FOLDER=${1:?usage: update_responsiveness.sh <run folder> <updatebundle> <test update data> [MB] [ROUNDS]}
UPDATEBUNDLE=${2:?updatebundle program}
TEST_DATA=${3:?test update data folder}
MB=${4:-32}
ROUNDS=${5:-3}
CORES=${PELMO_RESP_CORES:-0,1}
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-120}
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
WORK=$(pwd)
SERVER_PID=""
WM_PID=""
BUSY_PID=""
BUSY2_PID=""
DISK_PID=""
PING_PID=""
LOAD=${PELMO_RESP_LOAD:-busy}

skip_without_tools Xvfb xdotool import convert python3 openbox bc cc taskset

end_all() {
  kill_and_reap "$PING_PID"
  kill_and_reap "$GAME_PID"
  kill_and_reap "$BUSY_PID"
  kill_and_reap "$BUSY2_PID"
  kill_and_reap "$DISK_PID"
  rm -f disk-writer.bin
  kill_and_reap "$SERVER_PID"
  kill_and_reap "$WM_PID"
  stop_own_xvfb
}
trap end_all EXIT

cc -O1 -o wm_ping "$(dirname "$0")/wm_ping.c" -lX11 || { echo "SKIP: the ping helper does not build"; exit 77; }
start_own_xvfb "${PELMO_RESP_FIRST_DISPLAY:-361}" "${PELMO_RESP_LAST_DISPLAY:-400}" 1280x1024x24 ||
  { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"
openbox >openbox.log 2>&1 &
WM_PID=$!
rm -rf shots www shared game template responsiveness.txt logs
mkdir -p shots www/updates shared logs

say() { echo "$*" | tee -a responsiveness.txt; }

window_layout 1024 768
# The frame loop's passes, or the presented frames where the build marks no passes.
pass_mark() { if grep -q "pelmo-mark [0-9.]* session-pass " game.log; then echo session-pass; else echo presented; fi; }
# gaps FROM TO: the number of passes and the longest gap between two (counting from the last pass
# before FROM) within the wall-clock span.
gaps() {
  grep "pelmo-mark [0-9.]* $(pass_mark) " game.log | awk -v from="$1" -v to="$2" '
    { t = $2 } t < from { last = t; next } t > to { if (last) { g = t - last; if (g > max) max = g } exit }
    { n++; if (last) { g = t - last; if (g > max) max = g } last = t }
    END { printf "%d %.3f\n", n, max }'
}

make_update_template
printf 'displayWidth=%s\ndisplayHeight=%s\nfullscreen=0\n' "$WIDTH" "$HEIGHT" >template/user.cfg
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory www >server.log 2>&1 &
SERVER_PID=$!
if [ "$LOAD" = busy ]; then
  taskset -c "$CORES" sh -c 'while :; do :; done' &
  BUSY_PID=$!
  taskset -c "$CORES" sh -c 'while :; do :; done' &
  BUSY2_PID=$!
  # A disk writer that goes past the page cache, on the disk the game stages on.
  sh -c 'while :; do dd if=/dev/zero of=disk-writer.bin bs=1M count=256 oflag=direct conv=fsync 2>/dev/null; done' &
  DISK_PID=$!
  BESIDE="two busy programs and a disk writer (dd oflag=direct)"
else
  BESIDE="nothing"
fi
say "library $(($(stat -c %s template/Ombrisk/Ombrisk.dll) >> 20)) MB, bundle $(($(stat -c %s www/updates/Update.red) >> 20)) MB, game on cores $CORES with $BESIDE beside it"

fresh_game() { rm -rf game shared; mkdir -p shared; cp -r template game; }

start_game() {
  # Each run's marks are kept beside the results.
  [ -s game.log ] && [ -n "${LOGNAME_OF_RUN:-}" ] && cp game.log "logs/$LOGNAME_OF_RUN.log"
  LOGNAME_OF_RUN=$NAME
  # The display size is not among the settings the game writes back; each start is asked for it.
  grep -v '^display\(Width\|Height\)=' game/user.cfg >game/user.cfg.next 2>/dev/null
  printf 'displayWidth=%s\ndisplayHeight=%s\n' "$WIDTH" "$HEIGHT" >>game/user.cfg.next
  mv game/user.cfg.next game/user.cfg
  : >game.log
  (cd game && PELMO_TRACE_MARKS=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    exec taskset -c "$CORES" ./Pelmo) >>game.log 2>&1 &
  GAME_PID=$!
  find_game_window
  wait_for is_title "$NAME-title"
  click 320 377
  wait_for is_menu "$NAME-menu"
  ./wm_ping "$WINDOW" 200 100000 >"ping-$NAME.txt" 2>/dev/null &
  PING_PID=$!
}

stop_ping() {
  kill_and_reap "$PING_PID"
  PING_PID=""
  awk 'NF == 2 { n++; if ($2 < 0) u++; else if ($2 > m) m = $2 } END { printf "%d pings, longest answer %.0f ms, %d unanswered\n", n, m, u }' "ping-$NAME.txt"
}

open_catalogue_and_check() {
  click $((DX + 320)) $((DY + 341))
  wait_for is_catalogue "$NAME-catalogue"
  xdotool mousemove --window "$WINDOW" 364 738
  sleep 0.3
  CHECK_AT=$(date +%s.%N)
  xdotool click 1
}

# After a way out: the next start runs, its catalogue shows, and what Update/ holds is whole.
next_start_runs() {
  local leftovers
  leftovers=$(find game/Ombrisk/Update game/Ombrisk -maxdepth 1 -type f \( -name '*.tmp*' -o -name '*.new' -o -name '*.red' -o -name '*.part' \) 2>/dev/null | wc -l)
  NAME=$NAME-next
  start_game
  click $((DX + 320)) $((DY + 341))
  wait_for is_catalogue "$NAME-catalogue"
  local misuse
  misuse=$(grep -c "Must call OM_EnterMenuSession" game.log || true)
  xdotool windowactivate --sync "$WINDOW"
  xdotool key Escape
  wait_for is_menu "$NAME-menu"
  stop_ping >/dev/null
  xdotool key alt+F4
  await_clean_exit "$GAME_PID" 60
  GAME_PID=""
  NEXT="next start: catalogue shown, $leftovers half-made files before it, $misuse usage errors"
}

# The whole update, undisturbed.
fresh_game
NAME=whole
start_game
open_catalogue_and_check
wait_mark library-bound 2
bound=$(grep "pelmo-mark [0-9.]* library-bound 2" game.log | tail -n 1 | awk '{print $2}')
SPAN=$(echo "$bound - $CHECK_AT" | bc)
read -r passes longest < <(gaps "$CHECK_AT" "$bound")
wait_for is_catalogue "$NAME-after-the-update"
# The install's own wait: the gap between the passes around the library's second start.
swap=$(grep "pelmo-mark [0-9.]* \($(pass_mark)\|library-bound\) " game.log |
  awk '$3 == "library-bound" && $4 == 2 { seen = 1; next } !seen { last = $2 } seen { printf "%.3f", $2 - last; exit }')
say "whole update: $SPAN s from the check to the library started again; $passes passes, longest gap $longest s before it; the install's gap (unload, switch, load, session) $swap s; $(stop_ping)"
xdotool key alt+F4
await_clean_exit "$GAME_PID" 60
GAME_PID=""
# Installed once: the next start binds the library once and checks again without a second install.
cp game.log logs/whole.log
NAME=whole-again
start_game
open_catalogue_and_check
sleep 5
binds=$(grep -c "pelmo-mark [0-9.]* library-bound " game.log || true)
stop_ping >/dev/null
xdotool key alt+F4
await_clean_exit "$GAME_PID" 60
GAME_PID=""
say "installed once: the next start bound the library $binds time(s) over a check for updates"

# The ways out at random moments of the same span, or of PELMO_RESP_SPAN seconds: the first update
# of a run may take longer than the later ones (a cold cache), and moments past their install would
# only meet the catalogue started again.
SPAN=${PELMO_RESP_SPAN:-$SPAN}
for how in ${PELMO_RESP_WAYS:-button escape close signal}; do
  for round in $(seq "$ROUNDS"); do
    fresh_game
    NAME=$how-$round
    start_game
    open_catalogue_and_check
    delay=$(python3 -c "import random; print(round(random.uniform(0, $SPAN), 2))")
    sleep "$delay"
    case $how in
      # "Back to ..." stands at the same place on the catalogue's pages and on the update's.
      button) xdotool mousemove --window "$WINDOW" 866 738; sleep 0.2; start=$(date +%s.%N); xdotool click 1 ;;
      escape) xdotool windowactivate --sync "$WINDOW"; start=$(date +%s.%N); xdotool key Escape ;;
      # Taken away first, so the file found afterwards is the one the close wrote.
      close) rm -f game/user.cfg; xdotool windowactivate "$WINDOW"; start=$(date +%s.%N); xdotool key alt+F4 ;;
      # A stop signal, as a session's logout or a service manager sends it.
      signal) rm -f game/user.cfg; start=$(date +%s.%N); kill -TERM "$GAME_PID" ;;
    esac
    if [ "$how" = close ] || [ "$how" = signal ]; then
      await_clean_exit "$GAME_PID" 120
      answer=$(echo "$(date +%s.%N) - $start" | bc)
      GAME_PID=""
      written=no
      grep -q '^fullscreen=0' game/user.cfg && written=yes
      what="game ended (status $EXIT_STATUS, settings written: $written) after $answer s"
    else
      wait_for is_menu "$NAME-menu"
      last=$(grep "pelmo-mark [0-9.]* $(pass_mark) " game.log | tail -n 1 | awk '{print $2}')
      answer=$(echo "$last - $start" | bc)
      what="catalogue's last frame $answer s after the input"
    fi
    read -r passes longest < <(gaps "$CHECK_AT" "$start")
    # Where in the update the way out came: before the library was started again, or after.
    when=$(awk -v at="$start" '$3 == "library-bound" && $4 == 2 { print ($2 < at ? "after the install" : "before the install ended"); found = 1; exit }
      END { if (!found) print "before the install" }' <(grep "pelmo-mark" game.log))
    pinged=$(stop_ping)
    if [ -n "$GAME_PID" ]; then
      xdotool key alt+F4
      await_clean_exit "$GAME_PID" 120
      GAME_PID=""
    fi
    next_start_runs
    say "$how at ${delay}s ($when): $what; before it $passes passes, longest gap $longest s; $pinged; $NEXT"
  done
done
cp game.log "logs/$LOGNAME_OF_RUN.log"
exit 0
