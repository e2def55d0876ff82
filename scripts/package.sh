#!/usr/bin/env bash
# Builds Quorvant and makes the Debian package quorvant_<version>_amd64.deb
# in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
. scripts/env.sh
cd "$BUILD_DIR"
cpack -G DEB
ls -1 "$PWD"/quorvant_*_amd64.deb
