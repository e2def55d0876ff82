#!/usr/bin/env bash
# The real forums of the forum kit (MyBB and NodeBB on loopback), for the tests
# that post to a real forum and read back what it stored.
#   forums.sh setup BUILD_DIR      set up (minutes the first time, then seconds) and start
#   forums.sh cleanup BUILD_DIR    stop them
# The work folder is BUILD_DIR/forums; setup writes forums.jsonl there (one
# JSON line per forum, as the kit prints it) and kit (the kit's folder), which
# the tests read. The kit is looked for in $QUORVANT_FORUM_KIT, beside the
# project (../shared/forums), beside the main checkout of a git worktree and
# beside the local checkout a clone was made from.
# Each build folder has loopback addresses of its own (127.X.Y.2, .3 and .9,
# X and Y from the folder's path), so that several build folders can run their
# forums at once. Exits 77 (skipped) when the kit is missing.
set -euo pipefail
action=${1:?usage: forums.sh setup|cleanup BUILD_DIR}
build=$(cd "${2:?usage: forums.sh setup|cleanup BUILD_DIR}" && pwd)
work=$build/forums
root=$(cd "$(dirname "$0")/../.." && pwd)

find_kit() {
    local candidates=()
    [ -n "${QUORVANT_FORUM_KIT:-}" ] && candidates+=("$QUORVANT_FORUM_KIT")
    candidates+=("$root/../shared/forums")
    local common
    if common=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
        candidates+=("$(dirname "$common")/../shared/forums")
    fi
    # A clone of a local checkout (CI clones the project afresh elsewhere):
    # beside the checkout it came from.
    local origin
    if origin=$(git -C "$root" remote get-url origin 2>/dev/null) && [ -d "$origin" ]; then
        candidates+=("$origin/../shared/forums")
    fi
    local kit
    for kit in "${candidates[@]}"; do
        if [ -f "$kit/setup.sh" ] && [ -f "$kit/forumctl.py" ]; then
            (cd "$kit" && pwd)
            return 0
        fi
    done
    return 1
}

case $action in
setup)
    if ! kit=$(find_kit); then
        echo "SKIP: the forum kit is missing (looked in \$QUORVANT_FORUM_KIT and ../shared/forums); the tests on real forums are skipped"
        rm -f "$work/forums.jsonl" "$work/kit"
        exit 77
    fi
    mkdir -p "$work"
    hash=$(printf '%s' "$work" | cksum | cut -d' ' -f1)
    base=127.$((hash % 254 + 1)).$((hash / 254 % 256)).2
    # A setup that fails leaves nothing running.
    trap 'rc=$?; [ $rc = 0 ] || bash "$kit/stop.sh" --work "$work" >/dev/null 2>&1 || true' EXIT
    started=$SECONDS
    rm -f "$work/forums.jsonl"
    bash "$kit/setup.sh" --work "$work" --addr-base "$base" > "$work/forums.jsonl.tmp"
    [ "$(grep -c '"forum"' "$work/forums.jsonl.tmp")" = 2 ] || { echo "setup.sh did not describe both forums" >&2; exit 1; }
    mv -f "$work/forums.jsonl.tmp" "$work/forums.jsonl"
    printf '%s\n' "$kit" > "$work/kit"
    echo "forums running from $work (addresses $base and on), set up in $((SECONDS - started)) s:"
    cat "$work/forums.jsonl"
    ;;
cleanup)
    kit=$(cat "$work/kit" 2>/dev/null || find_kit || true)
    if [ -z "$kit" ] || [ ! -f "$work/kit.env" ]; then
        echo "no forums to stop"
        exit 0
    fi
    bash "$kit/stop.sh" --work "$work"
    ;;
*)
    echo "usage: forums.sh setup|cleanup BUILD_DIR" >&2
    exit 2
    ;;
esac
