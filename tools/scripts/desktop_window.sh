# The game's window as a window manager places it, for the scripted players on a virtual X server
# (sourced after xvfb.sh and game_window.sh, not run). The caller sets WINDOW, FW x FH (the frame's
# size), GAME_PID and STEP_TIMEOUT; start_wm sets WM_PID.

WM_PID=""
# end_desktop: ends the game, the window manager and the virtual display the script started.
end_desktop() {
  kill_and_reap "$GAME_PID"
  kill_and_reap "$WM_PID"
  stop_own_xvfb
}

# need_tools TOOL...: a missing window manager or X tool fails the check, not skips it: the test
# command installs them.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool not found (tools/scripts/ensure-deps.sh installs it)"
  done
}

# place: the window's geometry as the X server has it (X, Y, WIDTH, HEIGHT) and where the frame is
# drawn in it (fit_frame). The place on the screen is xwininfo's: xdotool counts the offset of a
# window manager's frame twice.
place() {
  local info
  info=$(xwininfo -id "$WINDOW" 2>/dev/null)
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  WW=${WIDTH:-0}
  WH=${HEIGHT:-0}
  [ "$WW" -gt 0 ] && [ "$WH" -gt 0 ] && fit_frame
}
# await_geometry GEOMETRY WHY: waits until the game's window is GEOMETRY (WxH+X+Y) on the screen.
await_geometry() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while :; do
    place
    [ "${WIDTH:-0}x${HEIGHT:-0}+${X:-?}+${Y:-?}" = "$1" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting: $2"
    [ $SECONDS -lt $deadline ] || fail "$2: the window is ${WIDTH:-?}x${HEIGHT:-?}+${X:-?}+${Y:-?}, not $1"
    sleep 0.1
  done
}

# orange_at X Y: whether frame pixel X,Y shows the buttons' orange in the last shot, after place.
orange_at() { frame_to_window "$1" "$2"; orange "$SX" "$SY"; }

# One press and release where frame pixel X,Y shows, with no move in between that could be taken
# for the click.
click_frame() {
  place
  frame_to_window "$1" "$2"
  xdotool mousemove "$((X + SX))" "$((Y + SY))" click 1
  echo "clicked $3 at screen $((X + SX)),$((Y + SY))"
}

# start_wm: openbox with its settings and caches in ./wm, once it manages the screen (it names its
# check window on the root window).
start_wm() {
  rm -rf wm
  mkdir -p wm
  XDG_CONFIG_HOME=$PWD/wm XDG_CACHE_HOME=$PWD/wm openbox --sm-disable >wm.log 2>&1 &
  WM_PID=$!
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$WM_PID" 2>/dev/null || { cat wm.log; fail "openbox ended at start"; }
    [ $SECONDS -lt $deadline ] || fail "openbox did not start within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
