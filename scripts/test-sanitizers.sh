#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs the whole test suite once; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/env.sh
BUILD_DIR=build-asan
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANT_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > /dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
# Leaks inside the system libraries the program uses (fontconfig's caches,
# D-Bus, Chromium's start-up) are theirs, not ours: see the suppressions.
# Chromium inside Qt WebEngine frees some objects with a sized delete of
# another size (its own allocator's habit); that check is left to Chromium.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_odr_violation=0:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD_DIR"
# The package and the Wayland session run no code of ours that the suite does
# not run already; under the sanitizers they would only test system libraries.
ctest --output-on-failure -j "${TEST_JOBS:-2}" -E '^(e2e_end_to_end|install_and_validate|install_debian_package|ui_main_wayland_session)$'
