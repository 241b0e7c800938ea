#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a while (default 60 s), starting
# from its seed corpus. Usage: tools/scripts/fuzz.sh [seconds] [target-name...]
# PELMO_FUZZ_JOBS runs that many targets at once (1 by default); their output then comes target by
# target once each ends. PELMO_FUZZ_BUILD names a build tree already configured with -DPELMO_FUZZ=ON
# (./test.sh's build-test) to build and run the targets in; by default they get a tree of their
# own, build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_EACH="${1:-60}"
shift || true
JOBS="${PELMO_FUZZ_JOBS:-1}"
BUILD="${PELMO_FUZZ_BUILD:-build-fuzz}"
if [ -z "${PELMO_FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMO_FUZZ=ON -DPELMO_BUILD_BENCH=OFF >/dev/null
elif ! grep -qx 'PELMO_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "$BUILD is not a tree configured with -DPELMO_FUZZ=ON" >&2
  exit 2
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ls tests/fuzz/*_fuzz.cpp 2>/dev/null | xargs -n1 basename | sed 's/_fuzz\.cpp$//')
fi
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
cmake --build "$BUILD" --target $(printf 'fuzz_%s ' "${targets[@]}")
# Absolute paths: a target that starts the engine changes its working folder, and libFuzzer reads
# and writes its corpus files while the target runs.
top="$(pwd)"
mkdir -p "$BUILD/artifacts"
run_target() {
  local t="$1" work="$BUILD/corpus/$1"
  mkdir -p "$work"
  # A unit that runs longer than PELMO_FUZZ_TIMEOUT seconds (10 by default) is reported and saved
  # like a crash: no reader of this system should take that long on an input of a few kilobytes.
  # The readers log every fault of their input; over millions of inputs that is hundreds of
  # megabytes (the JPEG reader's end-of-data warnings alone) and slows the run. The target's own
  # stderr is closed; libFuzzer's lines and the sanitizers' reports still come through.
  "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
    -timeout="${PELMO_FUZZ_TIMEOUT:-10}" -seed="${PELMO_FUZZ_SEED:-1}" \
    -close_fd_mask=2 -artifact_prefix="$BUILD/artifacts/$t-" "$work" "$top/tests/fuzz/corpus/$t"
}
if [ "$JOBS" -le 1 ]; then
  for t in "${targets[@]}"; do
    echo "== $t"
    run_target "$t"
  done
  exit 0
fi
logs="$BUILD/fuzz-logs"
rm -rf "$logs"
mkdir -p "$logs"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 0.2; done
  ( set +e; run_target "$t" >"$logs/$t.log" 2>&1; echo $? >"$logs/$t.status" ) &
done
wait
failed=()
for t in "${targets[@]}"; do
  echo "== $t"
  cat "$logs/$t.log"
  [ "$(cat "$logs/$t.status" 2>/dev/null)" = 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
