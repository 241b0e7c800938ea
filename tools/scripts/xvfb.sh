# Starts a virtual X server of our own for the scripts that need a display (sourced, not run).
#
# STEP_SECONDS and EXIT_SECONDS: how long one step of a check may wait for what it looks for (a
# window, a screen, an answer, a mark) and for a program told to quit to end. Every wait is bounded
# by the wall clock and ends as soon as what it waits for shows, so a generous bound costs a check
# that goes right nothing; only a check that fails waits it out. The checks run on busy CI machines:
# with 40 busy processes on the test's two cores a step of a few seconds took minutes. A caller
# may lower them (PELMO_STEP_SECONDS, PELMO_EXIT_SECONDS) to see a failure sooner.
STEP_SECONDS=${PELMO_STEP_SECONDS:-600}
EXIT_SECONDS=${PELMO_EXIT_SECONDS:-300}
#
# start_own_xvfb FIRST LAST SCREEN: tries free display numbers from FIRST to LAST and sets XVFB_PID
# and XVFB_DISPLAY. Another server may take a number between the look at its lock file and the
# start, so a server that dies at once only moves the search on. Xvfb writes the display number to
# -displayfd once it accepts connections: only our own server writes there, so the caller never
# lands on another program's display. Answers 1 when no display starts (six tries, or one server
# alive but silent for STEP_SECONDS). The server's output goes to xvfb.log in XVFB_WORK (default:
# the current folder).
start_own_xvfb() {
  local first=$1 last=$2 screen=$3 n tries=0 waited
  local work=${XVFB_WORK:-.}
  XVFB_PID=""
  XVFB_DISPLAY=""
  for n in $(seq "$first" "$last"); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    tries=$((tries + 1))
    [ $tries -gt 6 ] && return 1
    : >"$work/xvfb.ready"
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -br -noreset -displayfd 3 3>"$work/xvfb.ready" >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    waited=$((SECONDS + STEP_SECONDS))
    while [ $SECONDS -lt $waited ]; do
      if [ -s "$work/xvfb.ready" ]; then
        XVFB_DISPLAY=":$n"
        rm -f "$work/xvfb.ready"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      stop_own_xvfb
      return 1
    fi
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  return 1
}

# stop_own_xvfb: ends the server start_own_xvfb started, if any. Never fails, so it is safe in an
# exit trap under set -e.
stop_own_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
  rm -f "${XVFB_WORK:-.}/xvfb.ready" || true
  return 0
}

# grab WINDOW FILE: a shot of an X window ("root": the whole screen) into the PNG file FILE. The
# checks take hundreds of shots while the program under test runs beside them: zlib's fastest level
# makes one in about a quarter of the processor time of ImageMagick's default, and PNG keeps every
# pixel at any level.
grab() { import -window "$1" -quality 11 "$2"; }

# skip_without_tools TOOL...: a check run without one of the programs it drives is skipped (exit
# 77, CTest's skip code), not failed.
skip_without_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool not found (tools/scripts/ensure-deps.sh installs it)"
      exit 77
    fi
  done
}

# kill_and_reap PID: ends a program the check started, if it still runs.
kill_and_reap() {
  if [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
  return 0
}

# await_clean_exit PID [SECONDS]: waits for a program told to quit and puts its exit status in
# EXIT_STATUS, 124 when it still runs after SECONDS of the wall clock (default EXIT_SECONDS; the
# caller ends it). Not in a command substitution: only this shell may wait for its own child. A
# clean end is how a check knows the program shut down without sanitizer reports.
await_clean_exit() {
  local deadline=$((SECONDS + ${2:-$EXIT_SECONDS}))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    EXIT_STATUS=124
    return 0
  fi
  wait "$1"
  EXIT_STATUS=$?
}

# start_program_check FIRST LAST SCREEN: for a check that drives a test program (its process in
# PROGRAM_PID, its output in program.log) on a display of its own (start_own_xvfb's arguments).
# The program and the server end with the script; fail MESSAGE says what failed with the ends of
# both logs and exits 1; DISPLAY is the new server's, or the check is skipped (exit 77) when none
# starts; LSAN_OPTIONS takes PELMO_LSAN_SUPPRESSIONS unless it is set already.
start_program_check() {
  PROGRAM_PID=""
  trap 'kill_and_reap "$PROGRAM_PID"; stop_own_xvfb' EXIT
  trap 'exit 1' INT TERM HUP
  fail() {
    echo "FAIL: $*"
    tail -n 40 program.log xvfb.log 2>/dev/null
    exit 1
  }
  start_own_xvfb "$1" "$2" "$3" || { echo "SKIP: no virtual display started"; exit 77; }
  export DISPLAY="$XVFB_DISPLAY"
  if [ -n "${PELMO_LSAN_SUPPRESSIONS:-}" ] && [ -z "${LSAN_OPTIONS:-}" ]; then
    export LSAN_OPTIONS="suppressions=$PELMO_LSAN_SUPPRESSIONS"
  fi
}

# fit_frame: where an FW x FH frame is drawn in a WW x WH window: scaled by the smaller of the two
# ratios, centred, bars on the other axis. Sets VW x VH (the drawn size) at OX,OY.
fit_frame() {
  if [ $((WW * FH)) -le $((WH * FW)) ]; then
    VW=$WW
    VH=$((FH * WW / FW))
  else
    VH=$WH
    VW=$((FW * WH / FH))
  fi
  OX=$(((WW - VW) / 2))
  OY=$(((WH - VH) / 2))
}

# frame_to_window X Y: the window pixel (SX, SY) that shows the middle of frame pixel X,Y, after
# fit_frame.
frame_to_window() {
  SX=$((OX + (2 * $1 + 1) * VW / (2 * FW)))
  SY=$((OY + (2 * $2 + 1) * VH / (2 * FH)))
}

# settle CHECK NAME X0 Y0 X1 Y1: waits (STEP_TIMEOUT seconds) until WINDOW shows what CHECK looks for
# in shot.png and the frame's rectangle X0,Y0-X1,Y1 (the button to click next) is the same in two
# shots in a row: a screen that fades in takes no clicks until it is done. The shot is kept as
# shots/NAME.png. GAME_PID must live and `fail` must be defined. A caller whose window moves
# defines settle_each_round to place it again before each shot.
settle() {
  local check=$1 name=$2 left top crop
  local deadline=$((SECONDS + STEP_TIMEOUT))
  rm -f settle-last.png
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $name"
    if declare -F settle_each_round >/dev/null; then settle_each_round; fi
    frame_to_window "$3" "$4"
    left=$SX
    top=$SY
    frame_to_window "$5" "$6"
    crop="$((SX - left))x$((SY - top))+$left+$top"
    if grab "$WINDOW" shot.png 2>/dev/null && "$check"; then
      convert shot.png -crop "$crop" +repage settle-now.png
      if [ -f settle-last.png ] && [ "$(compare -metric AE settle-now.png settle-last.png null: 2>&1)" = 0 ]; then
        cp shot.png "shots/$name.png"
        echo "seen: $name"
        return 0
      fi
      mv settle-now.png settle-last.png
    else
      rm -f settle-last.png
    fi
    sleep 0.2
  done
  cp shot.png "shots/$name-timeout.png" 2>/dev/null
  fail "$name did not show (and hold still) within ${STEP_TIMEOUT}s"
}
