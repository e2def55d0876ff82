#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when they
# are already there.
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-webengine-dev libgl-dev libsodium-dev
    fonts-dejavu-core
    xvfb xauth xdotool libx11-dev
    at-spi2-core dbus python3-pyatspi gir1.2-atspi-2.0 python3-xlib
    clang libclang-rt-dev
    desktop-file-utils appstream
    qtkeychain-qt6-dev gnome-keyring dbus
    dpkg-dev fakeroot lintian
    qt6-wayland weston
    openssl libssl-dev curl
    libenchant-2-dev hunspell-en-us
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

# The web editors that the auto-insert tests serve on their loopback forum
# pages, at fixed versions, into one folder outside the checkout (the tests
# find it there; QUORVANT_WEB_EDITORS_DIR moves it, for setup and build alike).
# CKEditor 4 comes from npm as well: Debian 13 no longer packages it, and
# 4.22.1 is the last 4.x that makes an editor without a licence key.
editors_dir="${QUORVANT_WEB_EDITORS_DIR:-/opt/quorvant-web-editors}"
editors=(sceditor@3.2.1 tinymce@6.8.5 @ckeditor/ckeditor5-build-classic@44.3.0 ckeditor4@4.22.1)
if [ "$(cat "$editors_dir/installed" 2>/dev/null)" != "${editors[*]}" ]; then
    echo "Installing the web editors for the tests into $editors_dir"
    sudo_cmd=()
    # The machine's own Node.js (with its npm) is used when there is one;
    # otherwise Debian's.
    if ! command -v npm > /dev/null; then
        if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm
        sudo_cmd=()
    fi
    if [ "$(id -u)" -ne 0 ] && [ ! -w "$(dirname "$editors_dir")" ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" mkdir -p "$editors_dir"
    "${sudo_cmd[@]}" npm install --prefix "$editors_dir" --no-save --no-audit --no-fund --ignore-scripts \
        --loglevel=error "${editors[@]}"
    echo "${editors[*]}" | "${sudo_cmd[@]}" tee "$editors_dir/installed" > /dev/null
fi
