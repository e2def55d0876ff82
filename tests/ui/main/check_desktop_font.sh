#!/usr/bin/env bash
# The real program on X11 takes its text size from the desktop as Qt's
# platform theme reads it: without a desktop font setting its main window has
# the designed width (743 pixels); with KDE's font at 11 points (kdeglobals)
# it is 11/9 of that (908).
#   check_desktop_font.sh <path to quorvant>
# Exits 77 (skipped) when the machine lacks what the test needs.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../support/start_xvfb.sh"

for tool in Xvfb xdotool /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib missing"; exit 77; }

work=$(mktemp -d /tmp/quorvant-font-XXXXXX)
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1600x1200

title="Quorvant by Velliant"
status=0

# Starts a fresh copy (its data beside it, its own config folder) in the
# environment given, prints its main window's width and closes it.
main_window_width() {
    local run="$work/$1" id="" width
    shift
    mkdir -p "$run/program" "$run/config" "$run/data" "$run/cache" "$run/runtime"
    chmod 700 "$run/runtime"
    cp "$program" "$run/program/quorvant"
    for line in "$@"; do
        case "$line" in
            kdeglobals:*) printf '[General]\nfont=%s\n' "${line#kdeglobals:}" >"$run/config/kdeglobals" ;;
        esac
    done
    env -u XDG_CURRENT_DESKTOP -u KDE_SESSION_VERSION -u QT_QPA_PLATFORMTHEME \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" \
        XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
        $(for line in "$@"; do case "$line" in *=*) echo "$line" ;; esac; done) \
        "$run/program/quorvant" >"$run/program.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 600); do
        id=$(DISPLAY="$display" xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "no main window in $1"; cat "$run/program.log" >&2
        echo 0
    else
        width=$(DISPLAY="$display" xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
        echo "$width"
    fi
    DISPLAY="$display" /usr/bin/python3 "$here/../../support/close_window.py" "$title" 10 >/dev/null || true
    for _ in $(seq 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

plain=$(main_window_width plain)
[ "$plain" = 743 ] || { echo "without a desktop font setting the main window is $plain wide, not 743"; status=1; }

kde=$(main_window_width kde XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 \
    "kdeglobals:DejaVu Sans,11,-1,5,50,0,0,0,0,0")
[ "$kde" = 908 ] || { echo "with KDE's font at 11 points the main window is $kde wide, not 908"; status=1; }
exit $status
