#!/usr/bin/env bash
# Writes docs/screenshot.png from the built program (needs xwd and ImageMagick
# besides what the tests need).   docs/take_screenshot.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(cd "${1:-build}/bin" && pwd)/quorvant"
work=$(mktemp -d)
trap 'kill ${xvfb:-0} 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
mkdir -p "$work/program"; cp "$program" "$work/program/"
cd "$work"
DISPLAY=:97 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    dbus-run-session -- /usr/bin/python3 "$here/take_screenshot.py" "$work/program/quorvant" "$here/screenshot.png"
