#!/usr/bin/env bash
# Times the catalogue end to end in the real game on a virtual X server, as a player meets it: the
# click on "More Games" to the first catalogue frame presented and to the whole page presented, the
# click on "Browse All Games" to the game list's frame presented, and the click on the way back
# ("Back to ...") to the game's menu presented again, each round from a fresh start of a fresh run
# folder. The game writes timestamped marks on stderr (PELMO_TRACE_MARKS); the phases between them
# are printed per round, and each round ends with a line of its three waits, counted from the
# click reaching the game's queue:
#   round N: whole page P ms, game list L ms, way back B ms
# Usage: catalogue_timing.sh <run folder with Pelmo and its data> [rounds] [WxH]
#   PELMO_TIMING_CPUS: cores the game is pinned to (taskset), e.g. "6,7".
#   PELMO_TIMING_DISPLAYS: the virtual display numbers to try, "FIRST LAST" (default "380 399").
#   PELMO_TIMING_USED=1: rounds after the first start the game again in the same run folder, whose
#   library folder then holds what the earlier visits compiled (a game started again).
# Run in a scratch working folder. Exits 0 on success, 77 (skipped) when a tool or the display is
# missing, 1 on a failed step.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"

RUN_FOLDER=${1:?usage: catalogue_timing.sh <run folder> [rounds] [WxH]}
ROUNDS=${2:-3}
SIZE=${3:-640x480}
WIDTH=${SIZE%x*}
HEIGHT=${SIZE#*x}
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-90}
read -r FIRST_DISPLAY LAST_DISPLAY <<<"${PELMO_TIMING_DISPLAYS:-380 399}"

skip_without_tools Xvfb xdotool import convert taskset
start_own_xvfb "$FIRST_DISPLAY" "$LAST_DISPLAY" 1280x1024x24 || { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"
mkdir -p shots
DX=$(((WIDTH - 640) / 2))
DY=$(((HEIGHT - 480) / 2))

is_menu() { orange $((DX + 228)) $((DY + 295)) && orange $((DX + 228)) $((DY + 157)); }
is_title() { orange 232 377 && ! is_menu; }

now() { date +%s.%N; }

# wait_mark NAME AFTER: waits until the game has written mark NAME after wall time AFTER.
wait_mark() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    awk -v after="$2" -v name="$1" '$1 == "pelmo-mark" && $2 > after && $3 == name { found = 1 } END { exit !found }' game.log && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $1"
    sleep 0.05
  done
  fail "no mark $1"
}

# phases AFTER: the marks from the wall time AFTER on, in milliseconds after it, up to the second
# frame presented after the click reached the game (the catalogue animates, so earlier frames are
# left out).
phases() {
  awk -v after="$1" '$1 == "pelmo-mark" && $2 >= after && n < 2 {
    if ($3 == "dispatch-button-up") up = 1
    if (($3 == "drawn" || $3 == "presented") && !up) next
    printf "  %8.1f ms  %s %s\n", ($2 - after) * 1000, $3, $4
    if ($3 == "presented") n++
  }' game.log
}

# since AFTER NAME: milliseconds from the first button release the game queued after wall time
# AFTER to its first mark NAME once that release was dispatched ("-" when either is missing).
since() {
  awk -v after="$1" -v name="$2" '$1 == "pelmo-mark" && $2 > after {
    if (!up && $3 == "queued-button-up") up = $2
    else if (up && $3 == "dispatch-button-up") dispatched = 1
    else if (dispatched && $3 == name) { printf "%.1f", ($2 - up) * 1000; found = 1; exit }
  } END { if (!found) printf "-" }' game.log
}

# page_whole AFTER: from the click after AFTER to the first frame presented after the session drew
# its page whole (the opening's plain frames before it are not the page).
page_whole() {
  awk -v after="$1" '$1 == "pelmo-mark" && $2 > after {
    if (!up && $3 == "queued-button-up") up = $2
    else if (up && $3 == "session-first-frame") whole = 1
    else if (whole && $3 == "presented") { printf "%.1f", ($2 - up) * 1000; found = 1; exit }
  } END { if (!found) printf "-" }' game.log
}

# settle: the catalogue animates, so frames keep coming; the next click waits a fixed while.
settle() { sleep "${PELMO_TIMING_SETTLE:-1.5}"; }

for round in $(seq "$ROUNDS"); do
  if [ "$round" -eq 1 ] || [ -z "${PELMO_TIMING_USED:-}" ]; then
    rm -rf run
    cp -r "$RUN_FOLDER" run || fail "cannot copy the run folder"
    rm -f run/user.cfg
    printf 'displayWidth=%s\ndisplayHeight=%s\nfullscreen=0\n' "$WIDTH" "$HEIGHT" >run/user.cfg
  fi
  rm -f run/log.txt
  pin=()
  [ -n "${PELMO_TIMING_CPUS:-}" ] && pin=(taskset -c "$PELMO_TIMING_CPUS")
  (cd run && SDL_AUDIODRIVER=dummy PELMO_TRACE_MARKS=1 exec "${pin[@]}" ./Pelmo) >game.log 2>&1 &
  GAME_PID=$!
  find_game_window
  wait_for is_title "round$round-title"
  xdotool mousemove --window "$WINDOW" 320 377 click 1
  wait_for is_menu "round$round-menu"
  # "More Games", the sixth button of a first run's menu; the pointer rests there first, so the
  # click alone is timed.
  xdotool mousemove --window "$WINDOW" $((DX + 320)) $((DY + 341))
  sleep 1
  opened=$(now)
  xdotool click 1
  wait_mark session-first-frame "$opened"
  settle
  echo "round $round: \"More Games\""
  phases "$opened"
  whole=$(page_whole "$opened")
  import -window "$WINDOW" "shots/round$round-front.png" 2>/dev/null
  # "Browse All Games" stands at (148, 738) of the 1024 x 768 design, scaled to the window's width.
  xdotool mousemove --window "$WINDOW" $((148 * WIDTH / 1024)) $((738 * WIDTH / 1024))
  settle
  browsed=$(now)
  xdotool click 1
  wait_mark presented "$browsed"
  settle
  echo "round $round: \"Browse All Games\""
  phases "$browsed"
  listed=$(since "$browsed" presented)
  import -window "$WINDOW" "shots/round$round-list.png" 2>/dev/null
  # "Back to ..." stands at (866, 738) of the design on every full-screen page; the game's menu
  # is back once the game presents its own first frame after the visit.
  xdotool mousemove --window "$WINDOW" $((866 * WIDTH / 1024)) $((738 * WIDTH / 1024))
  settle
  left=$(now)
  xdotool click 1
  wait_mark game-presented "$left"
  echo "round $round: \"Back to ...\""
  awk -v after="$left" '$1 == "pelmo-mark" && $2 >= after && !done && $3 != "session-pass" {
    printf "  %8.1f ms  %s %s\n", ($2 - after) * 1000, $3, $4
    if ($3 == "game-presented") done = 1
  }' game.log
  back=$(since "$left" game-presented)
  wait_for is_menu "round$round-back"
  echo "round $round: whole page $whole ms, game list $listed ms, way back $back ms"
  stop_game
  cp game.log "game-round$round.log"
done
exit 0
