#!/usr/bin/env bash
# The game installed as Linux installs it and played by ordinary users: `cmake --install` with DESTDIR
# into a prefix that is then moved elsewhere (the install is relocatable), the whole tree made
# read-only, and the game started from another working folder by users with fresh home folders on a
# virtual X server (as root, each run drops to a user id of its own with no capabilities left, so
# nothing passes over the permission bits). The first player sees the title, opens "More Games",
# checks for updates against a local server and gets a signed library update installed into their
# own folder; their settings and progress are kept at the next start, which loads the updated
# library. A second player's files stay apart. A listing with checksums of the install is the same
# before and after.
# The install ships an update key only when configured to (PELMO_INSTALL_UPDATE_KEY, the third
# argument); the check then gives the install the test key, as a distributor's would be.
# Usage: installed_check.sh <build folder> <updatebundle program> [ON|OFF]. Run in a scratch folder.
# Exits 0 on success, 77 (skipped) when a tool is missing or no display starts, 1 on a failed step.
set -u
. "$(dirname "$0")/../../../tools/scripts/xvfb.sh"
. "$(dirname "$0")/../../../tools/scripts/game_window.sh"

BUILD=${1:?usage: installed_check.sh <build folder> <updatebundle>}
UPDATEBUNDLE=${2:?usage: installed_check.sh <build folder> <updatebundle>}
SHIPS_KEY=${3:-OFF}
SKIP=77
STEP_TIMEOUT=${PELMO_WALK_TIMEOUT:-$STEP_SECONDS}

skip_without_tools Xvfb xdotool import convert python3 sha256sum setpriv

SERVER_PID=""
end_all() {
  kill_and_reap "$GAME_PID"
  kill_and_reap "$SERVER_PID"
  stop_own_xvfb
  # The read-only tree would stay behind the next run's clean-up otherwise.
  [ -d inst ] && chmod -R u+w inst 2>/dev/null
}
trap end_all EXIT

chmod -R u+w inst destdir 2>/dev/null
rm -rf inst destdir srv home-a home-b shots game*.log
mkdir -p shots srv/updates home-a home-b

# --- The install: DESTDIR and prefix honoured, then moved, as a relocated install is.
DESTDIR=$PWD/destdir cmake --install "$BUILD" --prefix /opt/pelmo-check >install.log 2>&1 ||
  { cat install.log; fail "cmake --install failed"; }
mv destdir/opt/pelmo-check inst || fail "the install is not below DESTDIR"
PROGRAM=$(find inst -path '*/bin/pelmo' -type f | head -n 1)
LIBRARY=$(find inst -name Ombrisk.dll -type f | head -n 1)
DATA=$(dirname "$(find inst -name pelmo-layout -type f | head -n 1)")
[ -x "$PROGRAM" ] && [ -f "$LIBRARY" ] && [ -f "$DATA/Pelmo0.apk" ] && [ -d "$DATA/Ombrisk/Resources" ] ||
  fail "the install lacks the program, the library or the data: $(cd inst && find . -maxdepth 4 | sort | tr '\n' ' ')"
case "$LIBRARY" in */lib*/pelmo/Ombrisk/Ombrisk.dll) ;; *) fail "the library is not under the library folder: $LIBRARY" ;; esac

case "$SHIPS_KEY" in
  ON) [ -f "$DATA/Ombrisk/UpdateKey.txt" ] || fail "the install configured to ship the update key has none" ;;
  *) [ ! -e "$DATA/Ombrisk/UpdateKey.txt" ] || fail "the install ships an update key it was not configured to ship" ;;
esac

# --- A signed update that carries the library, served on a free local port; the install checks it
# with the test key and finds its catalogue at that port.
"$UPDATEBUNDLE" --for-game "$DATA/Ombrisk/Kelvane.dat" "$LIBRARY" 2 srv/updates/Update.red >bundle.log 2>&1 ||
  { cat bundle.log; fail "the test update could not be made"; }
