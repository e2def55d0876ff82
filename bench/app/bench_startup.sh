#!/usr/bin/env bash
# Start-up figures of the real program: time from process start until the
# main window is mapped on the X server, and the peak memory (VmHWM) of the
# program with its browser processes, over several runs.
#
#   bench/app/bench_startup.sh [build-dir] [runs]
#
# Runs under its own Xvfb; each run gets a fresh data folder (a copy of the
# executable) and a fresh config folder, so every run is a first start.
set -euo pipefail
build="${1:-build}"
runs="${2:-7}"
program="$(cd "$build/bin" && pwd)/quorvant"
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool missing (scripts/setup.sh installs it)" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

display=":$(( (RANDOM % 400) + 200 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

tree_hwm_kib() { # sum of VmHWM over a process and its descendants
    local total=0 pid
    for pid in $1 $(pgrep -P "$1" 2>/dev/null) $(for c in $(pgrep -P "$1" 2>/dev/null); do pgrep -P "$c"; done); do
        local v
        v=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        total=$(( total + ${v:-0} ))
    done
    echo "$total"
}

times=()
mems=()
for run in $(seq "$runs"); do
    work=$(mktemp -d)
    cp "$program" "$work/quorvant"
    start=$(date +%s%N)
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        "$work/quorvant" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "Quorvant by Velliant" >/dev/null
    shown=$(date +%s%N)
    sleep 3 # let the browser settle before reading the peak memory
    mem=$(tree_hwm_kib "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$work"
    ms=$(( (shown - start) / 1000000 ))
    times+=("$ms")
    mems+=("$mem")
    echo "run $run: main window shown after ${ms} ms, peak memory $(( mem / 1024 )) MiB"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median time to main window: $(median "${times[@]}") ms over $runs runs"
echo "median peak memory (program + browser processes): $(( $(median "${mems[@]}") / 1024 )) MiB"
