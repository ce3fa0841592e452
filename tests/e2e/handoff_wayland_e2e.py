"""Both programs natively on a Wayland compositor (sway, headless): share the primary
selection, save it, load it in the main app, copy and open with a stand-in launcher, and start
the app again; the compositor's own tree says which window has the focus."""

import json
import os
import subprocess
import sys

from e2e_support import (APP_TEXTS, BROWSER_LOG, IDENTITY, PENDING, SHARE_TEXTS, app_with,
                         check, failures, find, installed, press, status_of, text_of, wait_for)

SELECTED = "Selected on sway: review me \u00e9\u4e2d"
NOTHING_SHARED = SHARE_TEXTS["nothingShared"]
COPIED_AND_OPENED = APP_TEXTS["copiedAndOpened"]

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
env.pop("QT_QPA_PLATFORM", None)
bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])


def program(name, *args, **kwargs):
    return subprocess.Popen([installed(name), *args], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def primary(text):
    """Makes `text` the primary selection, held by wl-copy in the background."""
    if text is None:
        subprocess.run(["wl-copy", "--primary", "--clear"], check=True)
    else:
        subprocess.run(["wl-copy", "--primary", text], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def windows():
    """Every window the compositor shows: its app id, focus and urgency."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True,
                                     text=True, check=True).stdout)
    found = []

    def visit(node):
        if node.get("app_id") is not None:
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            visit(child)
    visit(tree)
    return found


def window_of(app_id):
    return next((w for w in windows() if w["app_id"] == app_id), None)


# 1. The primary selection, read once the sheet has the focus, and saved.
primary(SELECTED)
share = program("tarven-share", "--selection")
sheet = wait_for(lambda: app_with("Save for main app review"), "the review sheet")
wait_for(lambda: text_of(find(sheet, "text", "Shared text")) == SELECTED, "the selected text")
check(True, "the sheet shows the primary selection")
sheet_window = wait_for(lambda: window_of(IDENTITY["shareDesktopFileName"]), "the sheet's window")
check(sheet_window["focused"], "the sheet has the keyboard focus")
press(sheet, "Save for main app review")
share.communicate(timeout=20)
check(share.returncode == 0, "the share target exits 0 after saving")
with open(PENDING, encoding="utf-8") as f:
    check(json.load(f)["text"] == SELECTED, "the pending file holds exactly the selection")

# 2. An empty selection is refused with a word, never an empty editor.
primary(None)
empty = program("tarven-share", "--selection")
refusal = wait_for(lambda: app_with("Save for main app review"), "the refusing sheet")
wait_for(lambda: text_of(find(refusal, "text", "Shared text")) == NOTHING_SHARED,
         "the nothing-shared refusal")
check(True, "an empty selection shows the refusal")
press(refusal, "Cancel")
empty.communicate(timeout=20)
check(empty.returncode == 1, "Cancel exits 1")

# 3. The main app loads it; copy and open with the stand-in launcher.
app = program("tarven")
screen = wait_for(lambda: app_with("Load shared text"), "the review screen")
wait_for(lambda: text_of(find(screen, "text", "Text under review")) == SELECTED, "the loaded text")
check(True, "the review screen loaded the selection")
press(screen, "Copy text and open destination")
wait_for(lambda: status_of(screen) == COPIED_AND_OPENED, "the status after opening")
with open(BROWSER_LOG) as f:
    check(f.read().split() == ["https://chatgpt.com/"], "the launcher got the official URL")
# A compositor takes a clipboard only from a client with a recent input event; presses made
# through the accessibility tree on a compositor without input devices bring none, so the
# clipboard is reported here, not checked.
pasted = subprocess.run(["wl-paste", "--no-newline"], capture_output=True, text=True).stdout
print("note the clipboard holds %r" % pasted[:40], flush=True)

# 4. Another window takes the focus; a second start brings the review window back to the
#    user: activated with a token, or asking for attention without one.
other = program("tarven-share", stdin=subprocess.PIPE)
other.stdin.write(b"another window")
other.stdin.close()
other.stdin = None
wait_for(lambda: (window_of(IDENTITY["shareDesktopFileName"]) or {}).get("focused"),
         "the other window")
second = subprocess.run([installed("tarven")], env=env, timeout=20,
                        capture_output=True)
check(second.returncode == 0, "a second start hands over and exits 0")
review = wait_for(lambda: (lambda w: w if w and (w["focused"] or w["urgent"]) else None)(
    window_of(IDENTITY["desktopFileName"])), "the review window to be raised or to ask for attention")
check(True, "the review window %s" % ("has the focus" if review["focused"] else
                                      "asks for attention"))
check(text_of(find(screen, "text", "Text under review")) == SELECTED,
      "the second start changed nothing")
press(app_with("Save for main app review"), "Cancel")
other.communicate(timeout=20)
app.terminate()
app.communicate(timeout=20)
bus.terminate()
sys.exit(1 if failures else 0)
