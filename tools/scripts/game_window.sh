# Steps of a scripted player in the game's window on a virtual X server (sourced after xvfb.sh, not
# run). The caller sets GAME_PID (the game it started, its output in game.log) and STEP_TIMEOUT
# (seconds); the shots go to shot.png and shots/. Sourcing arranges that the game and the server
# end with the script.

GAME_PID=""
end_game_and_display() {
  kill_and_reap "$GAME_PID"
  stop_own_xvfb
}
trap end_game_and_display EXIT
trap 'exit 1' INT TERM HUP

# fail MESSAGE: the step that failed and the end of the game's output; exits 1.
fail() {
  echo "FAIL: $*"
  [ -s game.log ] && { echo "--- game.log"; tail -n 40 game.log; }
  exit 1
}

# find_game_window: waits for the game's window and sets WINDOW. Every wait is bounded by the wall
# clock: on a busy machine one look at the window can take a second, and a bound by count of looks
# would outlast the test's own time limit without a word.
find_game_window() {
  WINDOW=""
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    WINDOW=$(xdotool search --name "Pelmo Glorpers" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.1
  done
  fail "no game window"
}

# pixel, orange and colours read the last shot, shot.png.
. "$(dirname "${BASH_SOURCE[0]}")/screen_checks.sh"

# window_layout WIDTH HEIGHT: the game's window size, its 640 x 480 menu centred in it (DX, DY).
window_layout() {
  WIDTH=$1
  HEIGHT=$2
  DX=$(((WIDTH - 640) / 2))
  DY=$(((HEIGHT - 480) / 2))
}
# What the last shot shows, after window_layout: the title stays at the top-left corner, the menu is
# centred, the catalogue is neither and has many colours.
is_menu() { orange $((DX + 228)) $((DY + 295)) && orange $((DX + 228)) $((DY + 157)); }
is_title() { orange 232 377 && ! is_menu; }
# The catalogue's pages stand on a light background; the plain page the library shows while a
# visit opens is dark, and a click on it is dropped. Judged by the whole shot's mean brightness, so
# wherever the catalogue is drawn in the window.
light_page() { [ "$(convert shot.png -colorspace Gray -format '%[fx:int(100*mean)]' info: 2>/dev/null || echo 0)" -gt 30 ]; }
# The catalogue's opening shows a plain page of one light colour first (beside the black bars of a
# window wider than the frame, with the pointer over it), and drops clicks until its page is drawn:
# a shot whose two commonest colours cover nearly all of it is that plain page, not the catalogue.
# One reading of the shot gives its size and then its histogram, a line of "count: colour" each.
plain_page() {
  convert shot.png -print '%[fx:w*h]\n' -format %c histogram:info:- 2>/dev/null |
    awk 'NR == 1 { n = $1; next }
         { c = $1 + 0; if (c > a) { b = a; a = c } else if (c > b) b = c }
         END { exit !(n > 0 && a + b >= 0.97 * n) }'
}
is_catalogue() { ! orange 232 377 && ! orange $((DX + 228)) $((DY + 295)) && light_page && ! plain_page && [ "$(colours)" -gt 16 ]; }

# click X Y: a left click at the window's point, the pointer given a moment to settle first.
click() {
  xdotool mousemove --window "$WINDOW" "$1" "$2"
  sleep 0.2
  xdotool click 1
}

# marks NAME: how many of the game's marks of that name game.log holds; wait_mark NAME N: until
# there are at least N, within the step's time.
marks() { grep -c "pelmo-mark [0-9.]* $1 " game.log 2>/dev/null || true; }
wait_mark() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(marks "$1")" -ge "$2" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $1"
    sleep 0.1
  done
  fail "no $2 x $1 within ${STEP_TIMEOUT}s"
}

# wait_for CHECK NAME: waits until the window shows what CHECK looks for, then keeps the shot as
# shots/NAME.png.
wait_for() {
  local check=$1 name=$2
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $name"
    if grab "$WINDOW" shot.png 2>/dev/null && "$check"; then
      # Past the fade-in before the picture is kept.
      sleep 0.6
      grab "$WINDOW" "shots/$name.png" 2>/dev/null || cp shot.png "shots/$name.png"
      echo "seen: $name"
      return 0
    fi
    sleep 0.25
  done
  cp shot.png "shots/$name-timeout.png" 2>/dev/null
  fail "$name did not show within ${STEP_TIMEOUT}s"
}

# stop_game: a clean stop by signal; fails unless the game ends with status 0 within EXIT_SECONDS.
stop_game() {
  kill -TERM "$GAME_PID"
  await_clean_exit "$GAME_PID"
  GAME_PID_DONE=$GAME_PID
  GAME_PID=""
  [ "$EXIT_STATUS" -ne 124 ] || fail "the game did not stop after SIGTERM"
  [ "$EXIT_STATUS" -eq 0 ] || fail "the game stopped with status $EXIT_STATUS"
}
