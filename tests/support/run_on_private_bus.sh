#!/usr/bin/env bash
# Runs a test on a private D-Bus session bus that starts no service by itself,
# either empty or with a GNOME keyring on it, unlocked with a test password.
#   run_on_private_bus.sh none|keyring <test program> [arguments...]
# The test sees QUORVANT_TEST_BUS=none|keyring. Exits 77 (skipped) when the
# machine lacks what the bus needs.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
    # On the private bus now.
    mode="$2"; work="$3"; shift 3
    keyring_pid=
    if [ "$mode" = keyring ]; then
        mkdir -p "$work/keyring-data" "$work/runtime"
        chmod 700 "$work/runtime"
        printf 'quorvant-test' | XDG_DATA_HOME="$work/keyring-data" XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
            gnome-keyring-daemon --unlock --foreground --components=secrets >"$work/keyring.log" 2>&1 &
        keyring_pid=$!
        for _ in $(seq 200); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
                string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
            sleep 0.05
        done
    fi
    status=0
    # The test may stop the keyring (it then answers nothing), end it and
    # start it again on the same data: it gets the pid and the folder.
    QUORVANT_TEST_BUS="$mode" QUORVANT_TEST_PRIVATE_BUS=1 QUORVANT_TEST_KEYRING_PID="$keyring_pid" \
        QUORVANT_TEST_KEYRING_HOME="$work" "$@" || status=$?
    if [ -n "$keyring_pid" ]; then
        kill -CONT "$keyring_pid" 2>/dev/null || true
        kill "$keyring_pid" 2>/dev/null || true
    fi
    exit $status
fi

mode="$1"; shift
for tool in dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
if [ "$mode" = keyring ] && ! command -v gnome-keyring-daemon >/dev/null; then
    echo "SKIP: gnome-keyring-daemon missing"; exit 77
fi
work=$(mktemp -d /tmp/quorvant-bus-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A session bus without service folders: nothing is started on demand, so
# what answers is only what the test put there.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
status=0
dbus-run-session --config-file="$work/bus.conf" -- "$0" --inside "$mode" "$work" "$@" 2> >(grep -v 'fd limit' >&2) || status=$?
exit $status
