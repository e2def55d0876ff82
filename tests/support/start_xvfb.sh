# Sourced by the test and benchmark scripts: starts a private Xvfb and waits until it takes
# connections (Xvfb names its display once it is ready).
#   start_xvfb <width>x<height>
# Sets display (":N") and xvfb_pid; the caller kills xvfb_pid on exit.
start_xvfb() {
    local ready number attempt
    # Displays from a number of this run's own rather than the lowest free
    # one: a server of another run that is shutting down on a low display
    # (a benchmark, a second test run) removes the socket of the next server
    # there, and the program then finds no display.
    number=$((100 + $$ % 800))
    for attempt in $(seq 20); do
        number=$((number + 1))
        [ -e "/tmp/.X$number-lock" ] && continue
        ready=$(mktemp /tmp/quorvant-xvfb-XXXXXX)
        # -noreset: by default the server starts over each time its last
        # client leaves (the readiness check below is one), and a program
        # connecting in that moment finds no display.
        Xvfb ":$number" -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 600); do
            [ -s "$ready" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        display=":$(tr -dc 0-9 <"$ready")"
        rm -f "$ready"
        [ "$display" != ":" ] && break
        # Taken by a server that started meanwhile: the next number.
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
    [ -n "${xvfb_pid:-}" ] || { echo "Xvfb did not start"; return 1; }
    # It must answer as a display before a program is started on it.
    if command -v xdotool >/dev/null; then
        for _ in $(seq 100); do
            DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            sleep 0.05
        done
        echo "Xvfb on $display does not answer"
        return 1
    fi
}

# Ends the Xvfb started above and waits until it is gone: Xvfb takes the lowest
# free display, and one still shutting down would remove the socket of the
# next test's server on the same display.
stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}
