#!/usr/bin/env bash
# Clicks through the SDL backend in a window whose size differs from the frame's: the frame drawn
# scaled, with bars where the shapes differ, and the window switched to full screen and back with no
# window manager to resize it. After each change the script waits until the X server shows the
# whole frame fitted to the window's real size, clicks the middle of the button where it is drawn,
# and checks that the press and release messages and the polled mouse position name that point of
# the frame (ClickCheck.cpp).
# Usage: click_check.sh <platform_click_check program>. Run in a scratch working folder (CTest's).
# Exits 0 on success, 77 (skipped) when Xvfb, xdotool or ImageMagick is missing or no display
# starts, 1 on a failed check.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/screen_checks.sh"

PROGRAM=${1:?usage: click_check.sh <program>}
# A bound for a wait that should end in well under a second; only a broken check reaches it.
STEP_TIMEOUT=${PELMO_CLICK_TIMEOUT:-$STEP_SECONDS}
skip_without_tools Xvfb xdotool import convert

start_program_check 281 320 1920x1200x24
rm -f shot.png ./*-failed.png

# ask COMMAND: sends one command and puts the program's answer in ANSWER.
ask() {
  echo "$1" >&"$TO_PROGRAM"
  read -r -t "$STEP_TIMEOUT" -u "$FROM_PROGRAM" ANSWER || fail "no answer to '$1'"
}

# The frame's size (FW x FH) and the window's real size as the X server has it (WW x WH) give where
# the frame is drawn: scaled by the smaller of the two ratios, centred, bars on the other axis.
place() {
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  WW=$WIDTH
  WH=$HEIGHT
  fit_frame
}
# The button as ClickCheck.cpp draws it, and its middle.
button() {
  BL=$((FW * 9 / 16))
  BT=$((FH * 5 / 8))
  BX=$((BL + FW / 16))
  BY=$((BT + FH / 20))
}

rgb() { pixel "$1" "$2"; }
# looks X Y R G B: frame pixel X,Y shows as the colour given (each channel 0 or 255) in the last shot.
looks() {
  frame_to_window "$1" "$2"
  local r g b
  read -r r g b < <(rgb "$SX" "$SY")
  for pair in "$r:$3" "$g:$4" "$b:$5"; do
    local seen=${pair%:*} want=${pair#*:}
    if [ "$want" -eq 255 ]; then [ "$seen" -ge 200 ] || return 1; else [ "$seen" -le 60 ] || return 1; fi
  done
}
# The whole frame fitted to the window: each corner block, the button, and black bars.
fitted() {
  place
  grab "$WINDOW" shot.png 2>/dev/null || return 1
  local w h
  read -r w h < <(convert shot.png -format '%w %h' info:)
  [ "$w" = "$WW" ] && [ "$h" = "$WH" ] || return 1
  button
  looks 16 16 255 0 0 && looks $((FW - 16)) 16 0 255 0 && looks 16 $((FH - 16)) 0 0 255 &&
    looks $((FW - 16)) $((FH - 16)) 255 255 0 && looks "$BX" "$BY" 255 255 255 || return 1
  local r g b
  if [ "$OX" -ge 4 ]; then
    read -r r g b < <(rgb $((OX / 2)) $((WH / 2)))
    [ $((r + g + b)) -le 30 ] || return 1
  fi
  if [ "$OY" -ge 4 ]; then
    read -r r g b < <(rgb $((WW / 2)) $((OY / 2)))
    [ $((r + g + b)) -le 30 ] || return 1
  fi
}
await_fitted() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$1: the program ended"
    fitted && return 0
    sleep 0.1
  done
  cp shot.png "$1-failed.png" 2>/dev/null
  fail "$1: the window (${WW}x$WH) does not show the whole ${FW}x$FH frame fitted to it"
}

CLICKS=0
# click_button LABEL: clicks the middle of the button where it is drawn; the program must have
# seen the press and release there and poll the mouse there.
click_button() {
  button
  frame_to_window "$BX" "$BY"
  xdotool mousemove --window "$WINDOW" "$SX" "$SY" click 1
  CLICKS=$((CLICKS + 1))
  ask "click $CLICKS"
  local dx dy ux uy px py hit
  read -r _ dx dy ux uy _ px py _ hit _ PRESSES <<<"$ANSWER"
  [ "${hit:-}" = 1 ] || fail "$1: window ${WW}x$WH, clicked at $SX,$SY over frame $BX,$BY: $ANSWER"
  for v in "$dx:$BX" "$dy:$BY" "$ux:$BX" "$uy:$BY" "$px:$BX" "$py:$BY"; do
    local seen=${v%:*} want=${v#*:} d
    d=$((seen - want))
    [ "${d#-}" -le 1 ] || fail "$1: window ${WW}x$WH, clicked at $SX,$SY over frame $BX,$BY: $ANSWER"
  done
  echo "$1: window ${WW}x$WH, frame ${FW}x$FH: clicked at $SX,$SY; $ANSWER"
}

for path in chosen software; do
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
  run_options=${ASAN_OPTIONS:-}
  case $path in
    # SDL's software renderer draws on the window surface, kept the display system's own.
    software) export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
    # The scaled frame goes through OpenGL here, whose driver keeps blocks until exit that the leak
    # checker cannot trace to a library.
    chosen) run_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
  esac
  coproc CHECK { ASAN_OPTIONS=$run_options SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$PROGRAM" 2>program.log; }
  PROGRAM_PID=$CHECK_PID
  TO_PROGRAM=${CHECK[1]}
  FROM_PROGRAM=${CHECK[0]}
  CLICKS=0
  read -r -t "$STEP_TIMEOUT" -u "$FROM_PROGRAM" line || fail "$path: the program did not start"
  [ "$line" = ready ] || fail "$path: expected 'ready', got '$line'"
  WINDOW=$(xdotool search --sync --onlyvisible --name "click check" | head -n 1)
  [ -n "$WINDOW" ] || fail "$path: no window named 'click check'"

  # frame size, window size: one to one, scaled 1.6 and 2, bars left and right (2.25), bars above
  # and below, and an 800 x 600 frame scaled 1.28.
  for case in 640x480:640x480 640x480:1024x768 640x480:1280x960 640x480:1920x1080 640x480:800x1000 \
              800x600:1024x768; do
    frame=${case%:*}
    size=${case#*:}
    FW=${frame%x*}
    FH=${frame#*x}
    ask "frame $FW $FH"
    # At the screen's corner, so that the largest window is seen whole.
    xdotool windowmove --sync "$WINDOW" 0 0 2>/dev/null || xdotool windowmove "$WINDOW" 0 0
    xdotool windowsize --sync "$WINDOW" "${size%x*}" "${size#*x}" 2>/dev/null ||
      xdotool windowsize "$WINDOW" "${size%x*}" "${size#*x}"
    await_fitted "$path-$frame-in-$size"
    click_button "$path: $frame in $size"
    # A press on a bar beside the frame reaches nothing; its release still comes.
    if [ "$OX" -gt 4 ]; then
      before=$PRESSES
      xdotool mousemove --window "$WINDOW" $((OX / 2)) $((WH / 2)) click 1
      CLICKS=$((CLICKS + 1))
      ask "click $CLICKS"
      read -r _ _ _ _ _ _ _ _ _ _ _ PRESSES <<<"$ANSWER"
      [ "$PRESSES" = "$before" ] || fail "$path: a press on the bar left of the frame reached the program: $ANSWER"
    fi
  done

  # Full screen on, off and on again with no window manager to honour it: whatever size the window
  # really has, the whole frame is shown in it and clicks land where the button is drawn.
  FW=640
  FH=480
  ask "frame 640 480"
  for step in on off on off on; do
    ask "fullscreen $step"
    await_fitted "$path-fullscreen-$step"
    click_button "$path: full screen $step"
  done

  echo quit >&"$TO_PROGRAM"
  await_clean_exit "$PROGRAM_PID"
  status=$EXIT_STATUS
  PROGRAM_PID=""
  [ "$status" -eq 0 ] || fail "$path: the program exited with status $status"
done
echo "PASS: clicks land on the button where it is drawn, at every window size and after full-screen switches"
