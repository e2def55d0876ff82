#!/usr/bin/env bash
# Quorvant's hot paths beside the least work a program of their kind could do,
# in one table: for each, Quorvant's median, the floor's median, their ratio,
# the median (min/max) of the ratios of each pair of runs made one after the
# other, and the min/max of both over alternating runs (the machine may be
# shared and busy, so only the ratios of runs made side by side mean
# something; the pair ratios are the least moved by a change of load).
#
#   bench/floor/run.sh [build-dir] [start-up runs]
#
# Builds what it needs in build-dir (default: build; with NO_BUILD=1 it uses
# the programs already in build-dir/bin as they are), then runs:
#   floor_autoinsert   auto-insert on 150 KiB, 1 MiB and 5 MiB posting pages
#                      against one runJavaScript that sets the text area's value;
#   floor_paste        Paste Message of 10 KiB, 50 KiB and 200 KiB into a
#                      text area against one execCommand insertHTML of the
#                      same text in the page (one editing step);
#   floor_convert      convertLinks on 1 MiB against one copy of the input;
#   floor_reply_check  a check run of 1,000 threads against the raw C client
#                      floor_client, both on floor_client's loopback server;
#                      then the same run in the "Your Posts" pane with the
#                      window's status bar;
#   floor_spelling     a keystroke in a 1 MiB message and opening a 5 MiB draft
#                      in the message box with spelling on (Enchant, en_US)
#                      against the same box with it off;
#   map_wait           the program's start to its main window's map event on a
#                      private Xvfb, against floor_window (a QMainWindow with
#                      one QWebEngineView on about:blank) and against the
#                      same window shown after a 150 ms splash (floor_window
#                      splash: the later of the two floors, which is
#                      Quorvant's), each run a first start in fresh folders;
#                      then the total Pss of each with its browser processes
#                      5 s after the start.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")"
startRuns="${2:-11}"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

targets=(quorvant floor_window map_wait floor_client floor_autoinsert floor_paste floor_convert floor_reply_check floor_spelling)
if [ "${NO_BUILD:-0}" != 1 ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}" >/dev/null
fi
bin="$build/bin"

rows=$(mktemp)
scratch=$(mktemp -d)
. "$root/tests/support/start_xvfb.sh"
cleanup() {
    stop_xvfb
    rm -rf "$scratch" "$rows"
}
trap cleanup EXIT

# Runs one benchmark, keeps its rows; shows its messages only when it fails.
bench() { # name [environment...]
    echo "$1..." >&2
    if ! env "${@:2}" "$bin/$1" >"$scratch/$1.out" 2>"$scratch/$1.err"; then
        cat "$scratch/$1.out" "$scratch/$1.err" >&2
        echo "$1 failed" >&2
        exit 1
    fi
    grep -P '^row\t' "$scratch/$1.out" >>"$rows"
}
bench floor_autoinsert QT_QPA_PLATFORM=offscreen
bench floor_paste QT_QPA_PLATFORM=offscreen
bench floor_convert
bench floor_reply_check QT_QPA_PLATFORM=offscreen
bench floor_spelling QT_QPA_PLATFORM=offscreen

echo "start-up..." >&2
start_xvfb 1280x1024
export DISPLAY="$display"
unset QT_QPA_PLATFORM

