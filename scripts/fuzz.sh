#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a fixed
# time on a scratch copy of its seed corpus (the repository's corpus is never
# written to). Fails when any target finds a crash, a leak, a time-out, too
# much memory or a difference from what it checks against.
#
#   scripts/fuzz.sh [seconds-per-target] [target-name...]
#
# seconds-per-target defaults to 60; target names are those of fuzz/, e.g.
# "page_scan" (all of them when none is given). Inputs that made a target
# fail are kept in $FUZZ_BUILD_DIR/fuzz-findings (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
case "$seconds" in
    ''|*[!0-9]*|0) echo "usage: scripts/fuzz.sh [seconds-per-target (1 or more)] [target-name...]" >&2; exit 2 ;;
esac

scripts/setup.sh
. scripts/env.sh
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVANT_FUZZ=ON -DQUORVANT_BUILD_TESTS=OFF -DQUORVANT_BUILD_BENCH=OFF > /dev/null
cmake --build "$build_dir" --target quorvant_fuzzers -j "$JOBS"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in fuzz/*_fuzz.cpp; do
        name="$(basename "$source" _fuzz.cpp)"
        targets+=("$name")
    done
fi

findings="$(cd "$build_dir" && pwd)/fuzz-findings"
mkdir -p "$findings"
# Scratch space in memory where there is some: the file readers' targets
# write their data files on every run, and a disk's sync makes that slow.
scratch="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work="$(mktemp -d "$scratch/quorvant-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The targets' scratch data folders go here too.
mkdir -p "$work/tmp"

failed=()
summary=()
for name in "${targets[@]}"; do
    binary="$build_dir/bin/${name}_fuzz"
    if [ ! -x "$binary" ]; then
        echo "no fuzz target named $name" >&2
        failed+=("$name")
        continue
    fi
    corpus="$work/corpus/$name"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -R "fuzz/corpus/$name/." "$corpus/"
    fi
    options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$findings/$name-")
    if [ -f "fuzz/$name.dict" ]; then
        options+=(-dict="fuzz/$name.dict")
    fi
    if [ -f "fuzz/$name.options" ]; then
        read -r -a extra < "fuzz/$name.options"
        options+=("${extra[@]}")
    fi
    log="$work/$name.log"
    echo "== $name: ${seconds} s"
    status=0
    TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen "$binary" "${options[@]}" "$corpus" > "$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    took="$(sed -n 's/.*Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -n 1)"
    if [ "$status" -ne 0 ]; then
        echo "!! $name failed (exit $status); its log:"
        grep -v '^#[0-9]' "$log" | tail -n 60 || true
        cp "$log" "$findings/$name.log"
        failed+=("$name")
        summary+=("$(printf '%-20s FAILED after %s runs' "$name" "${runs:-?}")")
    else
        summary+=("$(printf '%-20s %6s s %12s runs  corpus %s inputs' "$name" "${took:-$seconds}" "${runs:-?}" \
            "$(find "$corpus" -type f | wc -l)")")
    fi
done

echo
echo "Fuzzing summary (${seconds} s per target):"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]} (inputs and logs in $findings)"
    exit 1
fi
echo "No target found a fault."
