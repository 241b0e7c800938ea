#!/usr/bin/env bash
# Presents a run of frames on a virtual X server through each presentation path (the one chosen by
# cost, the streaming texture on SDL's software renderer and on OpenGL, the window surface) and checks after each that the window shows
# exactly the frame presented: after full frames, frames with a few changed rows or pixels,
# unchanged frames, and after the window was hidden and shown again.
# Usage: present_check.sh <platform_present_check program>. Exits 0 on success, 77 (skipped) when
# Xvfb, xdotool or ImageMagick is missing or no display starts, 1 on a failed check.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"

PROGRAM=${1:?usage: present_check.sh <program>}
skip_without_tools Xvfb xdotool import compare

start_program_check 241 280 640x480x24

# program_ended <what>: the program closed its output; says how it ended.
program_ended() {
  local status
  wait "$PROGRAM_PID"
  status=$?
  PROGRAM_PID=""
  fail "$1 (it ended with status $status)"
}

# same_as_expected <label>: the window's pixels equal expect.ppm. The program has presented the
# frame when it answers, but the X server may not have drawn it yet on a busy machine: the window is
# looked at again until it shows the frame, for up to STEP_SECONDS of the wall clock. A wrong picture
# never turns right, so a failure still fails, only later.
same_as_expected() {
  local diff="" deadline=$((SECONDS + STEP_SECONDS)) first=1
  while [ $SECONDS -lt $deadline ]; do
    [ $first -eq 1 ] || sleep 0.3
    first=0
    grab "$WINDOW" shot.png 2>>import.log || continue
    diff=$(compare -metric AE shot.png expect.ppm null: 2>&1)
    [ "$diff" = 0 ] && return 0
  done
  cp shot.png "failed-$1.png" 2>/dev/null
  fail "$1: $diff pixels differ from the frame presented"
}

for path in chosen texture texture-gl surface; do
  unset PELMO_PRESENT SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
  run_options=${ASAN_OPTIONS:-}
  case $path in
    # SDL's software renderer draws on the window surface, kept the display system's own.
    texture) export PELMO_PRESENT=texture SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
    # The OpenGL driver keeps blocks until exit that the leak checker cannot trace to a library.
    texture-gl) export PELMO_PRESENT=texture SDL_RENDER_DRIVER=opengl
                run_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
    surface) export PELMO_PRESENT=surface ;;
  esac
  coproc CHECK { ASAN_OPTIONS=$run_options SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$PROGRAM" 2>program.log; }
  PROGRAM_PID=$CHECK_PID
  TO_PROGRAM=${CHECK[1]}
  FROM_PROGRAM=${CHECK[0]}
  # Start-up is waited for by its line, however long a busy machine makes it (CTest's time-out is
  # the guard against a program that hangs); the pipe's end means the program ended without it.
  read -r -u "$FROM_PROGRAM" line || program_ended "$path: the program did not start"
  [ "$line" = ready ] || fail "$path: expected 'ready', got '$line'"
  WINDOW=$(xdotool search --sync --onlyvisible --name "present check" | head -n 1)
  [ -n "$WINDOW" ] || fail "$path: no window named 'present check'"
  for command in "frame 0" "frame 1" "frame 2" "again" "frame 3" "frame 4" "hide" "frame 5" "again"; do
    echo "$command" >&"$TO_PROGRAM"
    read -r -u "$FROM_PROGRAM" line || program_ended "$path: no answer to '$command'"
    [ "$line" = "shown $command" ] || fail "$path: expected 'shown $command', got '$line'"
    same_as_expected "$path-${command// /-}"
    echo "$path: $command: the window shows the frame"
  done
  echo quit >&"$TO_PROGRAM"
  # Its exit, leak scan included, is waited for as long as it takes.
  wait "$PROGRAM_PID"
  status=$?
  PROGRAM_PID=""
  [ "$status" -eq 0 ] || fail "$path: the program exited with status $status"
done
echo "PASS: every path shows exactly the frames presented"