# One first start of a program: prints "<ms to map> <Pss KiB>".
startOnce() { # title pss-seconds program [argument]
    local work
    work=$(mktemp -d "$scratch/run.XXXXXX")
    cp "$3" "$work/program"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        "$bin/map_wait" "$1" "$2" "$work/program" ${4:+"$4"}
    rm -rf "$work"
}
quorvantTitle="Quorvant by Velliant"
floorTitle="Floor window"
startOnce "$quorvantTitle" 0 "$bin/quorvant" >/dev/null # warm the file cache
startOnce "$floorTitle" 0 "$bin/floor_window" >/dev/null
qTimes=() fTimes=() sTimes=() qsTimes=() qPss=() fPss=()
# Start-up pairs: which of the two starts first alternates, so that neither
# always meets the machine the other one warmed.
startPairs() { # quorvant-times-array floor-times-array [floor_window argument]
    local -n quorvantOut=$1 floorOut=$2
    local run
    for run in $(seq "$startRuns"); do
        if (( run % 2 )); then
            quorvantOut+=("$(startOnce "$quorvantTitle" 0 "$bin/quorvant" | cut -d' ' -f1)")
            floorOut+=("$(startOnce "$floorTitle" 0 "$bin/floor_window" ${3:+"$3"} | cut -d' ' -f1)")
        else
            floorOut+=("$(startOnce "$floorTitle" 0 "$bin/floor_window" ${3:+"$3"} | cut -d' ' -f1)")
            quorvantOut+=("$(startOnce "$quorvantTitle" 0 "$bin/quorvant" | cut -d' ' -f1)")
        fi
    done
}
startPairs qTimes fTimes
# Against the window behind the splash, in pairs of their own.
startPairs qsTimes sTimes splash
for run in 1 2 3; do
    qPss+=("$(startOnce "$quorvantTitle" 5 "$bin/quorvant" | awk '{print $2 / 1024}')")
    fPss+=("$(startOnce "$floorTitle" 5 "$bin/floor_window" | awk '{print $2 / 1024}')")
done
series() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%s\t%s\t%s", a[int((NR+1)/2)], a[1], a[NR]}'; }
# The ratios of the runs made one after the other: "quorvant... -- floor...".
pairs() {
    local -a q=() f=() ratios=()
    while [ "$1" != -- ]; do q+=("$1"); shift; done
    shift
    f=("$@")
    for i in "${!q[@]}"; do ratios+=("$(awk -v q="${q[$i]}" -v f="${f[$i]}" 'BEGIN {printf "%.3f", (f > 0 ? q / f : 0)}')"); done
    series "${ratios[@]}"
}
printf 'row\t%s\t%s\t%s\t%s\t%s\t%s\n' "Start-up to main window mapped | QMainWindow + one QWebEngineView on about:blank" ms "$startRuns" \
    "$(series "${qTimes[@]}")" "$(series "${fTimes[@]}")" "$(pairs "${qTimes[@]}" -- "${fTimes[@]}")" >>"$rows"
printf 'row\t%s\t%s\t%s\t%s\t%s\t%s\n' "Start-up to main window mapped | the same window after a 150 ms splash" ms "$startRuns" \
    "$(series "${qsTimes[@]}")" "$(series "${sTimes[@]}")" "$(pairs "${qsTimes[@]}" -- "${sTimes[@]}")" >>"$rows"
printf 'row\t%s\t%s\t%s\t%s\t%s\t%s\n' "Total Pss 5 s after start | the same minimal program" MiB 3 \
    "$(series "${qPss[@]}")" "$(series "${fPss[@]}")" "$(pairs "${qPss[@]}" -- "${fPss[@]}")" >>"$rows"

awk -F'\t' '
function fmt(v) { return v >= 100 ? sprintf("%.0f", v) : (v >= 10 ? sprintf("%.1f", v) : (v >= 1 ? sprintf("%.2f", v) : sprintf("%.3f", v))) }
BEGIN {
    print "| Hot path | Quorvant median | Floor | Floor median | Ratio | Pair ratios: median (min / max) | Quorvant min / max | Floor min / max | Runs |"
    print "|---|---|---|---|---|---|---|---|---|"
}
{
    split($2, label, " [|] ")
    unit = $3
    printf "| %s | %s %s | %s | %s %s | %.2f× | %.2f× (%.2f / %.2f) | %s / %s | %s / %s | %s |\n", label[1], fmt($5), unit, label[2], fmt($8), unit, $5 / $8, $11, $12, $13, fmt($6), fmt($7), fmt($9), fmt($10), $4
}' "$rows"
