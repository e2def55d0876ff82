"""Takes docs/screenshot.png from the real program: a sample forum served on
loopback, a composed message, one forum in the list. Run by
take_screenshot.sh, which provides Xvfb and the accessibility bus."""
import os
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import end_to_end as e2e  # noqa: E402  (reuses its AT-SPI helpers)

PAGE = b"""<html><head><title>Gardening forum - Post a reply</title>
<style>body{font-family:sans-serif;margin:16px;background:#f7f7f2}h2{color:#35613a}
textarea{width:100%;height:140px}input[type=text]{width:60%}</style></head><body>
<h2>Gardening forum &rsaquo; Tomatoes &rsaquo; Post a reply</h2>
<form action="/thread" method="post">
<p>Subject<br><input type="text" name="subject"></p>
<p>Message<br><textarea name="message"></textarea></p>
<p><input type="submit" value="Submit reply"></p></form></body></html>"""


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)


def main(program, output):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/reply" % server.server_port
    env = dict(os.environ)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = e2e.wait_for("main window", e2e.main_window, 60)
        e2e.set_text(e2e.require(window, "text", "Subject"), "Our tomato harvest, week 32")
        e2e.set_text(e2e.require(window, "text", "Message"),
                     "Hello everyone,\r\n\r\nthe photos are up at http://garden.example/tomatoes\r\n"
                     "Write to me at ann@garden.example if you want seeds.\r\n\r\nAnn")
        e2e.set_text(e2e.require(window, "text", "URL"), url)
        e2e.press(e2e.require(window, "push button", "Go"))
        e2e.wait_for("page", lambda: e2e.status(window, "Status") == "Complete")
        e2e.press(e2e.require(window, "push button", "Add Current URL"))
        time.sleep(1.5)
        subprocess.run("xwd -root -silent | convert xwd:- -crop %dx%d+0+0 %s" % (760, 680, output),
                       shell=True, check=True)
    finally:
        app.kill()
        server.shutdown()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
