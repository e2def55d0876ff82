#!/usr/bin/env bash
# Runs a test program as a native Wayland client of its own Weston compositor
# (private runtime folder and socket). Weston's headless backend has no seat,
# so no window ever gets the keyboard; Weston runs with its X11 backend on a
# private Xvfb instead, which gives it a keyboard and a pointer. The program
# itself never sees X11: it only talks Wayland to Weston.
#   run_on_weston.sh <test program> [arguments...]
# Exits 77 (skipped) when Weston or Qt's Wayland plugin is missing.
set -euo pipefail
. "$(dirname "$0")/start_xvfb.sh"
for tool in weston Xvfb; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
plugin_found=
for dir in /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms /usr/lib/qt6/plugins/platforms; do
    [ -e "$dir/libqwayland-generic.so" ] && plugin_found=1
done
[ -n "$plugin_found" ] || { echo "SKIP: qt6-wayland missing"; exit 77; }

runtime=$(mktemp -d /tmp/quorvant-wayland-XXXXXX)
chmod 700 "$runtime"
socket=quorvant-test
cleanup() {
    [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$runtime"
}
trap cleanup EXIT
start_xvfb 1400x1100
DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --socket="$socket" --idle-time=0 \
    --width=1280 --height=1024 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do [ -S "$runtime/$socket" ] && break; sleep 0.05; done
[ -S "$runtime/$socket" ] || { echo "weston did not start:"; cat "$runtime/weston.log"; exit 1; }

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" || status=$?
[ $status -eq 0 ] || { echo "--- weston log"; tail -20 "$runtime/weston.log"; }
exit $status
