#!/usr/bin/env bash
# Sets up the machine, builds Quorvant and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
. scripts/env.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Quorvant under Xvfb (a virtual X server)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/quorvant"
fi
exec "$BUILD_DIR/bin/quorvant"
