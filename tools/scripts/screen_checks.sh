# What a shot of the game's screen shows, for the scripted players (sourced, not run). SHOT names
# the shot's file (shot.png in the working folder unless the caller sets it first).
SHOT=${SHOT:-shot.png}

# shot: the whole virtual display into SHOT.
shot() { grab root "$SHOT" 2>/dev/null; }
# pixel X Y: channels 0-255 of one pixel of the last shot; orange X Y: whether it is the buttons'
# orange. A check reads several pixels of one shot: the shot is unpacked once into raw 8-bit RGB
# beside it (SHOT.rgb, with SHOT.rgb.key naming the checksum of the shot it came from and its size,
# on disk since the checks call this in subshells), and each pixel is then three bytes read from
# it, not a new ImageMagick process decoding the whole shot. A point outside the shot is
# ImageMagick's to answer, as before.
pixel() {
  local sum key="" width height
  sum=$(md5sum <"$SHOT") || return 1
  [ -f "$SHOT.rgb.key" ] && read -r key width height <"$SHOT.rgb.key"
  if [ "$key" != "${sum%% *}" ]; then
    rm -f "$SHOT.rgb.key"
    read -r width height < <(convert "$SHOT" -depth 8 -print '%w %h\n' "rgb:$SHOT.rgb")
    [ -n "$height" ] || return 1
    echo "${sum%% *} $width $height" >"$SHOT.rgb.key"
  fi
  if [ "$1" -ge 0 ] && [ "$1" -lt "$width" ] && [ "$2" -ge 0 ] && [ "$2" -lt "$height" ]; then
    od -An -tu1 -j $((($2 * width + $1) * 3)) -N3 "$SHOT.rgb"
  else
    convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
  fi
}
orange() {
  local r g b
  read -r r g b < <(pixel "$1" "$2")
  [ "$r" -gt 200 ] && [ $((r - b)) -gt 100 ]
}
# colours: how many colours the last shot holds (a level's board has many, a menu few).
colours() { convert "$SHOT" -format '%k' info: 2>/dev/null || echo 0; }

# await_still CHECK NAME: shots until two in a row pass CHECK (a screen fading in is not yet still),
# within STEP_SECONDS; the script ends with the end of GAME's output (GAME_LOG) when the game ends
# first, or when the time runs out. SHOTS_KEPT, when set, is a folder that keeps the shot as NAME.png.
await_still() {
  local deadline=$((SECONDS + STEP_SECONDS)) seen=0
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME" 2>/dev/null || { echo "the game ended while waiting for $2"; tail "$GAME_LOG"; exit 1; }
    if shot && "$1"; then
      seen=$((seen + 1))
      if [ $seen -ge 2 ]; then
        [ -n "${SHOTS_KEPT:-}" ] && cp "$SHOT" "$SHOTS_KEPT/$2.png"
        return 0
      fi
    else
      seen=0
    fi
    sleep 0.3
  done
  echo "no $2 within ${STEP_SECONDS}s"
  exit 1
}
