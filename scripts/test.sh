#!/usr/bin/env bash
# Sets up the machine, builds Quorvant with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
. scripts/env.sh
cd "$BUILD_DIR"
ctest --output-on-failure -j "${TEST_JOBS:-2}"
