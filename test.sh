#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test
# suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

tools/scripts/ensure-deps.sh
JOBS="$(nproc)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMO_SANITIZE=ON -DPELMO_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j "$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}"
(cd build-test && ctest -j "$JOBS" --output-on-failure --timeout 300)

# The readers of outside data under libFuzzer for a few seconds each (clang only). The seed corpora
# already ran in CTest above.
if command -v clang++ >/dev/null && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  PELMO_FUZZ_JOBS="${PELMO_FUZZ_JOBS:-$JOBS}" tools/scripts/fuzz.sh "${PELMO_FUZZ_SECONDS:-5}" >build-fuzz.log 2>&1 \
    || { tail -n 40 build-fuzz.log; exit 1; }
  grep -E '^== |^Done' build-fuzz.log
else
  echo "clang with libFuzzer not found: fuzz targets ran only on their seed corpora."
fi
