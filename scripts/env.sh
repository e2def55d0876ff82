# Sourced by the run and test scripts.
# Chromium refuses to start its sandbox as root; only then is it switched off,
# and only for the commands started from these scripts, never by the program.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Chromium's background services have no network to reach here.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-background-networking --disable-component-update"
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
# ccache keys objects by paths relative to the checkout, so any clone reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
