#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the program, its help, the menu entry, the icons and the metainfo, with the
# desktop's own validators.
#   check_install.sh <build dir>
set -euo pipefail
build="$1"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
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
exit $status
