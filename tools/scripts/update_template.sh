# The template game the update scripts copy for each run: the run folder with its library padded to
# $MB MiB (its pieces stay whole), the test key, a loopback server at $PORT as the catalogue's
# address, an empty program-files folder under $WORK/shared, and the signed bundle in www/updates.
# Sourced; uses RUN_FOLDER, TEST_DATA, UPDATEBUNDLE, PORT, WORK, MB and the caller's fail().
# `make_update_template` leaves the settings to the caller (written after it).
make_update_template() {
  cp -r "$RUN_FOLDER" template || fail "cannot copy the run folder"
  rm -f template/user.cfg template/log.txt
  cp "$TEST_DATA/UpdateKey.txt" template/Ombrisk/UpdateKey.txt
  sed -i "s|URL Root=.*|URL Root=http://127.0.0.1:$PORT|" template/Ombrisk/Resources/OMManagerData.managerinfo.txt
  mkdir -p template/Ombrisk/Registry www/updates
  printf 'SOFTWARE\\Microsoft\\Windows\\CurrentVersion\tProgramFilesDir\tstring\t%s\n' "$WORK/shared" \
    >template/Ombrisk/Registry/LocalMachine.txt
  local size
  size=$(stat -c %s template/Ombrisk/Ombrisk.dll)
  [ "$size" -lt $((MB << 20)) ] && truncate -s "${MB}M" template/Ombrisk/Ombrisk.dll
  "$UPDATEBUNDLE" --for-game template/Ombrisk/Kelvane.dat template/Ombrisk/Ombrisk.dll 3 www/updates/Update.red ||
    fail "cannot write the update bundle"
}
