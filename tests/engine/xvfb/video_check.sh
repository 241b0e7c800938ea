#!/usr/bin/env bash
# Checks the engine's picture on a virtual X server: windowed, full-screen, and windowed again.
# Usage: video_check.sh <engine_video_check program>. Run in a scratch working folder (CTest's);
# screenshots and logs stay there for a look after a failure.
#
# The program (VideoCheck.cpp) shows four coloured quadrants and answers each mode command with
# "ready <mode> <width> <height>". With no window manager the window lands wherever SDL puts it,
# so each screenshot is searched for the picture: the root window is black and the pattern has
# no black, so the bounding box of everything not black is the picture.
#
# Exits 0 on success, 77 (skipped) when Xvfb or ImageMagick is missing or no virtual display
# starts, 1 on a failed check.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"

PROGRAM=${1:?usage: video_check.sh <program>}
SKIP=77
# The quadrant colours drawn by the program, and how far a channel may stray from them.
TOP_LEFT="255 0 0"
TOP_RIGHT="0 255 0"
BOTTOM_LEFT="0 0 255"
BOTTOM_RIGHT="255 127 63"
TOLERANCE=24
# Larger than the engine's display, so the windowed picture and the full-screen one can differ.
SCREEN=800x600x24

skip_without_tools Xvfb import identify

XVFB_PID=""
PROGRAM_PID=""
cleanup() {
  kill_and_reap "$PROGRAM_PID"
  stop_own_xvfb
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*"
  for log in program.log xvfb.log; do
    if [ -s "$log" ]; then
      echo "--- $log"
      tail -n 40 "$log"
    fi
  done
  exit 1
}

if ! start_own_xvfb 90 120 "$SCREEN"; then
  echo "SKIP: no virtual X display could be started"
  [ -s xvfb.log ] && tail -n 5 xvfb.log
  exit $SKIP
fi
export DISPLAY="$XVFB_DISPLAY"
echo "Xvfb on $DISPLAY ($SCREEN)"

