"""What both end-to-end runs share: checks, waits and the accessibility tree."""

import json
import os
import re
import subprocess
import time

import pyatspi

failures = []  # what failed, for the exit status

# The names the build was configured with: display name, app group, desktop file names.
with open(os.environ["TARVEN_E2E_IDENTITY"]) as _f:
    IDENTITY = json.load(_f)

# Where the run script installed the programs, the stand-in browser's log, and the pending file.
PREFIX = os.environ["TARVEN_E2E_PREFIX"]
BROWSER_LOG = os.environ["TARVEN_E2E_BROWSER_LOG"]
PENDING = os.path.join(os.environ["XDG_STATE_HOME"], IDENTITY["appGroup"], "pending-share.json")


def installed(program):
    """The path of an installed program."""
    return os.path.join(PREFIX, "bin", program)


def sentences(header):
    """The sentences a header of the programs holds, by name, so both runs check the very words
    the programs were built with."""
    with open(os.path.join(os.environ["TARVEN_E2E_TEXTS"], header)) as f:
        source = f.read()
    constants = re.findall(r'inline constexpr char (\w+)\[\] =\s*((?:"[^"]*"\s*)+);', source)
    return {name: "".join(re.findall(r'"([^"]*)"', value)) for name, value in constants}


CORE_TEXTS = sentences("core/core_texts.h")
APP_TEXTS = sentences("app/app_texts.h")
SHARE_TEXTS = sentences("share/share_texts.h")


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


def status_of(root):
    bar = find(root, "status bar")
    return bar.name if bar is not None else None


def start_desktop():
    """Starts the accessibility bus and a window manager (openbox) on the display and waits for
    both: a program started before they are up is not seen. Returns their processes."""
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout,
        "the window manager")
    wait_for(lambda: subprocess.run(
        ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0,
        "the accessibility bus")
    return bus, wm


_last_image = [None]


def image_settled():
    """Whether the screen shows the same picture as at the last call: drawing has finished."""
    from PIL import ImageGrab  # only the runs that watch the screen need it
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).tobytes()
    settled = image == _last_image[0]
    _last_image[0] = image
    return settled


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


# The extension takes an action less than a second after the one before for a held key's repeat.
REPEAT_WINDOW = 1.0
_last_action = [float("-inf")]


def acted():
    """Notes that an action was just taken."""
    _last_action[0] = time.monotonic()


def past_repeats():
    """Waits out the repeat window of the last action, so that the next one counts on its own."""
    wait_for(lambda: time.monotonic() - _last_action[0] > REPEAT_WINDOW,
             "the last action's repeat window to pass")
