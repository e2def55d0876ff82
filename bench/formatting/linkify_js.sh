#!/usr/bin/env bash
# The link conversion beside the JavaScript linkifiers a web developer would
# use (linkify-it and linkifyjs from npm, installed into BUILD/bench-js), on
# the same 1 MiB message:
#   bench/formatting/linkify_js.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cmake --build "$build" --target bench_convert_links -j "${JOBS:-2}" > /dev/null
js="$build/bench-js"
if [ ! -d "$js/node_modules/linkify-it" ] || [ ! -d "$js/node_modules/linkifyjs" ]; then
    mkdir -p "$js"
    npm install --prefix "$js" --no-save --no-audit --no-fund --loglevel=error linkify-it@5 linkifyjs@4 > /dev/null
fi
"$build/bin/bench_convert_links" --write-body "$js/body.txt"
cp "$here/linkify_js.mjs" "$js/linkify_js.mjs"
"$build/bin/bench_convert_links" | grep '^convertMessage'
node "$js/linkify_js.mjs" "$js/body.txt"
