#!/usr/bin/env bash
# Start-up figures of the real program: time from process start until the
# main window is mapped on the X server, and the peak memory (VmHWM) of the
# program with its browser processes 3 s after the start, over several runs.
#
#   bench/app/bench_startup.sh [build-dir] [runs]
#
# Runs under its own Xvfb; each run gets a fresh data folder (a copy of the
# executable) and a fresh config folder, so every run is a first start. The
# map is seen as it happens (bench/floor/map_wait listens for the window's
# map event on the X server), not polled for. bench/floor/run.sh puts the same
# figure beside a minimal browser window.
set -euo pipefail
build="${1:-build}"
runs="${2:-7}"
program="$(cd "$build/bin" && pwd)/quorvant"
mapWait="$(cd "$build/bin" && pwd)/map_wait"
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }
[ -x "$mapWait" ] || { echo "no $mapWait; build the target map_wait (needs libx11-dev)" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
unset QT_QPA_PLATFORM

. "$(dirname "$0")/../../tests/support/start_xvfb.sh"
trap stop_xvfb EXIT
start_xvfb 1280x1024
export DISPLAY="$display"

times=()
mems=()
for run in $(seq "$runs"); do
    work=$(mktemp -d)
    cp "$program" "$work/quorvant"
    read -r ms _ mem < <(XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        "$mapWait" "Quorvant by Velliant" 3 "$work/quorvant")
    rm -rf "$work"
    times+=("${ms%.*}")
    mems+=("$mem")
    echo "run $run: main window mapped after ${ms} ms, peak memory $(( mem / 1024 )) MiB"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median time to main window: $(median "${times[@]}") ms over $runs runs"
echo "median peak memory (program + browser processes): $(( $(median "${mems[@]}") / 1024 )) MiB"
