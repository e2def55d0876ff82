#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the program, its help, the menu entry, the icons and the metainfo, with the
# desktop's own validators.
#   check_install.sh <build dir>
set -euo pipefail
build="$1"
stage=$(mktemp -d)
cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$stage"
}
trap cleanup EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

id=example.quorvant.Quorvant
expect=(
    usr/bin/quorvant
    usr/share/quorvant/Help.rtf
    usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/$id.svg
)
for size in 16 24 32 48 64 128 256; do expect+=(usr/share/icons/hicolor/${size}x${size}/apps/$id.png); done
status=0
for file in "${expect[@]}"; do
    if [ ! -s "$stage/$file" ]; then echo "missing after install: /$file"; status=1; fi
done
[ -x "$stage/usr/bin/quorvant" ] || { echo "the program is not executable"; status=1; }

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$stage/usr/share/applications/$id.desktop" || status=1
else
    echo "SKIP: desktop-file-validate missing"; exit 77
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml" || status=1
else
    echo "SKIP: appstreamcli missing"; exit 77
fi

# The installed program keeps its data in the user's data folder, never beside
# itself, even where it could write (the staged prefix is ours).
home="$stage/home"
mkdir -p "$home/config" "$home/data" "$home/cache"
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" HOME="$home" \
    QT_QPA_PLATFORM=offscreen "$stage/usr/bin/quorvant" >"$home/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 1200); do
    [ -e "$home/data/Quorvant/sizes.txt" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=
for name in htmltemp.txt messages.txt posts.txt posts2.txt sizes.txt; do
    [ -e "$home/data/Quorvant/$name" ] || { echo "the installed program did not create ~/.local/share/Quorvant/$name"; status=1; }
done
if ls "$stage/usr/bin" | grep -v '^quorvant$'; then
    echo "the installed program wrote beside itself (above)"; status=1
fi
[ $status -eq 0 ] || cat "$home/program.log"
exit $status
