#!/usr/bin/env python3
"""Asks a top-level window on $DISPLAY to close as a window manager would
(WM_DELETE_WINDOW), after waiting for it to be shown.
   close_window.py <title> <timeout seconds>
Also imported by the end-to-end test."""
import sys
import time

from Xlib import X, display, protocol


def find(d, title):
    """The first viewable window with this title, depth first."""
    def walk(window):
        try:
            name = window.get_wm_name()
            attributes = window.get_attributes()
        except Exception:
            return None
        if name == title and attributes.map_state == X.IsViewable:
            return window
        try:
            children = window.query_tree().children
        except Exception:
            return None
        for child in children:
            found = walk(child)
            if found:
                return found
        return None
    return walk(d.screen().root)


def close_window(title, timeout):
    """True once the request is with the X server; False when no such window
    was shown within the timeout."""
    d = display.Display()
    try:
        deadline = time.monotonic() + timeout
        window = find(d, title)
        while window is None and time.monotonic() < deadline:
            time.sleep(0.2)
            window = find(d, title)
        if window is None:
            return False
        wm_protocols = d.intern_atom("WM_PROTOCOLS")
        wm_delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=0)
        # A round trip, not just a flush: a connection closed straight after
        # a flush lost the request about one run in two on a busy machine.
        d.sync()
        return True
    finally:
        d.close()


def main():
    title, timeout = sys.argv[1], float(sys.argv[2])
    if not close_window(title, timeout):
        print(f"no window titled {title!r} appeared within {timeout:.0f} s")
        return 1
    print(f"main window seen: {title!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