cp srv/updates/UpdateKey.txt "$DATA/Ombrisk/UpdateKey.txt"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
sed -i "s|127.0.0.1:8642|127.0.0.1:$PORT|" "$DATA/Ombrisk/Resources/OMManagerData.managerinfo.txt"
(cd srv && exec python3 -m http.server "$PORT" --bind 127.0.0.1) >server.log 2>&1 &
SERVER_PID=$!

chmod -R a-w inst
listing() { (cd inst && find . -printf '%M %s %p %l\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
listing >install-before.txt

start_own_xvfb 361 400 1024x768x24 || { echo "SKIP: no virtual display started"; exit $SKIP; }
export DISPLAY="$XVFB_DISPLAY"

# as_player HOME UID: becomes (exec) the rest of the line run as that player, with a fresh
# environment, from /; started in the background, its process id is the game's.
as_player() {
  local home=$1 uid=$2
  shift 2
  local env=(env -i "HOME=$home" "DISPLAY=$XVFB_DISPLAY" "PATH=/usr/bin:/bin" SDL_AUDIODRIVER=dummy
    "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}")
  cd / || exit 1
  if [ "$(id -u)" = 0 ]; then
    chown -R "$uid:$uid" "$home"
    exec setpriv --reuid="$uid" --regid="$uid" --clear-groups --inh-caps=-all --bounding-set=-all "${env[@]}" "$@"
  fi
  exec "${env[@]}" "$@"
}
PLAYER_A=64101
PLAYER_B=64102
HOME_A=$PWD/home-a
HOME_B=$PWD/home-b
# Without root the two players are two homes of this user.
[ "$(id -u)" = 0 ] || { PLAYER_A=$(id -u); PLAYER_B=$(id -u); }
PROGRAM=$PWD/$PROGRAM

colours() { convert shot.png -format '%k' info: 2>/dev/null || echo 0; }
is_title() { orange 232 377 && ! orange 228 295; }
is_menu() { orange 228 295 && orange 228 157; }
is_catalogue() { ! orange 232 377 && ! orange 228 295 && light_page && ! plain_page && [ "$(colours)" -gt 16 ]; }
click() {
  xdotool mousemove --window "$WINDOW" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}
# The catalogue is its 1024 x 768 design drawn over the 640 x 480 frame.
click_design() { click $(($1 * 640 / 1024)) $(($2 * 480 / 768)); }
# wait_file PATH NAME: waits for a file the game makes.
wait_file() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until [ -f "$1" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $2"
    [ $SECONDS -lt $deadline ] || { grab "$WINDOW" "shots/$2-timeout.png" 2>/dev/null; fail "$2 did not come"; }
    sleep 0.25
  done
  echo "seen: $2"
}
# maps_library PATH: whether the running game has that library file mapped.
maps_library() { grep -q " $1\$" "/proc/$GAME_PID/maps" 2>/dev/null; }
# maps_checked_library: whether the game runs a player's library from the sealed copy in memory
# whose signature it checked (an installed library is mapped from its own path).
maps_checked_library() { grep -q " /memfd:Ombrisk.dll (deleted)\$" "/proc/$GAME_PID/maps" 2>/dev/null; }
# start_player HOME UID: the installed game, its output in game.log.
start_player() {
  as_player "$1" "$2" "$PROGRAM" >game.log 2>&1 &
  GAME_PID=$!
  find_game_window
}

# --- First player, first start: the title, the menu, the catalogue, a check for updates.
start_player "$HOME_A" $PLAYER_A
wait_for is_title a1-title
click 320 377
wait_for is_menu a1-menu
click 320 341
wait_for is_catalogue a1-catalogue
OWN_A=$HOME_A/.local/share/pelmo/Ombrisk
# "Check for Updates" on the front page's foot.
click_design 364 738
wait_file "$OWN_A/Update/Ombrisk.dll.sig" a1-update-staged
# "Back to ..." of the page that says the update is installed on the way back. The page follows the
# staging within a frame or two; a click before it shows lands on the download page's status text,
# which takes none, so the click is made again until the install comes.
wait_for is_catalogue a1-update-page
deadline=$((SECONDS + STEP_TIMEOUT))
until [ -f "$OWN_A/Ombrisk.dll" ]; do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while installing its update"
  [ $SECONDS -lt $deadline ] || fail "the update was not installed into the player's folder"
  click_design 512 430
  for _ in $(seq 20); do [ -f "$OWN_A/Ombrisk.dll" ] && break; sleep 0.25; done
done
echo "seen: a1-update-installed"
deadline=$((SECONDS + STEP_TIMEOUT))
until maps_checked_library; do
  [ $SECONDS -lt $deadline ] || fail "the game did not load the library installed into the player's folder"
  sleep 0.25
done
echo "seen: the updated library loaded from $OWN_A"
stop_game
cp game.log game-a1.log
CFG_A=$HOME_A/.config/pelmo/user.cfg
[ -f "$CFG_A" ] || fail "the first player's settings were not saved in $CFG_A"
grep -q "^tutorialPlayed" "$CFG_A" || fail "the settings file lacks what the game saves"

# A setting changed and a level won, as the game keeps them.
sed -i '/^musicVolume=/d;/^maxLevel=/d' "$CFG_A"
printf 'musicVolume=0.42\nmaxLevel=5\n' >>"$CFG_A"

# --- First player, second start: the updated library, the settings and the progress kept. The
# player's library is checked beside the title and bound at the first visit of the catalogue.
start_player "$HOME_A" $PLAYER_A
wait_for is_title a2-title
click 320 377
wait_for is_menu a2-menu
click 320 341
wait_for is_catalogue a2-catalogue
deadline=$((SECONDS + STEP_TIMEOUT))
until maps_checked_library; do
  [ $SECONDS -lt $deadline ] || fail "the next start did not load the player's updated library"
  sleep 0.25
done
maps_library "$(realpath "$LIBRARY")" && fail "the next start loaded the installed library beside the player's"
stop_game
cp game.log game-a2.log
grep -q '^musicVolume=0.42' "$CFG_A" || fail "the changed setting was lost: $(cat "$CFG_A")"
grep -q '^maxLevel=5' "$CFG_A" || fail "the level won was lost: $(cat "$CFG_A")"

# --- A second player: their own files, the installed library, nothing of the first player's.
start_player "$HOME_B" $PLAYER_B
wait_for is_title b1-title
maps_library "$(realpath "$LIBRARY")" || fail "the second player did not run the installed library"
click 320 377
wait_for is_menu b1-menu
click 320 341
wait_for is_catalogue b1-catalogue
stop_game
cp game.log game-b1.log
CFG_B=$HOME_B/.config/pelmo/user.cfg
[ -f "$CFG_B" ] || fail "the second player's settings were not saved in $CFG_B"
grep -q '^maxLevel=5' "$CFG_B" && fail "the second player got the first player's progress"
[ -e "$HOME_B/.local/share/pelmo/Ombrisk/Ombrisk.dll" ] && fail "the second player got the first player's update"
[ -f "$HOME_A/.config/pelmo/Ombrisk/Config.INI" ] || [ -d "$HOME_A/.config/pelmo/Ombrisk/Registry" ] ||
  echo "note: the library kept no settings of its own for the first player"

# --- The install is as it was.
listing >install-after.txt
diff -u install-before.txt install-after.txt >install.diff || { head -40 install.diff; fail "the install changed"; }
for g in game-a1.log game-a2.log game-b1.log; do
  grep -q "running without the storefront library" "$g" && fail "$g: the storefront library did not start"
done
echo "PASS: installed read-only, played by two users from their own folders, updated into the player's folder; shots in $(pwd)/shots"
exit 0
