#!/usr/bin/env bash
# Plays a level of the game in a real window on a virtual X server and keeps a screenshot of each
# stage in the working folder (menu, level start, play, level end, scoreboard).
# Usage: play_check.sh <play_window_check program>. Exits 77 (skipped) without Xvfb or ImageMagick.
set -u
PROGRAM=${1:?usage: play_check.sh <program>}
for tool in xvfb-run import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool not found"
    exit 77
  fi
done
# Each run starts as a fresh install.
rm -f user.cfg ./*.png import.log program.log
if [ -n "${PELMO_LSAN_SUPPRESSIONS:-}" ] && [ -z "${LSAN_OPTIONS:-}" ]; then
  export LSAN_OPTIONS="suppressions=$PELMO_LSAN_SUPPRESSIONS"
fi
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$PROGRAM" 2>program.log
status=$?
[ $status -ne 0 ] && [ -s program.log ] && tail -n 30 program.log
exit $status
