"""End-to-end run of the real program, driven the way assistive technology
drives it: every control is found by its accessible role and name over
AT-SPI, text is set through the editable-text interface and buttons and menu
items are pressed through their actions.

A forum is served on 127.0.0.1 port 80 (the reply checker always asks port
80). The run composes a message, converts it to HTML, auto-inserts it into the
forum's posting page (whose script submits the form when the message box
changes), sees the thank-you page watched, lets the thread grow, checks for
new replies, gives the forum a login and reads every text the program
exposes over the bus (the password must not be among them), closes the
window and checks the files written at shutdown.

    end_to_end.py <program> <work folder>
Exits 77 when port 80 cannot be served (the test is then skipped).
"""

import html
import os
import shutil
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from close_window import close_window  # noqa: E402

PROGRAM, WORK = sys.argv[1], sys.argv[2]
PROGRAM_FOLDER = os.path.dirname(PROGRAM)
MAIN_TITLE = "Quorvant by Velliant"

LOGIN_NAME = "e2e-member"
LOGIN_PASSWORD = "Pw-e2e-7Hq2"

SUBJECT = "Release notes (v2) ~ 100% ready"
BODY_LINES = [
    "Hello forum friends",
    "See http://127.0.0.1/docs for the details.",
    "Questions to someone@example.com please.",
]
BODY = "\r\n".join(BODY_LINES)
EXPECTED_MESSAGE = (
    "Hello forum friends\r\n"
    "See <a href='http://127.0.0.1/docs'>http://127.0.0.1/docs</a> for the details.\r\n"
    "Questions to <a href='mailto:someone@example.com'>someone@example.com</a> please.\r\n\r\n"
)

POSTING_PAGE = """<html><head><title>Post a reply</title></head><body>
<form action="/search" method="get"><input type="text" name="q"><input type="submit" value="Search"></form>
<form id="reply" action="/thread" method="post">
Subject: <input type="text" name="subject"><br>
Icon: <select name="icon"><option>smile</option></select>
<textarea name="message" rows="10" cols="60"></textarea>
<input type="submit" value="Post">
</form>
<script>
document.querySelector('textarea').addEventListener('change', function () {
  setTimeout(function () { document.getElementById('reply').submit(); }, 200);
});
</script>
</body></html>"""


class Forum:
    def __init__(self):
        self.posts = []          # messages received, in order
        self.replies = 0         # replies by others, to make the thread grow
        self.posting_page_views = 0
        self.lock = threading.Lock()

    def thread_page(self):
        with self.lock:
            items = "".join("<div class='post'><pre>%s</pre></div>\n" % html.escape(p) for p in self.posts)
            items += "".join("<div class='reply'>%s</div>\n" % ("A reply with some words. " * 40)
                             for _ in range(self.replies))
        return ("<html><head><title>Thread</title></head><body><h1>Thank you for posting</h1>\n%s</body></html>"
                % items).encode("utf-8")


