"""The whole handoff, end to end, through the accessibility tree: share a text, review it in
the main app, copy and open, refuse an unofficial URL, delete; then check that nothing went
anywhere it should not."""

import json
import os
import re
import subprocess
import sys
import threading
import time

import pyatspi

PREFIX = os.environ["TARVEN_E2E_PREFIX"]
WORK = os.environ["TARVEN_E2E_WORK"]
BROWSER_LOG = os.environ["TARVEN_E2E_BROWSER_LOG"]
PENDING = os.path.join(os.environ["XDG_STATE_HOME"], "group.org.tarven.Tarven", "pending-share.json")
MARKER = "  TARVEN e2e 7f3a9c: the reviewed text, spaces and all  "
REFUSED = ("Only nonempty UTF-8 plain text up to 64 KiB is accepted. Files, URLs and other "
           "attachments are not read.")
URL_RULE = ("Only valid exact HTTPS links on official destination hosts are accepted, without "
            "credentials or nonstandard ports.")
STRACE = ["strace", "-f", "-y", "-qq", "-s", "1000000", "-e", "signal=none", "-e",
          "trace=socket,connect,openat,creat,write,writev,pwrite64,pwritev,rename,renameat,renameat2"]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, what, timeout=20.0):
    """Polls the accessibility tree or the file system until `predicate` holds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = predicate()
        except Exception:  # the tree changes under our feet while widgets come and go
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def app_with(button_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and find(app, "push button", button_name):
            return app
    return None


def find(root, role, name=None):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def press(root, name):
    button = find(root, "push button", name)
    button.queryAction().doAction(0)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def labels(root):
    return [n.name for n in walk(root) if n.getRoleName() == "label"]


def traced(name, args, **kwargs):
    log = os.path.join(WORK, "strace-" + name)
    return subprocess.Popen(STRACE + ["-o", log, os.path.join(PREFIX, "bin", args[0])] + args[1:],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs), log


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
logs = []

# 0. An endless stream is read bounded: the sheet shows the refusal, memory stays small, and
#    Cancel ends the request with the cancel protocol.
endless = subprocess.Popen([os.path.join(PREFIX, "bin", "tarven-share")], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
fed = []


def feed():
    chunk = b"x" * 65536
    try:
        while True:
            endless.stdin.write(chunk)
            fed.append(len(chunk))
    except (BrokenPipeError, ValueError):
        pass


feeder = threading.Thread(target=feed, daemon=True)
feeder.start()
refusal = wait_for(lambda: app_with("Save for main app review"), "the refusing sheet")
wait_for(lambda: text_of(find(refusal, "text", "Shared text")) == REFUSED, "the refusal")
with open("/proc/%d/status" % endless.pid) as f:
    peak = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
check(peak < 120 * 1024, "peak memory with endless input stays small: %d KiB" % peak)
press(refusal, "Cancel")
endless_err = endless.stderr.read()
endless.wait(timeout=20)
check(endless.returncode == 1 and endless_err == b"Cancelled by the user\n",
      "Cancel exits 1 after printing the cancel error")
check(not os.path.exists(PENDING), "a cancelled share writes nothing")
wait_for(lambda: app_with("Save for main app review") is None, "the refusing sheet to go")

# 1. Share a text with surrounding spaces and save it.
share, log = traced("share", ["tarven-share"], stdin=subprocess.PIPE, env=env)
logs.append(log)
share.stdin.write(MARKER.encode())
share.stdin.close()
share.stdin = None  # communicate() must not touch it again
sheet = wait_for(lambda: app_with("Save for main app review"), "the review sheet")
wait_for(lambda: text_of(find(sheet, "text", "Shared text")) == MARKER, "the shared text")
press(sheet, "Save for main app review")
share_out, share_err = share.communicate(timeout=20)
check(share.returncode == 0, "the share target exits 0 after saving")
with open(PENDING, encoding="utf-8") as f:
    check(json.load(f)["text"] == MARKER, "the pending file holds exactly the shared text")

# 2. The main app loads it.
app, log = traced("tarven", ["tarven"], env=env)
logs.append(log)
screen = wait_for(lambda: app_with("Load shared text"), "the review screen")
editor = wait_for(lambda: find(screen, "text", "Text under review"), "the editor")
wait_for(lambda: text_of(editor) == MARKER, "the loaded text")
check(text_of(editor) == MARKER, "the editor holds the shared text")
check(showing(find(screen, "push button", "Delete saved shared text")), "the delete button shows")

# 3. Choose Claude, copy and open.
picker = find(screen, "combo box")  # named after its current choice
picker.queryAction().doAction(0)  # ShowMenu: the popup takes the keyboard
wait_for(lambda: showing(find(picker, "list")), "the picker's menu")
pyatspi.Registry.generateKeyboardEvent(0xFF54, None, pyatspi.KEY_SYM)  # Down: the next choice
pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)  # Return: choose it
wait_for(lambda: find(screen, "combo box").name == "Claude", "Claude chosen", timeout=5)
press(screen, "Copy text and open destination")
wait_for(lambda: os.path.exists(BROWSER_LOG), "the browser")
wait_for(lambda: "Text copied and official destination opened. Paste and send yourself." in labels(screen),
         "the status after opening")
with open(BROWSER_LOG) as f:
    opened = f.read().split()
check(opened == ["https://claude.ai/new"], "the browser was asked for the official URL: %r" % opened)
clipboard = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).stdout
check(clipboard.decode() == MARKER, "the clipboard holds exactly the text")

# 4. An unofficial exact URL opens nothing.
url_field = find(screen, "text", "Optional exact official HTTPS conversation URL")
url_field.queryEditableText().setTextContents("https://claude.ai.evil.example/new")
press(screen, "Open official destination only")
wait_for(lambda: URL_RULE in labels(screen), "the URL rule's message")
with open(BROWSER_LOG) as f:
    check(f.read().split() == opened, "the browser received nothing new")

# 5. A second start raises the running app and changes nothing.
second = subprocess.run([os.path.join(PREFIX, "bin", "tarven")], env=env, timeout=20,
                        capture_output=True)
check(second.returncode == 0, "a second start hands over and exits 0")
check(text_of(editor) == MARKER and URL_RULE in labels(screen)
      and find(screen, "combo box").name == "Claude", "the second start changed nothing")
check(len([a for a in [pyatspi.Registry.getDesktop(0).getChildAtIndex(i)
                       for i in range(pyatspi.Registry.getDesktop(0).childCount)]
           if a is not None and find(a, "push button", "Load shared text")]) == 1,
      "still one review screen")

# 6. Delete the saved text.
press(screen, "Delete saved shared text")
wait_for(lambda: "Saved shared text deleted." in labels(screen), "the delete status")
check(not os.path.exists(PENDING), "the pending file is gone")
wait_for(lambda: not showing(find(screen, "push button", "Delete saved shared text")),
         "the delete button to go")
check(text_of(editor) == MARKER, "the editor keeps its text")

subprocess.run(["pkill", "-TERM", "-P", str(app.pid)])  # the app itself, under strace
app_out, app_err = app.communicate(timeout=20)
bus.terminate()

# Privacy: no network socket, the text in no file but the pending file and its temporary
# sibling, nothing printed but the share target's exit protocol (nothing, after a save).
allowed = re.compile(r"/pending-share\.json$|/\.pending-share\.json\.[0-9A-F-]{36}\.tmp$")
seen_in_pending = False
for path in logs:
    with open(path, errors="replace") as f:
        for line in f:
            if re.search(r"socket\(AF_INET6?,", line):
                check(False, "no network socket: " + line.strip()[:200])
            written = re.match(r"\d+\s+(?:write|writev|pwrite64|pwritev)\(\d+<([^>]*)>", line)
            if written and "TARVEN e2e 7f3a9c" in line and written.group(1).startswith("/"):
                if allowed.search(written.group(1)):
                    seen_in_pending = True
                else:
                    check(False, "the text went into " + written.group(1))
check(seen_in_pending, "the traces show the text written to the pending file's sibling")
check(True, "privacy check over %d traces" % len(logs))
check(share_out == b"" and share_err == b"", "the share target printed nothing")
check(app_out == b"" and app_err == b"" and second.stdout == b"" and second.stderr == b"",
      "the main app printed nothing")

sys.exit(1 if failures else 0)
