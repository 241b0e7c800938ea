#!/usr/bin/env bash
# Applies one-line mutants to a source tree one at a time, rebuilds, runs the tests named for each
# and says whether the tests noticed (some failed) or not. The tree is restored after each mutant.
# Use a copy of the sources and a plain build of it of its own (no sanitizers: quicker to rebuild),
# never a worktree in use.
# Usage: mutants.sh SOURCE_TREE BUILD_TREE LIST [JOBS]
#   LIST: one mutant a line, fields separated by tabs; '#' starts a comment line:
#     id  file  line  from  to  more-tests  test-programs (blank-separated build targets)
#   `from` must occur on the line (the file's path is relative to SOURCE_TREE); its first occurrence
#   becomes `to` (a `to` of "-" deletes `from`: tabs are whitespace to `read`, so an empty field
#   would merge with the next). The test programs are rebuilt and every CTest entry
#   of their suites runs, with the entries `more-tests` (a CTest name pattern, or "-") matches.
#   Results go to stdout and mutants.log beside LIST.
# MUTANTS_SKIP (a CTest name pattern) leaves those entries out of every run: a check that takes
#   minutes and reads none of the code a mutant changes. What is then noticed is a lower bound.
# MUTANTS_TIMEOUT: seconds an entry may take (900); a mutant that hangs a case is noticed there. The
#   entries carry their own time limit, which ctest's --timeout does not override: the build tree is
#   configured with it (PELMO_TEST_TIMEOUT), and the test programs' entries take it when relinked.
# Exit status: 0 when every mutant that built was noticed, 1 otherwise, 2 when BUILD_TREE cannot be
#   configured.
set -u
SRC=${1:?usage: mutants.sh SOURCE_TREE BUILD_TREE LIST [JOBS]}
BUILD=${2:?usage: mutants.sh SOURCE_TREE BUILD_TREE LIST [JOBS]}
LIST=${3:?usage: mutants.sh SOURCE_TREE BUILD_TREE LIST [JOBS]}
JOBS=${4:-3}
LOG="$(dirname "$LIST")/mutants.log"
: >"$LOG"
# The file back as it was, with a new time, so that the next build compiles it again.
restore() {
  cat "$1.unmutated" >"$1"
  rm -f "$1.unmutated"
}
# suites_of PROGRAM...: a CTest name pattern for every entry of the programs' suites.
suites_of() {
  local t program
  for t in "$@"; do
    program=$(find "$BUILD" -type f -name "$t" -perm -u+x | head -n 1)
    [ -n "$program" ] || continue
    "$program" --gtest_list_tests 2>/dev/null | sed -n 's/^\([^ #][^ #]*\)\.\( *#.*\)\{0,1\}$/\1/p'
  done | sed 's/[][\.*^$+?(){}|]/\\&/g' | sort -u | paste -sd'|' | sed 's/.*/^(&)\\./'
}
cmake "$BUILD" -DPELMO_TEST_TIMEOUT="${MUTANTS_TIMEOUT:-900}" >/dev/null || { echo "mutants.sh: $BUILD cannot be configured"; exit 2; }
noticed=0
missed=0
unbuilt=0
while IFS=$'\t' read -r id file line from to regex targets; do
  case "$id" in '' | '#'*) continue ;; esac
  [ "$to" = "-" ] && to=""
  path="$SRC/$file"
  cp "$path" "$path.unmutated"
  if ! python3 - "$path" "$line" "$from" "$to" <<'PY'; then
import sys
path, line, old, new = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
lines = open(path, encoding="utf-8").read().split("\n")
if old not in lines[line - 1]:
    sys.exit("not on line %d: %s" % (line, old))
lines[line - 1] = lines[line - 1].replace(old, new, 1)
open(path, "w", encoding="utf-8").write("\n".join(lines))
PY
    restore "$path"
    echo "$id: cannot apply" | tee -a "$LOG"
    unbuilt=$((unbuilt + 1))
    continue
  fi
  # shellcheck disable=SC2086
  if ! ninja -C "$BUILD" -j "$JOBS" $targets >>"$LOG" 2>&1; then
    result="does not build"
    unbuilt=$((unbuilt + 1))
  elif pattern=$(suites_of $targets) && [ "$regex" != "-" ] && pattern="$pattern|$regex"
       [ "$(cd "$BUILD" && ctest -N -R "$pattern" ${MUTANTS_SKIP:+-E "$MUTANTS_SKIP"} | grep -c 'Test *#')" -eq 0 ]; then
    # A mutant no test ran against is neither noticed nor missed.
    result="no tests matched"
    unbuilt=$((unbuilt + 1))
  elif (cd "$BUILD" && ctest -j "$JOBS" --timeout "${MUTANTS_TIMEOUT:-900}" -R "$pattern" \
          ${MUTANTS_SKIP:+-E "$MUTANTS_SKIP"} >>"$LOG" 2>&1); then
    result="NOT NOTICED"
    missed=$((missed + 1))
  else
    result="noticed"
    noticed=$((noticed + 1))
  fi
  restore "$path"
  printf '%s\t%s:%s\t%s -> %s\t%s\n' "$id" "$file" "$line" "$from" "${to:-(deleted)}" "$result" | tee -a "$LOG"
done <"$LIST"
echo "noticed $noticed of $((noticed + missed)) that built ($unbuilt did not build, apply or reach a test)" | tee -a "$LOG"
[ "$missed" -eq 0 ]
