#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when they
# are already there.
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-webengine-dev libgl-dev libsodium-dev
    xvfb xauth xdotool libx11-dev
    at-spi2-core dbus python3-pyatspi gir1.2-atspi-2.0 python3-xlib
    clang libclang-rt-14-dev
    desktop-file-utils appstream
    qtkeychain-qt6-dev gnome-keyring dbus
    dpkg-dev fakeroot lintian
    qt6-wayland weston
)

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq || true
    "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