FORUM = Forum()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_page(self, body, status=200):
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def do_GET(self):
        if self.path == "/post":
            with FORUM.lock:
                FORUM.posting_page_views += 1
            self.send_page(POSTING_PAGE.encode("utf-8"))
        elif self.path == "/thread":
            self.send_page(FORUM.thread_page())
        else:
            self.send_page(b"<html><body>nothing here</body></html>", 404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        fields = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8"), keep_blank_values=True)
        with FORUM.lock:
            FORUM.posts.append(fields.get("message", [""])[0])
        self.send_page(FORUM.thread_page())


PROGRAM_LOG = os.path.join(WORK, "program.log")


def fail(message):
    print("FAIL: " + message, flush=True)
    # What the program itself said is the first clue to a failed run.
    try:
        with open(PROGRAM_LOG, errors="replace") as log:
            said = log.read()[-4000:]
        if said:
            print("the program's own output (last part):\n" + said, flush=True)
    except OSError:
        pass
    sys.exit(1)


def wait_for(what, condition, timeout=30.0):
    end = time.time() + timeout
    last = None
    while time.time() < end:
        try:
            last = condition()
            if last:
                return last
        except Exception as error:  # the tree changes under us while the program works
            last = error
        time.sleep(0.1)
    fail("timed out waiting for %s (last: %r)" % (what, last))


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def find(root, role, name=None, description=None, skip_web=True):
    """Breadth-first search for a node by role, accessible name and
    description; the web page's own tree is not searched. Roles are compared
    as the values pyatspi names (pyatspi.ROLE_PUSH_BUTTON), never by their
    names: those are display texts that change between versions (Debian 13
    reads a push button as "button")."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        try:
            node_role, node_name = node.getRole(), node.name
        except Exception:
            continue
        if node_role == role and (name is None or node_name == name) and \
                (description is None or node.description == description):
            return node
        if skip_web and node_name == "Web page":
            continue
        queue.extend(children(node))
    return None


def require(root, role, name=None, description=None):
    return wait_for("%s %r" % (role, name or description),
                    lambda: find(root, role, name, description), timeout=20)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = names.index("Press") if "Press" in names else 0
    action.doAction(index)


def set_text(node, text):
    node.queryEditableText().setTextContents(text)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def top_window(role, title):
    """A window of the program by its role and title."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name and app.name.lower() == "quorvant":
            for window in children(app):
                if window is not None and window.getRole() == role and window.name == title:
                    return window
    return None


def alert_saying(text):
    """A message box of any running copy of the program that shows the text."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is None or not app.name or app.name.lower() != "quorvant":
            continue
        for window in children(app):
            if window is not None and window.getRole() == pyatspi.ROLE_ALERT and \
                    any(text in label.name for label in labels(window)):
                return window
    return None


def main_window():
    return top_window(pyatspi.ROLE_FRAME, MAIN_TITLE)


def labels(root):
    """Every label under the node, breadth first."""
    found, queue = [], [root]
    while queue:
        node = queue.pop(0)
        try:
            if node.getRole() == pyatspi.ROLE_LABEL:
                found.append(node)
        except Exception:
            continue
        queue.extend(children(node))
    return found


def status(window, panel):
    return find(window, pyatspi.ROLE_LABEL, description=panel).name


def list_items(window, name):
    return [item.name for item in children(find(window, pyatspi.ROLE_LIST, name))]


def exposed_texts(root):
    """Every name, description and text the node and everything under it
    expose over the bus, the web page's own tree left out."""
    found, queue = [], [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        try:
            found += [node.name or "", node.description or ""]
            if node.name == "Web page":
                continue
        except Exception:
            continue
        try:
            found.append(text_of(node))
        except Exception:
            pass  # no text interface
        queue.extend(children(node))
    return found


def read_file(name):
    with open(os.path.join(PROGRAM_FOLDER, name), "rb") as f:
        return f.read()


def program_environment():
    env = dict(os.environ)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def start_keyring(log):
    """An unlocked keyring on the session bus, as a desktop session has at
    login. (A keyring that the bus would start on demand comes up locked and,
    with no one to answer its unlock prompt, refuses the program's key.)"""
    if shutil.which("gnome-keyring-daemon") is None:
        return None  # no keyring to start: the program keeps its key in a file
    runtime = os.path.join(WORK, "keyring-runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(WORK, "keyring-data"), XDG_RUNTIME_DIR=runtime, HOME=WORK)
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--unlock", "--foreground", "--components=secrets"],
                               stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, env=env)
    keyring.stdin.write(b"quorvant-test")
    keyring.stdin.close()
    wait_for("the keyring on the bus", lambda: b"boolean true" in subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
         "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
        capture_output=True).stdout)
    return keyring


def main():
    try:
        server = ThreadingHTTPServer(("127.0.0.1", 80), Handler)
    except OSError as error:
        print("SKIP: cannot serve 127.0.0.1:80 (%s)" % error)
        sys.exit(77)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    log = open(PROGRAM_LOG, "wb")
    keyring = start_keyring(log)
    program = subprocess.Popen([PROGRAM], env=program_environment(), stdout=log, stderr=subprocess.STDOUT)
    try:
        run(program)
    finally:
        if program.poll() is None:
            program.kill()
        if keyring is not None:
            keyring.kill()
        server.shutdown()
    print("PASS: end-to-end run", flush=True)


def run(program):
    def started_window():
        if program.poll() is not None:
            fail("the program ended with code %d before its main window was seen" % program.returncode)
        return main_window()

    window = wait_for("the main window after the splash", started_window, timeout=60)

    # A second copy on the same data folder brings the running one forward
    # and ends at once, saying nothing, before it reads or writes anything.
    second = subprocess.Popen([PROGRAM], env=program_environment(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        try:
            code = second.wait(timeout=30)
        except subprocess.TimeoutExpired:
            refusal = alert_saying("Quorvant is already running.")
            fail("the second copy did not end%s" % (" (it showed a message)" if refusal else ""))
        if code != 0:
            fail("the second copy ended with code %d" % code)
        if alert_saying("Quorvant is already running."):
            fail("the second copy said it was refused instead of bringing the running one forward")
    finally:
        if second.poll() is None:
            second.kill()
    wait_for("the running window brought forward",
             lambda: main_window().getState().contains(pyatspi.STATE_ACTIVE))
    if program.poll() is not None:
        fail("the first copy ended when the second one started")

    # Compose.
    set_text(require(window, pyatspi.ROLE_TEXT, "Subject"), SUBJECT)
    set_text(require(window, pyatspi.ROLE_TEXT, "Message"), BODY)
    # On Linux a combo box's accessible name is its current text; the one
    # format selector is found by its role.
    combo = require(window, pyatspi.ROLE_COMBO_BOX)
    wait_for("the format list", lambda: len(children(find(combo, pyatspi.ROLE_LIST))) >= 4)
    # As a keyboard user picks an entry: focus the selector, one step down.
    # (There is no window manager to give the window the keyboard focus.)
    subprocess.run(["xdotool", "search", "--name", MAIN_TITLE, "windowfocus", "--sync"], check=True,
                   stdout=subprocess.DEVNULL)
    x, y, width, height = combo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + 8), str(y + height // 2), "click", "1"], check=True)
    wait_for("the selector to have the focus",
             lambda: find(combo, pyatspi.ROLE_TEXT).getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "Down"], check=True)
    wait_for("html chosen", lambda: combo.name == "html")

    # Preview through its picture button: the press returns at once (a press
    # that waited for the modal box would time out here), and the box reads
    # like any dialog: the converted message as text, then "OK".
    press(require(window, pyatspi.ROLE_PUSH_BUTTON, "Preview"))
    box = wait_for("the preview box", lambda: top_window(pyatspi.ROLE_ALERT, "message preview"))
    shown = wait_for("the preview text", lambda: [label.name for label in labels(box)
                                                  if "Hello forum friends" in label.name])
    for part in ("http://127.0.0.1/docs", "someone@example.com", "Questions to"):
        if part not in shown[0]:
            fail("the preview box reads %r, without %r" % (shown[0], part))
    press(require(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for("the preview box to close", lambda: top_window(pyatspi.ROLE_ALERT, "message preview") is None)

    # Open the posting page by typing its address and pressing Go.
    set_text(require(window, pyatspi.ROLE_TEXT, "URL"), "http://127.0.0.1/post")
    press(require(window, pyatspi.ROLE_PUSH_BUTTON, "Go"))
    # The start page already reads "Complete": the posting page is loaded
    # once the forum has served it and the load has completed after that.
    wait_for("the forum to serve the posting page", lambda: FORUM.posting_page_views > 0)
    wait_for("the posting page", lambda: status(window, "Status") == "Complete"
             and text_of(find(window, pyatspi.ROLE_TEXT, "URL")) == "http://127.0.0.1/post")

    # Auto-insert: the page submits itself when its message box changes.
    press(require(window, pyatspi.ROLE_PUSH_BUTTON, "Auto-Insert"))
    wait_for("the forum to receive the post", lambda: FORUM.posts)
    if FORUM.posts[0] != EXPECTED_MESSAGE:
        fail("the page received %r, expected %r" % (FORUM.posts[0], EXPECTED_MESSAGE))

    # The thank-you page shows the message: it is watched by itself.
    press(require(window, pyatspi.ROLE_PAGE_TAB, "Your Posts"))
    watched = wait_for("the thread on the watch list", lambda: list_items(window, "Watched posts"))
    if watched != ["http://127.0.0.1/thread"]:
        fail("watched posts are %r" % watched)
    wait_for("the size probe to finish", lambda: status(window, "Details") == "Response completed")
    first_size = len(FORUM.thread_page())

    # Others reply; the check finds the thread grown.
    with FORUM.lock:
        FORUM.replies = 2
    tools = require(window, pyatspi.ROLE_MENU_ITEM, "Tools")
    press(find(tools, pyatspi.ROLE_MENU_ITEM, "Check Replies"))
    final = wait_for("the check run to finish", lambda: status(window, "Status").startswith("finished - ")
                     and status(window, "Status"))
    if final != "finished - 1 new replies found":
        fail("the check ended with %r" % final)
    grown = list_items(window, "New replies")
    if grown != ["http://127.0.0.1/thread"]:
        fail("new replies list is %r" % grown)

    # The forum gets a login. Everything the window exposes to an
    # accessibility client holds the user name but never the password.
    press(require(window, pyatspi.ROLE_PAGE_TAB, "Your Forums"))
    press(require(window, pyatspi.ROLE_PUSH_BUTTON, "Add Current URL"))
    wait_for("the forum on the list", lambda: list_items(window, "Your forums"))
    set_text(require(window, pyatspi.ROLE_TEXT, "Username"), LOGIN_NAME)
    password_box = wait_for("the password box", lambda: find(window, pyatspi.ROLE_PASSWORD_TEXT, "Password")
                            or find(window, pyatspi.ROLE_TEXT, "Password"))
    set_text(password_box, LOGIN_PASSWORD)
    wait_for("the login saved", lambda: (LOGIN_NAME + "|").encode() in read_file("posts2.txt")
             and not read_file("posts2.txt").rstrip().endswith(b"|"))
    texts = exposed_texts(window)
    if not any(LOGIN_NAME in text for text in texts):
        fail("the user name is not among the window's texts: the walk reads too little")
    if any(LOGIN_PASSWORD in text for text in texts):
        fail("the password is readable over the accessibility bus")
    if LOGIN_PASSWORD.encode() in read_file("posts2.txt"):
        fail("posts2.txt holds the password in clear")

    # Close the window; shutdown writes the lists and the last message.
    if not close_window(MAIN_TITLE, 5):
        fail("no X window titled %r" % MAIN_TITLE)
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end after its window was closed")

    posts = read_file("posts.txt")
    sizes = read_file("sizes.txt")
    if posts != b"http://127.0.0.1/thread\r\n\r\n":
        fail("posts.txt holds %r" % posts)
    if sizes != ("%d\r\n\r\n" % first_size).encode():
        fail("sizes.txt holds %r, expected the first measured size %d" % (sizes, first_size))
    settings = open(os.path.join(WORK, "config", "Quorvant", "Quorvant.ini"), encoding="utf-8").read()
    if "lastConvert=1" not in settings:
        fail("lastConvert not saved as the html position: %s" % settings)
    if "lastSubject=" not in settings or "Release notes" not in settings:
        fail("lastSubject not saved: %s" % settings)


if __name__ == "__main__":
    main()
