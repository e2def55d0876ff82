#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) on Debian 13 "trixie": in a
# Debian 13 system folder made with debootstrap, on the commit checked out
# here (changes not committed yet are not part of the run). Needs root.
#
#   scripts/test-debian13.sh [command...]
#
# runs the command instead, in the project's folder inside (for example
# 'cd build && ctest -R e2e'), after the same preparation.
#
# The system folder is kept ($QUORVANT_DEBIAN13_DIR, by default
# /var/cache/quorvant/debian13) with the packages, the web editors, ccache and
# the build inside it, so a second run only brings the new commit over and
# rebuilds what changed. Delete the folder to start from a fresh Debian 13.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout="$PWD"

if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/test-debian13.sh needs root (debootstrap, mounts and chroot)" >&2
    exit 2
fi

root="${QUORVANT_DEBIAN13_DIR:-/var/cache/quorvant/debian13}"
mirror="${QUORVANT_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
started=$(date +%s)

# The commands run inside with a clean environment of their own: nothing of
# this machine's PATH or tools leaks into the Debian 13 run.
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
        DEBIAN_FRONTEND=noninteractive \
        ${JOBS:+JOBS="$JOBS"} ${TEST_JOBS:+TEST_JOBS="$TEST_JOBS"} \
        "$@"
}

if [ ! -e "$root/.quorvant-base" ]; then
    if ! command -v debootstrap > /dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
    fi
    echo "Making a Debian 13 system folder in $root"
    rm -rf "$root"
    mkdir -p "$(dirname "$root")"
    debootstrap --variant=minbase trixie "$root" "$mirror"
    # No service starts inside the folder while packages are installed.
    printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    touch "$root/.quorvant-base"
fi

mounted=()
cleanup() {
    local status=$?
    # Whatever a test left running inside (a display server, a bus) ends
    # first, or the folder's mounts stay busy.
    local proc pid
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
            pid="${proc#/proc/}"
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" || true
    done
    echo "Debian 13 run took $(( $(date +%s) - started )) s"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
for fs in sys dev; do
    mount --rbind "/$fs" "$root/$fs"
    # Unmounting the copy afterwards must not reach the machine's own mounts.
    mount --make-rslave "$root/$fs"
    mounted+=("$root/$fs")
done

cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's own certificate authorities (a proxy's, say) are trusted
# inside as well; npm takes them from NODE_EXTRA_CA_CERTS.
if [ ! -e "$root/usr/sbin/update-ca-certificates" ]; then
    in_root apt-get update -qq
    in_root apt-get install -y -qq ca-certificates
fi
mkdir -p "$root/usr/local/share/ca-certificates"
if compgen -G "/usr/local/share/ca-certificates/*" > /dev/null; then
    cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
in_root update-ca-certificates > /dev/null

# The commit checked out here, brought over with git (the build folder inside
# stays, so only what changed is rebuilt).
project="$root/root/q"
if [ ! -d "$project/.git" ]; then
    git init -q "$project"
fi
git -C "$project" fetch -q "$checkout" HEAD
git -C "$project" checkout -q --force --detach FETCH_HEAD
git -C "$project" clean -q -fdx -e /build -e /build-asan -e /build-fuzz
echo "Running ${*:-scripts/test.sh} on Debian 13 at $(git -C "$project" rev-parse --short HEAD)"

if [ $# -gt 0 ]; then
    in_root bash -c "cd /root/q && $*"
else
    in_root bash -c 'cd /root/q && scripts/test.sh'
fi
