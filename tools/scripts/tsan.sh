#!/usr/bin/env bash
# ThreadSanitizer over the threaded code: builds the test programs of the platform's audio and
# files, the binding's install and update, the storefront's staging and download, and the game's
# music, sound and background save in a tree of its own (build-tsan, -DPELMO_TSAN=ON), then runs
# their suites with the first race, or any other report, failing the suite. Exits 0 when every
# suite ran clean, 1 when a suite failed or reported, 2 when the build failed.
# Usage: tools/scripts/tsan.sh [extra ctest arguments...]
#   PELMO_TSAN_BUILD  the tree (default build-tsan); PELMO_TSAN_JOBS  build and test jobs (nproc).
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD="${PELMO_TSAN_BUILD:-build-tsan}"
JOBS="${PELMO_TSAN_JOBS:-$(nproc)}"

# The folders whose suites run: every suite defined in one of them, so a new case of the threaded
# code is checked with no edit here.
FOLDERS=(
  tests/platform/audio tests/platform/files tests/platform/fluid
  tests/lib
  tests/storefront/frontend/update tests/storefront/frontend/download tests/storefront/frontend/http
  tests/engine/music tests/engine/sound tests/engine/settings_writer_test.cpp
)
PROGRAMS=(platform_tests binding_tests storefront_frontend_tests engine_tests)

suites=$(grep -rhoE '^ *(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\( *[A-Za-z0-9_]+' \
           --include='*_test.cpp' "${FOLDERS[@]}" | sed -E 's/.*\( *//' | sort -u | paste -sd'|')
[ -n "$suites" ] || { echo "tsan.sh: no suites found" >&2; exit 2; }
# A CTest entry is "Suite.*", "Instance/Suite.*" or one of a suite's parts, "Suite.* (1 of 3)".
filter="^([A-Za-z0-9_]+/)?($suites)\\."

# ccache where installed (it is not among the build's packages).
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" -DPELMO_TSAN=ON -DPELMO_BUILD_BENCH=OFF >/dev/null || exit 2
cmake --build "$BUILD" -j "$JOBS" --target "${PROGRAMS[@]}" || exit 2

# halt_on_error: the first report ends the process with TSan's exit code, so the suite fails even
# when the race did not change what its cases checked. Reports inside outside libraries we cannot
# change are named, each with its reason, in tests/tsan.supp.
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$(pwd)/tests/tsan.supp}"
# Runtimes before LLVM 17 take a thread's dynamic TLS block (a dlopened library's thread_local, such
# as the storefront's staging worker's) for one of glibc 2.19-2.24's mmapped blocks whenever the
# block malloc gave glibc >= 2.25 happens to start 16 bytes into a page, read its "size" from the
# bytes before it, and die resetting the shadow of terabytes ("ThreadSanitizer failed to allocate
# ... bytes at address 8...": about 1 run in 2 of a suite that loads the library on a worker, every
# run without ASLR). LLVM 17 asks its own allocator for the block's bounds instead. The block is a
# malloc allocation, which the interceptor of malloc already hands the thread clean, so these
# runtimes leave __tls_get_addr alone; put first, so TSAN_OPTIONS given by the caller still rules.
clang_major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
if [ "${clang_major:-0}" -lt 17 ]; then TSAN_OPTIONS="intercept_tls_get_addr=0:$TSAN_OPTIONS"; fi
export TSAN_OPTIONS
(cd "$BUILD" && ctest -j "$JOBS" --output-on-failure -R "$filter" "$@") || exit 1
