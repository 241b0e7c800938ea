#!/usr/bin/env bash
# The SDL pointer source on a virtual X server: the mouse moved by another program (xdotool) over
# the window, at its corners, and away from it, as the source reports it (PointerCheck.cpp).
# Usage: pointer_check.sh <pointer_check program>. Run in a scratch working folder (CTest's).
# Exits 0 on success, 77 (skipped) when Xvfb or xdotool is missing or no display starts, 1 on a
# failed check.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"

PROGRAM=${1:?usage: pointer_check.sh <program>}
skip_without_tools Xvfb xdotool

start_program_check 201 240 640x480x24

coproc CHECK {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 exec "$PROGRAM" 2>program.log
}
PROGRAM_PID=$CHECK_PID
TO_PROGRAM=${CHECK[1]}
FROM_PROGRAM=${CHECK[0]}

read -r -t "$STEP_SECONDS" -u "$FROM_PROGRAM" line || fail "the program did not start"
[ "$line" = ready ] || fail "expected 'ready', got '$line'"
WINDOW=$(xdotool search --sync --onlyvisible --name "pointer check" | head -n 1)
[ -n "$WINDOW" ] || fail "no window named 'pointer check'"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
WX=$X
WY=$Y
echo "window at $X,$Y"

# expect <where the mouse goes: window x y | screen x y> <answer>
expect() {
  if [ "$1" = window ]; then
    xdotool mousemove --window "$WINDOW" "$2" "$3"
  else
    xdotool mousemove "$2" "$3"
  fi
  echo check >&"$TO_PROGRAM"
  read -r -t "$STEP_SECONDS" -u "$FROM_PROGRAM" line || fail "no answer for $*"
  [ "$line" = "$4" ] || fail "mouse at $1 $2,$3: expected '$4', got '$line'"
  echo "mouse at $1 $2,$3: $line"
}

expect window 100 60 "over self 100 60 320 240"
expect window 0 0 "over self 0 0 320 240"
expect window 319 239 "over self 319 239 320 240"
# Beyond the window's right and bottom edges the mouse is over no window of the program.
if [ $((X + 330)) -lt 640 ]; then
  expect screen $((X + 330)) $((Y + 100)) "over none 0 0 0 0"
fi
expect screen $((X + 100)) $((Y + 250)) "over none 0 0 0 0"
expect window 200 120 "over self 200 120 320 240"

# The source moves the mouse inside the window it is over, and leaves it alone elsewhere.
echo "warp 40 30" >&"$TO_PROGRAM"
read -r -t "$STEP_SECONDS" -u "$FROM_PROGRAM" line || fail "no answer for the warp"
[ "$line" = warped ] || fail "warp over the window: expected 'warped', got '$line'"
eval "$(xdotool getmouselocation --shell)"
[ "$X" -eq $((WX + 40)) ] && [ "$Y" -eq $((WY + 30)) ] ||
  fail "after the warp the mouse is at $X,$Y, not $((WX + 40)),$((WY + 30))"
echo "warp to 40,30: the mouse is at $X,$Y"
expect screen $((WX + 100)) $((WY + 250)) "over none 0 0 0 0"
echo "warp 40 30" >&"$TO_PROGRAM"
read -r -t "$STEP_SECONDS" -u "$FROM_PROGRAM" line || fail "no answer for the warp"
[ "$line" = "not warped" ] || fail "warp away from the window: expected 'not warped', got '$line'"

echo quit >&"$TO_PROGRAM"
await_clean_exit "$PROGRAM_PID"
status=$EXIT_STATUS
[ "$status" -eq 124 ] && fail "the program did not stop after 'quit'"
PROGRAM_PID=""
[ $status -eq 0 ] || fail "the program exited with status $status"
echo "PASS: the window under the mouse and its client position, as SDL tells them"
