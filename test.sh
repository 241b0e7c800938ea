#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test
# suite, then the readers of outside data under libFuzzer for a few seconds each. Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")"

tools/scripts/ensure-deps.sh
JOBS="$(nproc)"
# One build serves both: with clang and its libFuzzer, the sanitizer build also carries libFuzzer's
# coverage in every library and links the fuzz targets as libFuzzer programs, which the suite runs
# on their seed corpora and which then fuzz. Without it GCC builds the suite and the fuzz targets
# replay their seeds through a driver of their own.
if command -v clang++ >/dev/null && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  FUZZ=ON CC="$(command -v clang)" CXX="$(command -v clang++)"
else
  FUZZ=OFF CC="$(command -v gcc)" CXX="$(command -v g++)"
fi
# A tree made with the other compiler is configured afresh: CMake keeps a tree's compiler for good.
if [ -f build-test/CMakeCache.txt ] &&
   ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$CXX" build-test/CMakeCache.txt; then
  rm -rf build-test/CMakeCache.txt build-test/CMakeFiles
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CC" \
  -DCMAKE_CXX_COMPILER="$CXX" -DPELMO_SANITIZE=ON -DPELMO_FUZZ="$FUZZ" -DPELMO_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j "$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}"
(cd build-test && ctest -j "$JOBS" --output-on-failure --timeout 300)

# The readers of outside data under libFuzzer for a few seconds each. The seed corpora already ran
# in CTest above.
if [ "$FUZZ" = ON ]; then
  PELMO_FUZZ_BUILD=build-test PELMO_FUZZ_JOBS="${PELMO_FUZZ_JOBS:-$JOBS}" \
    tools/scripts/fuzz.sh "${PELMO_FUZZ_SECONDS:-5}" >build-test/fuzz.log 2>&1 \
    || { tail -n 40 build-test/fuzz.log; exit 1; }
  grep -E '^== |^Done' build-test/fuzz.log
else
  echo "clang with libFuzzer not found: fuzz targets ran only on their seed corpora."
fi
