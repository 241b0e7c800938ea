#!/usr/bin/env bash
# An update of the catalogue as players live it, in the real game on a virtual X server with a
# window manager: a local HTTP server answers the catalogue's update address with a bundle signed
# by the test key that raises the service pack and carries the library. The first game checks for
# updates, fetches and installs it; later visits and restarts of it, and of the other games that
# share its program-files folder (they take the pair it hands on), must stage nothing more, start
# the library no more than once per start and once per update, write little, and bring the player
# back to the game's menu on every visit. A replayed older bundle is refused.
# Usage: update_life.sh <run folder> <updatebundle program> <test update data folder> [GAMES] [PORT]
#   GAMES: how many games share the folder (1 to 3, default 2); PORT: the local server's port
#   (default: a free one). PELMO_LIFE_FIRST_DISPLAY / _LAST_DISPLAY: the display numbers to try
#   (default 361 to 400); PELMO_LIFE_VISITS: the visits of each game after the update (default 10,
#   at least 2: each way back at least once); PELMO_LIFE_RESTARTS: the restarts of each game
#   (default 3, at least 2: the first closes the window in the catalogue, the others in the menu).
# Run in a scratch working folder. Exits 0 on success, 77 (skipped) when a tool is missing or no
# display starts, 1 on a failed step. Measurements go to life.txt.
set -u
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/game_window.sh"

RUN_FOLDER=${1:?usage: update_life.sh <run folder> <updatebundle> <test update data> [GAMES] [PORT]}
UPDATEBUNDLE=${2:?updatebundle program}
TEST_DATA=${3:?test update data folder}
GAMES=${4:-2}
# A free port unless one is given.
PORT=${5:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}
VISITS=${PELMO_LIFE_VISITS:-10}
RESTARTS=${PELMO_LIFE_RESTARTS:-3}
[ "$VISITS" -ge 2 ] && [ "$RESTARTS" -ge 2 ] || { echo "FAIL: at least 2 visits and 2 restarts"; exit 1; }
WORK=$(pwd)
SERVER_PID=""
WM_PID=""

skip_without_tools Xvfb xdotool import convert python3 openbox bc

end_all() {
  kill_and_reap "$GAME_PID"
  kill_and_reap "$SERVER_PID"
  kill_and_reap "$WM_PID"
  stop_own_xvfb
}
trap end_all EXIT

start_own_xvfb "${PELMO_LIFE_FIRST_DISPLAY:-361}" "${PELMO_LIFE_LAST_DISPLAY:-400}" 1280x1024x24 || { echo "SKIP: no virtual display started"; exit 77; }
export DISPLAY="$XVFB_DISPLAY"
openbox >openbox.log 2>&1 &
WM_PID=$!
rm -rf shots www shared run[0-9]* life.txt
mkdir -p shots www/updates shared

say() { echo "$*" | tee -a life.txt; }

window_layout 1024 768
written() { awk '/^wchar:/ {print $2}' "/proc/$GAME_PID/io" 2>/dev/null || echo 0; }
staged() { find "$1/Ombrisk/Update" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# way_back HOW: leaves the catalogue by its return button or Escape, and
# measures the time from the input to the catalogue's last frame (the game's marks share the
# script's wall clock; the game draws its own frame right after), and until a shot shows the menu.
way_back() {
  local start deadline=$((SECONDS + STEP_TIMEOUT))
  case $1 in
    button)
      xdotool mousemove --window "$WINDOW" 866 738
      sleep 0.2
      start=$(date +%s.%N)
      xdotool click 1
      ;;
    escape) xdotool windowactivate --sync "$WINDOW"; start=$(date +%s.%N); xdotool key Escape ;;
  esac
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after the way back ($1)"
    if grab "$WINDOW" shot.png 2>/dev/null && is_menu; then
      SHOT_SECONDS=$(echo "$(date +%s.%N) - $start" | bc)
      local last
      last=$(grep "pelmo-mark [0-9.]* presented " game.log | tail -n 1 | awk '{print $2}')
      BACK_SECONDS=$(echo "$last - $start" | bc)
      return 0
    fi
    sleep 0.1
  done
  cp shot.png "shots/$NAME-way-back-timeout.png"
  fail "the way back ($1) did not reach the menu"
}

# A game of its own: the run folder, the test key as the installation's key, the local server as
# the catalogue's address, and the one program-files folder all games share.
make_game() {
  local run=run$1
  cp -r "$RUN_FOLDER" "$run" || fail "cannot copy the run folder"
  rm -f "$run/user.cfg" "$run/log.txt"
  printf 'displayWidth=%s\ndisplayHeight=%s\nfullscreen=0\n' "$WIDTH" "$HEIGHT" >"$run/user.cfg"
  cp "$TEST_DATA/UpdateKey.txt" "$run/Ombrisk/UpdateKey.txt"
  sed -i "s|URL Root=.*|URL Root=http://127.0.0.1:$PORT|" "$run/Ombrisk/Resources/OMManagerData.managerinfo.txt"
  mkdir -p "$run/Ombrisk/Registry"
  printf 'SOFTWARE\\Microsoft\\Windows\\CurrentVersion\tProgramFilesDir\tstring\t%s\n' "$WORK/shared" \
    >"$run/Ombrisk/Registry/LocalMachine.txt"
}

