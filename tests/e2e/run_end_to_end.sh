#!/usr/bin/env bash
# Runs the end-to-end test of the real program: its own binary, copied into a
# fresh folder (so its data files land beside the copy), a fresh config
# folder, under its own Xvfb and D-Bus session with the accessibility bus.
#   run_end_to_end.sh <path to quorvant>
# Exits 77 (skipped) when the machine lacks what the test needs.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/start_xvfb.sh"

for tool in Xvfb dbus-run-session /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi, Xlib' 2>/dev/null || { echo "SKIP: python3-pyatspi / python3-xlib missing"; exit 77; }

work=$(mktemp -d /tmp/quorvant-e2e-XXXXXX)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
start_xvfb 1280x1024

mkdir -p "$work/program" "$work/config" "$work/data" "$work/cache"
cp "$program" "$work/program/quorvant"

export DISPLAY="$display"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
unset QT_ACCESSIBILITY || true
dbus-run-session -- /usr/bin/python3 "$here/end_to_end.py" "$work/program/quorvant" "$work"
