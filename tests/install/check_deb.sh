#!/usr/bin/env bash
# Makes the Debian package, checks it with lintian, installs it with apt-get,
# starts the installed program under its own Xvfb, sees the main window,
# closes it as a user would, checks that the data went to the user's data
# folder, and removes the package.
#   check_deb.sh <build dir>
# Exits 77 (skipped) when not root or when a tool is missing.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/start_xvfb.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
for tool in cpack apt-get dpkg-shlibdeps lintian Xvfb /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib missing"; exit 77; }
if dpkg-query -W -f='${Status}' quorvant 2>/dev/null | grep -q 'ok installed'; then
    echo "SKIP: a quorvant package is installed on this machine already; it is left alone"; exit 77
fi

work=$(mktemp -d /tmp/quorvant-deb-XXXXXX)
installed=
cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
    stop_xvfb
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvant >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The package, made in a scratch folder from the build.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/quorvant_*_amd64.deb)
echo "package: $(basename "$deb")"
status=0

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6webenginewidgets6 libsodium23 libqt6keychain1; do
    echo "$depends" | grep -q "$lib" || { echo "dependency on $lib missing"; status=1; }
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quorvant ./usr/share/quorvant/Help.rtf ./usr/share/applications/example.quorvant.Quorvant.desktop \
    ./usr/share/metainfo/example.quorvant.Quorvant.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/example.quorvant.Quorvant.svg \
    ./usr/share/icons/hicolor/48x48/apps/example.quorvant.Quorvant.png ./usr/share/doc/quorvant/copyright; do
    echo "$contents" | grep -q " $file\$" || { echo "not in the package: $file"; status=1; }
done

lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian reports errors"; status=1; }

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; exit 1; }
installed=1
[ -x /usr/bin/quorvant ] || { echo "/usr/bin/quorvant missing after install"; exit 1; }

start_xvfb 1280x1024

home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/cache"
(cd / && env DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" /usr/bin/quorvant >"$work/program.log" 2>&1) &
program_pid=$!

DISPLAY="$display" /usr/bin/python3 "$here/../support/close_window.py" "Quorvant by Velliant" 90 || status=1
for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program did not end after its main window was closed"; status=1
fi
program_pid=

for name in htmltemp.txt messages.txt posts.txt posts2.txt sizes.txt; do
    [ -f "$home/data/Quorvant/$name" ] || { echo "not in the user's data folder: $name"; status=1; }
    [ ! -e "/usr/bin/$name" ] || { echo "written beside the program: /usr/bin/$name"; status=1; }
done
# The shutdown sequence ran: the last format position is written on close.
grep -q '^lastConvert=' "$home/config/Quorvant/Quorvant.ini" 2>/dev/null \
    || { echo "the settings were not written at close"; status=1; }

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvant >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; status=1; }
installed=
[ ! -e /usr/bin/quorvant ] || { echo "/usr/bin/quorvant still there after removal"; status=1; }
[ $status -eq 0 ] || { echo "--- program output"; cat "$work/program.log"; }
exit $status
