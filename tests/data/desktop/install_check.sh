#!/usr/bin/env bash
# Installs the desktop's files of a build tree into a scratch prefix and checks that each lands
# where the freedesktop and Debian layouts look for it, and that the entry, the metainfo, the
# icons and the manual page name one another.
#
#   install_check.sh <build folder> <application id> <program name>
set -uo pipefail
BUILD=$1
ID=$2
PROGRAM=$3
PREFIX=$PWD/prefix
rm -rf "$PREFIX"
fail() {
  echo "FAIL: $*"
  exit 1
}
cmake --install "$BUILD" --prefix "$PREFIX" --component desktop >install.log 2>&1 ||
  { cat install.log; fail "cmake --install did not succeed"; }
# DESTDIR stages under a root folder without changing the prefix the files are laid out for.
rm -rf staged
DESTDIR=$PWD/staged cmake --install "$BUILD" --prefix /usr --component desktop >>install.log 2>&1 ||
  { cat install.log; fail "cmake --install with DESTDIR did not succeed"; }

share=$PREFIX/share
entry=$share/applications/$ID.desktop
metainfo=$share/metainfo/$ID.metainfo.xml
manual=$share/man/man6/$PROGRAM.6.gz
for f in "$entry" "$metainfo" "$manual" "$share/doc/pelmo/copyright" "$share/doc/pelmo/changelog.gz"; do
  [ -s "$f" ] || fail "${f#$PREFIX/} was not installed"
done
for side in 16 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${side}x${side}/apps/$ID.png
  [ -s "$icon" ] || fail "${icon#$PREFIX/} was not installed"
  [ -s "staged/usr/share/icons/hicolor/${side}x${side}/apps/$ID.png" ] || fail "DESTDIR install missed the ${side}x${side} icon"
done
[ -s "staged/usr/share/applications/$ID.desktop" ] || fail "DESTDIR install missed the desktop entry"
# Nothing of the desktop's files lands outside the prefix's share folder.
stray=$(cd "$PREFIX" && find . -type f ! -path './share/*')
[ -z "$stray" ] || fail "files outside share/: $stray"

field() { sed -n "s/^$1=//p" "$entry"; }
[ "$(field Exec)" = "$PROGRAM" ] || fail "Exec is '$(field Exec)', not '$PROGRAM'"
[ "$(field Icon)" = "$ID" ] || fail "Icon is '$(field Icon)', not '$ID'"
[ "$(field StartupWMClass)" = "$ID" ] || fail "StartupWMClass is '$(field StartupWMClass)', not '$ID'"
grep -q "<id>$ID</id>" "$metainfo" || fail "the metainfo's id is not $ID"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $ID.desktop"
grep -q "<binary>$PROGRAM</binary>" "$metainfo" || fail "the metainfo does not provide $PROGRAM"
gzip -t "$manual" || fail "the manual page is not a whole gzip file"
zcat "$manual" | grep -q "^\.TH ${PROGRAM^^} 6 " || fail "the manual page is not ${PROGRAM^^}(6)"
if command -v man >/dev/null 2>&1; then
  # man's own check of the page: any warning of groff's is a fault.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi
echo "ok: the desktop's files installed under $PREFIX and under DESTDIR"