near() {  # near <actual r g b> <expected r g b>
  local i
  local -a a=($1) e=($2)
  for i in 0 1 2; do
    local d=$((a[i] - e[i]))
    [ ${d#-} -le $TOLERANCE ] || return 1
  done
}

# check_shot <name> <mode> <width> <height>: takes screenshots until one shows the pattern where
# the mode puts it, or gives up after STEP_SECONDS (a starved X server may take long to draw a mode
# change; a wrong picture never turns right, so a failure still fails, only later). Prints why the
# last one failed.
check_shot() {
  local name=$1 mode=$2 w=$3 h=$4 why="" deadline=$((SECONDS + STEP_SECONDS)) first=1
  while [ $SECONDS -lt $deadline ]; do
    [ $first -eq 1 ] || sleep 0.4
    first=0
    if ! grab root "$name.png" 2>>import.log; then
      why="import failed"
      continue
    fi
    local box
    box=$(identify -format '%@' "$name.png" 2>/dev/null)
    if ! [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
      why="no picture found (bounding box '$box')"
      continue
    fi
    local bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
    if [ "$mode" = fullscreen ]; then
      # Full-screen puts the picture at the screen's corner; a window manager may also stretch
      # it over the whole screen.
      if [ "$bx" -ne 0 ] || [ "$by" -ne 0 ]; then
        why="full-screen picture at +$bx+$by, not at the screen's corner"
        continue
      fi
      local sw=${SCREEN%%x*} rest=${SCREEN#*x}
      local sh=${rest%%x*}
      if ! { [ "$bw" -eq "$w" ] && [ "$bh" -eq "$h" ]; } && ! { [ "$bw" -eq "$sw" ] && [ "$bh" -eq "$sh" ]; }; then
        why="full-screen picture is ${bw}x${bh}, neither ${w}x${h} nor ${sw}x${sh}"
        continue
      fi
    elif [ "$bw" -ne "$w" ] || [ "$bh" -ne "$h" ]; then
      why="windowed picture is ${bw}x${bh}+$bx+$by, not ${w}x${h}"
      continue
    fi
    # Each quadrant at its middle and a few pixels in from its outer corner: the pattern fills
    # the window exactly and is neither flipped nor showing its channels swapped.
    local qx0=$((bx + bw / 4)) qx1=$((bx + 3 * bw / 4)) qy0=$((by + bh / 4)) qy1=$((by + 3 * bh / 4))
    local ex0=$((bx + 2)) ex1=$((bx + bw - 3)) ey0=$((by + 2)) ey1=$((by + bh - 3))
    local -a points=(
      "$qx0 $qy0|$TOP_LEFT" "$ex0 $ey0|$TOP_LEFT"
      "$qx1 $qy0|$TOP_RIGHT" "$ex1 $ey0|$TOP_RIGHT"
      "$qx0 $qy1|$BOTTOM_LEFT" "$ex0 $ey1|$BOTTOM_LEFT"
      "$qx1 $qy1|$BOTTOM_RIGHT" "$ex1 $ey1|$BOTTOM_RIGHT"
    )
    local format="" p
    for p in "${points[@]}"; do
      local xy=${p%%|*}
      local x=${xy% *} y=${xy#* }
      format+="%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)];"
    done
    local values
    values=$(identify -format "$format" "$name.png" 2>/dev/null)
    local -a got
    IFS=';' read -r -a got <<<"$values"
    why=""
    local i
    for i in "${!points[@]}"; do
      local expected=${points[$i]#*|} xy=${points[$i]%%|*}
      if ! near "${got[$i]:-}" "$expected"; then
        why="at ${xy/ /,} found (${got[$i]:-nothing}), expected ($expected)"
        break
      fi
    done
    if [ -z "$why" ]; then
      echo "$name: ${bw}x${bh}+$bx+$by, colours match"
      return 0
    fi
  done
  fail "$name: $why"
}

# The program talks to the script over a pipe pair; its own diagnostics go to program.log.
# A sanitizer build reports the display libraries' lasting allocations unless told otherwise.
if [ -n "${PELMO_LSAN_SUPPRESSIONS:-}" ] && [ -z "${LSAN_OPTIONS:-}" ]; then
  export LSAN_OPTIONS="suppressions=$PELMO_LSAN_SUPPRESSIONS"
fi
# SDL draws through its software renderer: Mesa's software GL, which it would pick otherwise, leaves
# allocations behind after SDL unloads it, and the leak checker can only show those without a
# usable stack. The frame still goes the whole way through the backend's present path.
coproc VIDEO {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    exec "$PROGRAM" 2>program.log
}
PROGRAM_PID=$VIDEO_PID
TO_PROGRAM=${VIDEO[1]}
FROM_PROGRAM=${VIDEO[0]}

# await <mode>: the program's next line must say it shows <mode>; sets WIDTH and HEIGHT.
await() {
  local line
  # Start-up under the sanitizers on a loaded machine is the slow part; be generous.
  if ! read -r -t "$STEP_SECONDS" -u "$FROM_PROGRAM" line; then
    fail "the program did not report '$1'"
  fi
  local -a f=($line)
  [ "${f[0]:-}" = ready ] && [ "${f[1]:-}" = "$1" ] || fail "expected 'ready $1', got '$line'"
  WIDTH=${f[2]}
  HEIGHT=${f[3]}
}

await windowed
check_shot windowed windowed "$WIDTH" "$HEIGHT"
echo fullscreen >&"$TO_PROGRAM"
await fullscreen
check_shot fullscreen fullscreen "$WIDTH" "$HEIGHT"
echo windowed >&"$TO_PROGRAM"
await windowed
check_shot returned windowed "$WIDTH" "$HEIGHT"
echo quit >&"$TO_PROGRAM"

# A clean end: the program shuts the engine down and exits 0 (sanitizer reports would not).
await_clean_exit "$PROGRAM_PID"
status=$EXIT_STATUS
[ "$status" -eq 124 ] && fail "the program did not stop after 'quit'"
PROGRAM_PID=""
[ $status -eq 0 ] || fail "the program exited with status $status"
echo "PASS: windowed, full-screen and windowed again show the pattern"