start_game() {
  # The display size is not among the settings the game writes back; each start is asked for it.
  grep -v '^display\(Width\|Height\)=' "run$1/user.cfg" >"run$1/user.cfg.next" 2>/dev/null
  printf 'displayWidth=%s\ndisplayHeight=%s\n' "$WIDTH" "$HEIGHT" >>"run$1/user.cfg.next"
  mv "run$1/user.cfg.next" "run$1/user.cfg"
  (cd "run$1" && PELMO_TRACE_MARKS=1 SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./Pelmo) >>game.log 2>&1 &
  GAME_PID=$!
  find_game_window
  wait_for is_title "$NAME-title"
  click 320 377
  wait_for is_menu "$NAME-menu"
}

# visit HOW: "More Games", the catalogue, and back by HOW.
visit() {
  click $((DX + 320)) $((DY + 341))
  wait_for is_catalogue "$NAME-catalogue"
  way_back "$1"
  say "$NAME: back by $1: last catalogue frame ${BACK_SECONDS}s after the input, menu in a shot after ${SHOT_SECONDS}s"
}

# close_game N WHERE: the window's close (Alt+F4 under the window manager) in the catalogue or in
# the game's menu; the game must end with status 0 and its settings written.
close_game() {
  local pid=$GAME_PID start
  if [ "$2" = catalogue ]; then
    click $((DX + 320)) $((DY + 341))
    wait_for is_catalogue "$NAME-catalogue-to-close"
  fi
  # Taken away, so the file found afterwards is the one the close wrote (an unchanged file is not
  # written again).
  rm -f "run$1/user.cfg"
  xdotool windowactivate --sync "$WINDOW"
  start=$(date +%s.%N)
  xdotool key alt+F4
  await_clean_exit "$pid"
  GAME_PID=""
  [ "$EXIT_STATUS" -eq 0 ] || fail "the window's close in the $2 ended the game with status $EXIT_STATUS"
  grep -q '^fullscreen=0' "run$1/user.cfg" || fail "the settings were not written at the close in the $2"
  say "$NAME: the window's close in the $2 ended the game (status 0, settings written) within" \
    "$(echo "$(date +%s.%N) - $start" | bc)s"
}

for n in $(seq "$GAMES"); do make_game "$n"; done
"$UPDATEBUNDLE" --for-game run1/Ombrisk/Kelvane.dat run1/Ombrisk/Ombrisk.dll 3 www/updates/Update-3.red ||
  fail "cannot write the update bundle"
"$UPDATEBUNDLE" --for-game run1/Ombrisk/Kelvane.dat run1/Ombrisk/Ombrisk.dll 2 www/updates/Update-2.red ||
  fail "cannot write the older bundle"
cp www/updates/Update-3.red www/updates/Update.red
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory www >server.log 2>&1 &
SERVER_PID=$!
: >game.log

# The first game fetches the update and installs it.
NAME=game1
start_game 1
visit button
click $((DX + 320)) $((DY + 341))
wait_for is_catalogue "$NAME-before-the-check"
click 364 738
wait_mark library-bound 2
wait_for is_catalogue "$NAME-after-the-update"
say "game 1: update fetched and installed (service pack 3 with the library), library started again"
way_back button
say "game 1: back by the return button after the update: last catalogue frame ${BACK_SECONDS}s after the input"

# A replayed older bundle over the newer installation: nothing is staged.
cp www/updates/Update-2.red www/updates/Update.red
click $((DX + 320)) $((DY + 341))
wait_for is_catalogue "$NAME-replay"
click 364 738
deadline=$((SECONDS + STEP_TIMEOUT))
until grep -q "older than the installed 3" game.log; do
  [ $SECONDS -lt $deadline ] || fail "the older bundle was not refused"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while the older bundle was checked"
  sleep 0.2
done
wait_for is_catalogue "$NAME-replay-refused"
[ "$(staged run1)" -eq 0 ] || fail "the older bundle was staged"
say "game 1: the replayed bundle of service pack 2 was refused over the installed 3"
# "No Update Needed": its OK leads to the front page, whose Escape leads back to the game.
click 512 454
sleep 1
way_back escape

# Each game lives on: VISITS visits by turns of the way back, three restarts.
hows=(button escape)
for game in $(seq "$GAMES"); do
  NAME=game$game
  if [ "$game" -gt 1 ]; then
    start_game "$game"
    loads=$(marks library-bound)
    click $((DX + 320)) $((DY + 341))
    wait_mark library-bound $((loads + 1))
    wait_for is_catalogue "$NAME-after-the-update"
    say "game $game: took the pair game 1 handed on, library started again"
    way_back button
  fi
  before=$(written)
  loads=$(marks library-bound)
  for n in $(seq "$VISITS"); do
    how=${hows[$((n % 2))]}
    visit "$how"
    [ "$(staged "run$game")" -eq 0 ] || fail "visit $n staged files again"
  done
  [ "$(marks library-bound)" -eq "$loads" ] || fail "the library started again during the visits"
  say "game $game: $VISITS visits wrote $(($(written) - before)) bytes, library loads $(marks library-bound) in all"
  for restart in $(seq "$RESTARTS"); do
    if [ "$restart" -eq 1 ]; then close_game "$game" catalogue; else close_game "$game" menu; fi
    loads=$(marks library-bound)
    start_game "$game"
    visit button
    [ "$(marks library-bound)" -eq $((loads + 1)) ] || fail "restart $restart: the library started more than once"
    [ "$(staged "run$game")" -eq 0 ] || fail "restart $restart staged files again"
  done
  say "game $game: $RESTARTS restarts, one library start each, nothing staged"
  close_game "$game" menu
done
say "installs in all: $(grep -c 'pelmo-mark [0-9.]* library-bound 2' game.log) (one per game)"
exit 0
