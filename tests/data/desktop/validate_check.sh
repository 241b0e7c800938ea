#!/usr/bin/env bash
# Runs a validator over a generated desktop file and fails on any error or warning it reports;
# skipped (CTest's 77) when the validator is not installed.
#
#   validate_check.sh desktop <file.desktop>
#   validate_check.sh metainfo <file.metainfo.xml>
set -uo pipefail
kind=$1
file=$2
case $kind in
  desktop) tool=desktop-file-validate; package=desktop-file-utils ;;
  metainfo) tool=appstreamcli; package=appstream ;;
  *) echo "FAIL: unknown kind $kind"; exit 1 ;;
esac
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "SKIP: $tool not found (Debian's $package; tools/scripts/ensure-deps.sh installs it)"
  exit 77
fi
[ -s "$file" ] || { echo "FAIL: $file is missing or empty"; exit 1; }
if [ "$kind" = desktop ]; then
  out=$(desktop-file-validate "$file" 2>&1)
  status=$?
  # Hints are suggestions; errors and warnings are faults a desktop would trip on.
  if [ $status -ne 0 ] || grep -qE ': (error|warning):' <<<"$out"; then
    echo "FAIL: desktop-file-validate $file:"
    echo "$out"
    exit 1
  fi
else
  # --no-net: no web address is fetched; the check is of the file alone. Errors and warnings
  # fail the validation (its exit status); informational notes do not.
  out=$(appstreamcli validate --no-net --no-color "$file" 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: appstreamcli validate $file:"
    echo "$out"
    exit 1
  fi
fi
echo "ok: $tool $file"
[ -n "$out" ] && echo "$out"
exit 0
