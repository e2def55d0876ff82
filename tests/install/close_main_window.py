#!/usr/bin/env python3
"""Waits for a top-level window with the given title on $DISPLAY, then asks it
to close as a window manager would (WM_DELETE_WINDOW).
   close_main_window.py <title> <timeout seconds>"""
import sys
import time

from Xlib import X, display, protocol


def find(d, title):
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


def main():
    title, timeout = sys.argv[1], float(sys.argv[2])
    d = display.Display()
    deadline = time.monotonic() + timeout
    window = None
    while time.monotonic() < deadline and window is None:
        window = find(d, title)
        if window is None:
            time.sleep(0.2)
    if window is None:
        print(f"no window titled {title!r} appeared within {timeout:.0f} s")
        return 1
    print(f"main window seen: {title!r}")
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    wm_delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                         data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
