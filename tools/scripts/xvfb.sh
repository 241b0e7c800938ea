# Starts a virtual X server of our own for the scripts that need a display (sourced, not run).
#
# start_own_xvfb FIRST LAST SCREEN: tries free display numbers from FIRST to LAST and sets XVFB_PID
# and XVFB_DISPLAY. Another server may take a number between the look at its lock file and the
# start, so a server that dies at once only moves the search on. Xvfb writes the display number to
# -displayfd once it accepts connections: only our own server writes there, so the caller never
# lands on another program's display. Answers 1 when no display starts (six tries, or one server
# alive but silent for 10 s). The server's output goes to xvfb.log in XVFB_WORK (default: the
# current folder).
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
    for waited in $(seq 100); do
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

# await_clean_exit PID SECONDS: waits for a program told to quit and puts its exit status in
# EXIT_STATUS, 124 when it still runs after the time given (the caller ends it). Not in a command
# substitution: only this shell may wait for its own child. A clean end is how a check knows the
# program shut down without sanitizer reports.
await_clean_exit() {
  local tenths=$(($2 * 10)) _
  for _ in $(seq "$tenths"); do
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
