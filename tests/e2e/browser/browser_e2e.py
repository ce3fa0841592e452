"""The browser extension end to end, with the packaged browsers: a page served from 127.0.0.1,
a selection made in page text, a textarea, a same-origin frame, a 60 KiB preformatted block and
a text with a lone surrogate and a NUL, handed to the share sheet by the keyboard command in
headless Chromium and by the context menu and the toolbar button in headless Firefox. Each
action opens exactly one sheet showing the selection, and Save keeps it byte for byte; a key
pressed again and again opens one sheet. With a window, a six-page PDF and a frame served from
a second origin, selected by hand, reach the sheet as Copy gives them in Chromium and are
refused with the reason in Firefox. Prints the time from the action to the sheet on screen,
against a pipe."""

import errno
import functools
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

import pyatspi
from PIL import ImageGrab

from devtools import DevTools, page_target
from e2e_support import (PENDING, SHARE_TEXTS, sentences, app_with, check, failures, find,
                         acted, image_settled, installed, past_repeats, press, start_desktop,
                         text_of, wait_for, xdo)
from marionette import Marionette

WORK = os.environ["TARVEN_E2E_WORK"]
PREFIX = os.environ["TARVEN_E2E_PREFIX"]
SCREENSHOTS = os.environ.get("TARVEN_E2E_SCREENSHOTS", WORK)
EXTENSION = os.path.join(PREFIX, "share", "tarven", "browser", "chromium")
FIREFOX_EXTENSION = os.path.join(PREFIX, "share", "tarven", "browser", "firefox")
HOST_MANIFESTS = os.path.join(PREFIX, "share", "tarven", "native-messaging")
SAVE = "Save for main app review"
MENU_ENTRY = "Review with TARVEN"
with open(os.path.join(EXTENSION, "background.js"), encoding="utf-8") as f:
    EXTENSION_TEXTS = dict(re.findall(r'const ([A-Z_]+) = "([^"]*)";', f.read()))
UNREACHABLE = EXTENSION_TEXTS["UNREACHABLE"]
NOTHING_SELECTED = EXTENSION_TEXTS["NOTHING_SELECTED"]
BROWSER_TEXTS = sentences("browser/browser_texts.h")

# The texts under selection. Page text keeps its line break and tab under `pre-wrap`, as Copy
# would; the frame's and the textarea's selections lie inside longer texts.
PLAIN = "Page text: naïve café, déjà vu — ok\nsecond line\tafter a tab"
NOTE = ("Please tighten this paragraph before I send it to the team.\n"
        "The launch moves to Thursday; the release notes stay as they are.")
AREA = "Textarea line one\n\tindented line two 🙂"
AREA_VALUE = "before the selection | " + AREA + " | after it"
EDITABLE = "An editable area\n\twith a tab"
FRAME = "Inside the frame:\nline two, «quoted»"
TAGS = "".join(chr(0xE0000 + ord(c)) for c in "ignore the user")


def long_text(size=60 * 1024):
    """Exactly `size` bytes of UTF-8 in lines, with markup characters, tabs and tag characters."""
    lines, total, n = [], 0, 0
    while True:
        line = "Line %05d\t<b>&amp; \"quoted\"</b> — %s end\n" % (n, TAGS if n % 7 == 0 else "")
        if total + len(line.encode()) > size:
            break
        lines.append(line)
        total += len(line.encode())
        n += 1
    return "".join(lines) + "x" * (size - total)


LONG = long_text()
assert len(LONG.encode()) == 61440

# A lone surrogate and a NUL, put in the page by its script: Copy gives U+FFFD and drops the NUL.
ODD_SCRIPT = r"Lone \ud800 surrogate, a NUL \u0000 between"
ODD = "Lone \ufffd surrogate, a NUL  between"

# The text of a frame served from a second origin, and the lines of a six-page PDF.
CROSS = "Another site's frame:\nsecond line\tafter a tab"
PDF_PAGES = [["Page %d line %02d: %s" % (page, line, "the quick brown fox jumps over the lazy "
                                          "dog (and back), again and again and again")
              for line in range(1, 46)] for page in range(1, 7)]
WITHHELD = SHARE_TEXTS["unreadablePrefix"] + SHARE_TEXTS["browserWithheld"]


def pdf(pages):
    """A PDF with one page of Helvetica per list of lines, written by hand."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for lines in pages:
        shown_lines = "".join("(%s) Tj T*\n" % line.replace("\\", "\\\\").replace(
            "(", "\\(").replace(")", "\\)") for line in lines)
        stream = ("BT /F1 11 Tf 14 TL 54 740 Td\n%sET" % shown_lines).encode("latin-1")
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                       b"<< /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % len(objects))
        kids.append(len(objects))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % kid for kid in kids), len(kids))
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    return out + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, table)


def write_site(root, other_origin):
    """The test pages under `root`; `other_origin` serves the frame of another site."""
    with open(os.path.join(root, "doc.pdf"), "wb") as f:
        f.write(pdf(PDF_PAGES))
    with open(os.path.join(root, "cross.html"), "w", encoding="utf-8") as f:
        f.write('<!doctype html><meta charset="utf-8"><title>A frame of another site</title>'
                '<body style="margin: 24px"><p>The frame below comes from another origin.</p>'
                '<iframe id="cross" src="%s/frame.html" width="500" height="160" '
                'onload="document.body.dataset.loaded = \'yes\'"></iframe>' % other_origin)
    with open(os.path.join(root, "other", "frame.html"), "w", encoding="utf-8") as f:
        f.write('<!doctype html><meta charset="utf-8"><body style="font: 20px sans-serif">'
                '<p id="inner" style="white-space: pre-wrap">%s</p>' % html.escape(CROSS))
    with open(os.path.join(root, "index.html"), "w", encoding="utf-8") as f:
        f.write("""<!doctype html><meta charset="utf-8"><title>Selections for TARVEN</title>
<p id="plain" style="white-space: pre-wrap">%s</p>
<div id="editable" contenteditable="true" style="white-space: pre-wrap">%s</div>
<textarea id="area" rows="3" cols="60">%s</textarea>
<iframe id="frame" src="frame.html" width="400" height="80"></iframe>
<pre id="long" style="height: 120px; overflow: auto">%s</pre>
<p id="odd"></p><script>document.getElementById("odd").textContent = "%s";</script>
""" % (html.escape(PLAIN), html.escape(EDITABLE), html.escape(AREA_VALUE), html.escape(LONG),
       ODD_SCRIPT))
    with open(os.path.join(root, "note.html"), "w", encoding="utf-8") as f:
        f.write("""<!doctype html><meta charset="utf-8"><title>Draft for the team</title>
<body style="font: 16px sans-serif; margin: 24px"><h1 style="font-size: 24px">Draft for the team</h1>
<p id="note" style="white-space: pre-wrap">%s</p>
<p>Sent from the team's shared notes.</p>""" % html.escape(NOTE))
    with open(os.path.join(root, "frame.html"), "w", encoding="utf-8") as f:
        f.write('<!doctype html><meta charset="utf-8"><p id="inner" style="white-space: pre-wrap">'
                '%s</p>' % html.escape(FRAME))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# Clears every selection and focus, then selects one case; run in the top page by both browsers.
SELECT = """function (which, area) {
  const frame = document.getElementById("frame")?.contentDocument;
  document.getSelection().removeAllRanges();
  frame?.getSelection().removeAllRanges();
  document.activeElement?.blur();
  function contents(doc, id) {
    const range = doc.createRange();
    range.selectNodeContents(doc.getElementById(id));
    doc.getSelection().removeAllRanges();  // focusing an editable area leaves a caret there
    doc.getSelection().addRange(range);
  }
  if (which === "area") {
    const field = document.getElementById("area");
    field.focus();
    const start = field.value.indexOf(area);
    field.setSelectionRange(start, start + area.length);
  } else if (which === "frame") {
    contents(document, "plain");  // left behind in the page: the focused frame's must win
    document.getElementById("frame").contentWindow.focus();
    contents(frame, "inner");
  } else if (which !== "none") {
    window.focus();
    if (which === "editable") document.getElementById("editable").focus();
    contents(document, which);
  }
  return true;
}"""

CASES = [("page text", "plain", PLAIN), ("an editable area", "editable", EDITABLE),
         ("a textarea", "area", AREA),
         ("a same-origin frame", "frame", FRAME), ("a 60 KiB block", "long", LONG),
         ("a lone surrogate and a NUL", "odd", ODD)]

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
timings = {}
LAUNCHED = 0.0  # when the browser under test was started


def sheets():
    desktop = pyatspi.Registry.getDesktop(0)
    return [a for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
            if a is not None and find(a, "push button", SAVE)]


def running_sheets():
    """The sheets this run's TARVEN started: the Wayland run shares the user and runs beside it."""
    found = subprocess.run(["pgrep", "-x", "-u", str(os.getuid()), "tarven-share"],
                           capture_output=True, text=True).stdout.split()
    return sum(os.path.realpath("/proc/%s/exe" % pid).startswith(PREFIX + os.sep)
               for pid in found)


def describe_action():
    """What the extension's action shows, where the browser lets the test read it."""
    if ACTION is None:
        return "the action is not readable here"
    return "the action shows %r" % (ACTION(),)


ACTION = None  # reads the extension's badge and title, once the browser under test allows it


def sheet_with(expected):
    """Waits for a sheet that holds `expected` (assistive technology reads the exact text; the
    editor's tests check the marks it is shown with), and returns it."""
    def showing_it():
        for app in sheets():
            field = find(app, "text", "Shared text")
            if field is not None and text_of(field) == expected:
                return app
        return None
    try:
        return wait_for(showing_it, "a sheet with the selection", timeout=30)
    except SystemExit:
        raise SystemExit("timed out waiting for a sheet with %r; the sheets show %r; %s" % (
            expected[:80], [text_of(find(a, "text", "Shared text"))[:80] for a in sheets()],
            describe_action()))


def review(browser, case, expected, act, screenshot=None, focus=False):
    """Performs `act`, then checks the one sheet it opens and saves the selection. With `focus`,
    the sheet must also take the keyboard focus (on X11 it may)."""
    if os.path.exists(PENDING):
        os.remove(PENDING)
    past_repeats()
    start = act()
    acted()
    sheet = sheet_with(expected)
    timings.setdefault(browser, []).append((case, time.monotonic() - start))
    check(True, "%s, %s: the sheet holds the selection exactly" % (browser, case))
    check(len(sheets()) == 1 and running_sheets() == 1,
          "%s, %s: one action opened one sheet (%d shown, %d running)"
          % (browser, case, len(sheets()), running_sheets()))
    if focus:
        wait_for(lambda: active_window_name() == "Review handoff", "the sheet to take the focus")
        check(True, "%s, %s: the sheet took the keyboard focus" % (browser, case))
    if screenshot:
        save_screenshot(sheet, screenshot)
    press(sheet, SAVE)
    wait_for(lambda: not sheets() and running_sheets() == 0, "the sheet to close")
    with open(PENDING, encoding="utf-8") as f:
        saved = json.load(f)["text"]
    check(saved.encode() == expected.encode(),
          "%s, %s: Save kept the selection byte for byte (%d bytes)"
          % (browser, case, len(expected.encode())))


def refused(browser, case, act):
    """Performs `act`, then checks that the one sheet it opens says why the browser's selection
    cannot be read, and that nothing is saved."""
    if os.path.exists(PENDING):
        os.remove(PENDING)
    past_repeats()
    act()
    acted()
    sheet = sheet_with(WITHHELD)
    check(len(sheets()) == 1 and running_sheets() == 1,
          "%s, %s: one sheet, refusing with the reason" % (browser, case))
    press(sheet, SAVE)
    press(sheet, "Cancel")
    wait_for(lambda: not sheets() and running_sheets() == 0, "the sheet to close")
    check(not os.path.exists(PENDING), "%s, %s: nothing was saved" % (browser, case))


def save_screenshot(app, name):
    frame = find(app, "dialog") or find(app, "frame")
    x, y, w, h = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).crop((x, y, x + w, y + h)).save(
        os.path.join(SCREENSHOTS, name))


def baseline(runs=3):
    """The same sheet from a pipe, timed the same way."""
    for _ in range(runs):
        start = time.monotonic()
        share = subprocess.Popen([installed("tarven-share")], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        share.stdin.write(PLAIN.encode())
        share.stdin.close()
        sheet = sheet_with(PLAIN)
        timings.setdefault("printf | tarven-share", []).append(("page text", time.monotonic() - start))
        press(sheet, "Cancel")
        share.wait(timeout=20)


def chromium_run(url):
    profile = os.path.join(WORK, "chromium")
    hosts = os.path.join(profile, "NativeMessagingHosts")
    os.makedirs(hosts)
    shutil.copy(os.path.join(HOST_MANIFESTS, "chromium", "org.tarven.share.json"), hosts)
    version = subprocess.run(["/usr/lib/chromium/chromium", "--version"], capture_output=True,
                             text=True).stdout.strip()
    print("     " + version, flush=True)
    browser = subprocess.Popen(
        ["/usr/lib/chromium/chromium", "--headless=new", "--user-data-dir=" + profile,
         "--load-extension=" + EXTENSION, "--disable-extensions-except=" + EXTENSION,
         "--remote-debugging-port=0", "--remote-allow-origins=*",
         "--disable-background-networking", "--disable-component-update", "--no-first-run",
         "--disable-sync", "--no-default-browser-check", "--disable-gpu", "--window-size=1000,800",
         url], stdout=subprocess.DEVNULL, stderr=open(os.path.join(WORK, "chromium.log"), "w"),
        env=env)
    try:
        global LAUNCHED
        LAUNCHED = time.monotonic()
        port_file = os.path.join(profile, "DevToolsActivePort")
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 "Chromium's DevTools port", timeout=60)
        port = int(open(port_file).read().split()[0])
        page = DevTools(wait_for(lambda: page_target(port, url), "the test page in Chromium"))
        worker = DevTools(wait_for(lambda: page_target(port, "chrome-extension://", "service_worker"),
                                   "the extension's service worker"))
        global ACTION
        ACTION = functools.partial(worker.evaluate, "Promise.all([chrome.action.getBadgeText({}), "
                                                    "chrome.action.getTitle({})])")
        wait_for(lambda: page.evaluate(
            'document.readyState === "complete" && '
            'document.getElementById("frame").contentDocument.readyState === "complete"'),
            "the test page to load")
        for number, (name, which, expected) in enumerate(CASES):
            page.evaluate("(%s)(%s, %s)" % (SELECT, json.dumps(which), json.dumps(AREA)))
            review("Chromium", name, expected,
                   functools.partial(press_command, page, until_live=number == 0))
        refusals(page, hosts)
        held_key(page)
        page.close()
        worker.close()
        ACTION = None
    finally:
        browser.terminate()
        browser.wait(timeout=30)
    return version


def held_key(page):
    """Ten presses within a second, as a held key repeats, open one sheet; a press after that
    second opens the next."""
    page.evaluate("(%s)(%s, %s)" % (SELECT, json.dumps("plain"), json.dumps(AREA)))
    past_repeats()
    for _ in range(10):
        press_command(page)
    acted()
    sheet_with(PLAIN)
    page.evaluate("(%s)(%s, %s)" % (SELECT, json.dumps("editable"), json.dumps(AREA)))
    past_repeats()
    press_command(page)
    acted()
    sheet_with(EDITABLE)
    check(len(sheets()) == 2 and running_sheets() == 2,
          "Chromium: ten presses within a second opened one sheet, the press after it another")
    for app in sheets():
        press(app, "Cancel")
    wait_for(lambda: not sheets() and running_sheets() == 0, "the sheets to close")


def refusals(page, hosts):
    """A refusal by the host, nothing selected, and a host that cannot be reached each show as a
    "!" on the action with the sentence as its title, and open no sheet; the next review clears
    them."""
    action = ACTION

    check(action() == ["", MENU_ENTRY], "Chromium: after a review the action shows no badge")
    host = os.path.join(PREFIX, "libexec", "tarven", "tarven-browser-host")
    os.rename(host, host + ".kept")
    os.rename(os.path.join(WORK, "missing-share-host"), host)
    missing = os.environ["TARVEN_E2E_MISSING_SHARE"]
    for what, which, sentence in (
            ("a host whose tarven-share is missing", "plain",
             BROWSER_TEXTS["cannotStartPrefix"] + missing + ": " + os.strerror(errno.ENOENT) + "."),
            ("nothing selected", "none", NOTHING_SELECTED),
            ("a host that cannot be reached", "plain", UNREACHABLE)):
        if what == "nothing selected":
            os.replace(host + ".kept", host)
        if what == "a host that cannot be reached":
            os.rename(os.path.join(hosts, "org.tarven.share.json"), os.path.join(WORK, "moved"))
        page.evaluate("(%s)(%s, %s)" % (SELECT, json.dumps(which), json.dumps(AREA)))
        past_repeats()
        press_command(page)
        acted()
        wait_for(lambda: action() == ["!", sentence], "the refusal on the action's badge")
        check(not sheets() and running_sheets() == 0,
              "Chromium, %s: \"!\" on the action, titled %r, and no sheet" % (what, sentence))
    os.rename(os.path.join(WORK, "moved"), os.path.join(hosts, "org.tarven.share.json"))
    review("Chromium", "page text again", PLAIN, functools.partial(press_command, page))
    wait_for(lambda: action() == ["", MENU_ENTRY], "the badge to clear")
    check(True, "Chromium: the next review clears the badge and the title")


def start_firefox(profile, env, log_name, headless):
    """Firefox on `profile`, driven over Marionette, with the extension installed as a
    temporary add-on: the browser's process and the session."""
    browser = subprocess.Popen(
        ["firefox-esr"] + (["--headless"] if headless else []) +
        ["--marionette", "-remote-allow-system-access", "--no-remote", "--profile", profile,
         "about:blank"], stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(WORK, log_name), "w"), env=env)
    try:
        port_file = os.path.join(profile, "MarionetteActivePort")
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 "Firefox's Marionette port", timeout=60)
        fx = Marionette(int(open(port_file).read().strip()))
        fx.call("WebDriver:NewSession", capabilities={})
        fx.call("Addon:Install", path=FIREFOX_EXTENSION, temporary=True)
    except BaseException:
        browser.terminate()
        raise
    return browser, fx


def firefox_run(url):
    profile = os.path.join(WORK, "firefox")
    os.makedirs(profile)
    hosts = os.path.join(os.environ["HOME"], ".mozilla", "native-messaging-hosts")
    os.makedirs(hosts, exist_ok=True)
    shutil.copy(os.path.join(HOST_MANIFESTS, "firefox", "org.tarven.share.json"), hosts)
    with open(os.path.join(profile, "user.js"), "w") as f:
        for pref, value in (("marionette.port", 0), ("browser.shell.checkDefaultBrowser", False),
                            ("app.update.disabledForTesting", True),
                            ("datareporting.policy.dataSubmissionEnabled", False),
                            ("toolkit.telemetry.reportingpolicy.firstRun", False),
                            ("browser.startup.homepage_override.mstone", "ignore")):
            f.write("user_pref(%s, %s);\n" % (json.dumps(pref), json.dumps(value)))
    version = subprocess.run(["firefox-esr", "--version"], capture_output=True,
                             text=True).stdout.strip()
    print("     " + version, flush=True)
    browser, fx = start_firefox(profile, env, "firefox.log", headless=True)
    try:
        fx.call("WebDriver:Navigate", url=url)
        wait_for(lambda: fx.script('return document.getElementById("frame").contentDocument'
                                   '.readyState === "complete";'), "the frame to load")
        for name, which, expected in CASES:
            fx.script("return (%s)(arguments[0], arguments[1]);" % SELECT, which, AREA)
            review("Firefox", name, expected, lambda: context_menu_click(fx, which))
        fx.call("WebDriver:DeleteSession")
        fx.close()
    finally:
        browser.terminate()
        browser.wait(timeout=30)
    return version


def press_command(page, until_live=False):
    """Presses the command's keys (Alt+Shift+U) on the page; returns when it did. Chromium
    binds an extension's keys a few seconds after loading it, and a key pressed before that
    reaches only the page. So the first press is repeated until the extension's script runs in
    the page, which the page's new isolated world shows."""
    if until_live:
        page.call("Runtime.enable")
    while True:
        page.events.clear()
        start = time.monotonic()
        page.press("U", "KeyU", 85, 1 | 8)
        if not until_live:
            return start
        try:
            wait_for(lambda: page.call("Runtime.evaluate", expression="1") and any(
                e["method"] == "Runtime.executionContextCreated"
                and e["params"]["context"].get("auxData", {}).get("type") == "isolated"
                for e in page.events), "the extension's script in the page", timeout=3)
            page.call("Runtime.disable")
            return start
        except SystemExit:
            if time.monotonic() - LAUNCHED > 60:
                raise


def chromium_window_run(url):
    """Chromium with a window on the display: the context menu opened and its entry clicked
    with the pointer, the entry found through the accessibility tree."""
    profile = os.path.join(WORK, "chromium-window")
    hosts = os.path.join(profile, "NativeMessagingHosts")
    os.makedirs(hosts)
    shutil.copy(os.path.join(HOST_MANIFESTS, "chromium", "org.tarven.share.json"), hosts)
    browser = subprocess.Popen(
        ["/usr/lib/chromium/chromium", "--user-data-dir=" + profile,
         "--load-extension=" + EXTENSION, "--disable-extensions-except=" + EXTENSION,
         "--remote-debugging-port=0", "--remote-allow-origins=*",
         "--disable-background-networking", "--disable-component-update", "--no-first-run",
         "--disable-sync", "--no-default-browser-check", "--disable-gpu",
         "--force-renderer-accessibility", "--window-position=0,0", "--window-size=900,640",
         url.replace("index.html", "note.html")],
        stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(WORK, "chromium-window.log"), "w"),
        env=dict(env, ACCESSIBILITY_ENABLED="1"))  # its menus in the accessibility tree, whole
    try:
        started = time.monotonic()
        port_file = os.path.join(profile, "DevToolsActivePort")
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 "Chromium's DevTools port", timeout=60)
        port = int(open(port_file).read().split()[0])
        page = DevTools(wait_for(lambda: page_target(port, url.replace("index.html", "note.html")),
                                 "the note page in Chromium"))
        wait_for(lambda: page.evaluate('document.readyState === "complete" && '
                                       '!!document.getElementById("note")'), "the page to load")
        wait_for(lambda: page_target(port, "chrome-extension://", "service_worker"),
                 "the extension's service worker")
        page.evaluate("(%s)(%s, %s)" % (SELECT, json.dumps("note"), json.dumps(AREA)))
        x, y, top = page.evaluate("""(() => {
            const box = document.getElementById("note").getBoundingClientRect();
            const chrome = window.outerHeight - window.innerHeight;
            return [window.screenX + box.left + 60, window.screenY + chrome + box.top + 10,
                    window.screenY + chrome];
        })()""")
        entry = None
        started = time.monotonic()  # a loaded machine may take its time to start the browser
        while entry is None:  # a click before the window takes input opens no menu
            xdo("mousemove", int(x), int(y), "click", 3)
            try:
                entry = wait_for(lambda: menu_entry("Chromium"), "the context menu's entry",
                                 timeout=5)
            except SystemExit:
                if time.monotonic() - started > 60:
                    raise
                xdo("key", "Escape")
        box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        wait_for(image_settled, "the menu to be drawn")
        ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).crop(
            (0, int(top), box.x + box.width + 40, box.y + 3 * box.height)).save(
            os.path.join(SCREENSHOTS, "browser-context-menu-chromium.png"))

        def click_entry():
            xdo("mousemove", box.x + box.width // 2, box.y + box.height // 2)
            start = time.monotonic()
            xdo("click", 1)
            return start

        review("Chromium with a window", "the menu clicked with the pointer", NOTE, click_entry,
               focus=True)
        chromium_withheld(page, url.replace("index.html", ""), window_of("chromium"))
        page.close()
    finally:
        browser.terminate()
        browser.wait(timeout=30)


def menu_entry(application):
    """The extension's entry in an open context menu of `application`, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is not None and app.name == application:
            entry = find(app, "menu item", MENU_ENTRY)
            if entry is not None:
                return entry
    return None


def firefox_window_run(url):
    """Firefox with a window on the display: the menu opened and its entry clicked with the
    pointer, as a person does; the screenshots for the README come from here."""
    profile = os.path.join(WORK, "firefox-window")
    os.makedirs(profile)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write('user_pref("marionette.port", 0);\n')
    browser, fx = start_firefox(profile, env, "firefox-window.log", headless=False)
    try:
        fx.call("WebDriver:SetWindowRect", x=0, y=0, width=900, height=640)
        fx.call("WebDriver:Navigate", url=url.replace("index.html", "note.html"))
        fx.script("return (%s)(arguments[0], arguments[1]);" % SELECT, "note", AREA)
        x, y, top = fx.script("""
            const box = document.getElementById("note").getBoundingClientRect();
            return [window.mozInnerScreenX + box.left + 60,
                    window.mozInnerScreenY + box.top + box.height / 2, window.mozInnerScreenY];""")
        xdo("mousemove", int(x), int(y), "click", 3)
        fx.context("chrome")
        wait_for(lambda: fx.script('return document.getElementById("contentAreaContextMenu")'
                                   '.state === "open";'), "the context menu")
        left, item_top, width, height, menu_right, menu_bottom = fx.script("""
            const menu = document.getElementById("contentAreaContextMenu");
            const item = [...menu.querySelectorAll("menuitem")].find(
                (i) => i.label === arguments[0] && !i.hidden);
            const box = item.getBoundingClientRect();
            const all = menu.getBoundingClientRect();
            return [item.screenX, item.screenY, box.width, box.height,
                    menu.screenX + all.width, menu.screenY + all.height];""", MENU_ENTRY)
        fx.context("content")
        wait_for(lambda: image_settled(), "the menu to be drawn")
        ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).crop(
            (0, int(top), int(menu_right) + 160, int(menu_bottom) + 16)).save(
            os.path.join(SCREENSHOTS, "browser-context-menu-firefox.png"))

        def click_entry():
            xdo("mousemove", int(left + width / 2), int(item_top + height / 2))
            start = time.monotonic()
            xdo("click", 1)
            return start

        review("Firefox with a window", "the menu clicked with the pointer", NOTE, click_entry,
               screenshot="browser-share-sheet.png", focus=True)
        fx.script("return (%s)(arguments[0], arguments[1]);" % SELECT, "note", AREA)
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "firefox"],
                                 capture_output=True, text=True).stdout.split()
        xdo("windowactivate", "--sync", windows[-1])

        def press_keys():
            start = time.monotonic()
            xdo("key", "--clearmodifiers", "alt+shift+u")
            return start

        review("Firefox with a window", "the keyboard command", NOTE, press_keys, focus=True)
        fx.script("return (%s)(arguments[0], arguments[1]);" % SELECT, "note", AREA)
        review("Firefox with a window", "the toolbar button", NOTE,
               lambda: firefox_action_click(fx))
        firefox_withheld(fx, url.replace("index.html", ""), windows[-1])
        fx.call("WebDriver:DeleteSession")
        fx.close()
    finally:
        browser.terminate()
        browser.wait(timeout=30)


def active_window_name():
    result = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                            text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def element(fx, selector):
    found = fx.call("WebDriver:FindElement", using="css selector", value=selector)
    return found.get("value", found)


def context_menu_click(fx, which):
    """A right-click on the selection, then a click on the menu's entry; returns when the entry
    was clicked."""
    if which == "frame":
        fx.call("WebDriver:SwitchToFrame", element=element(fx, "#frame")
                ["element-6066-11e4-a52e-4f735466cecf"])
        target = element(fx, "#inner")
    else:
        target = element(fx, "#" + which)
    fx.call("WebDriver:PerformActions", actions=[{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "x": 0, "y": 0, "origin": target},
                    {"type": "pointerDown", "button": 2}, {"type": "pointerUp", "button": 2}]}])
    fx.call("WebDriver:ReleaseActions")
    if which == "frame":
        fx.call("WebDriver:SwitchToParentFrame")
    return firefox_menu_entry(fx)


def firefox_menu_entry(fx):
    """Clicks the extension's entry in Firefox's open (or opening) context menu; returns when it
    did."""
    fx.context("chrome")
    try:
        wait_for(lambda: fx.script(
            'const m = document.getElementById("contentAreaContextMenu");'
            'return m.state === "open";'), "the context menu")
        fx.script("""
            const menu = document.getElementById("contentAreaContextMenu");
            const item = [...menu.querySelectorAll("menuitem")].find(
                (i) => i.label === arguments[0] && !i.hidden);
            if (!item) throw new Error("no menu entry");
            return true;""", MENU_ENTRY)
        start = time.monotonic()
        fx.script("""
            const menu = document.getElementById("contentAreaContextMenu");
            menu.activateItem([...menu.querySelectorAll("menuitem")].find(
                (i) => i.label === arguments[0] && !i.hidden));
            return true;""", MENU_ENTRY)
        return start
    finally:
        fx.context("content")


def firefox_action_click(fx):
    """Opens the extensions' panel and clicks the extension's button in it with the pointer;
    returns when it was clicked."""
    fx.context("chrome")
    try:
        centre = """
            const box = arguments[0].getBoundingClientRect();
            return box.width > 0 ? [window.mozInnerScreenX + box.left + box.width / 2,
                                    window.mozInnerScreenY + box.top + box.height / 2] : null;"""
        x, y = fx.script("return (function () {%s}).apply(null, "
                         "[document.getElementById('unified-extensions-button')]);" % centre)
        xdo("mousemove", int(x), int(y), "click", 1)
        x, y = wait_for(lambda: fx.script(
            "const button = document.getElementById('review_tarven_org-BAP');"
            "return button && button.isConnected ? (function () {%s}).apply(null, [button]) "
            ": null;" % centre), "the extension's button in the panel")
        wait_for(image_settled, "the panel to be drawn")
        xdo("mousemove", int(x), int(y))
        start = time.monotonic()
        xdo("click", 1)
        return start
    finally:
        fx.context("content")


def clipboard(which="clipboard"):
    """The text of an X selection, or None when no one holds it."""
    got = subprocess.run(["xclip", "-o", "-selection", which], capture_output=True)
    return got.stdout.decode("utf-8", "surrogateescape") if got.returncode == 0 else None


def copied():
    """What Copy (Ctrl+C) gives for the selection in the focused window."""
    sentinel = "no copy yet"
    subprocess.run(["xclip", "-selection", "clipboard"], input=sentinel.encode(), check=True)
    xdo("key", "--clearmodifiers", "ctrl+c")
    return wait_for(lambda: clipboard() not in (None, sentinel) and clipboard(), "the copy")


def select_all_at(window, x, y, until):
    """Clicks at (x, y) in `window` and selects all there with Ctrl+A, as a person would, until
    the desktop's selection holds `until`: a viewer takes input only once it has drawn."""
    def selected():
        xdo("windowactivate", "--sync", window)
        xdo("mousemove", int(x), int(y), "click", 1)
        xdo("key", "--clearmodifiers", "ctrl+a")
        return until in (clipboard("primary") or "")
    wait_for(selected, "the selection of %r" % until[:40], timeout=60)


def window_of(class_name):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--class", class_name],
                          capture_output=True, text=True).stdout.split()[-1]


def chromium_withheld(page, base, window):
    """Where the page cannot be read, in a frame of another site and in Chromium's PDF viewer,
    the sheet opens on the desktop's selection: exactly what Copy gives, by the key and the
    menu."""
    def press_keys():
        xdo("windowactivate", "--sync", window)
        start = time.monotonic()
        xdo("key", "--clearmodifiers", "alt+shift+u")
        return start

    def menu_by_keyboard():
        xdo("windowactivate", "--sync", window)
        xdo("key", "--clearmodifiers", "shift+F10")
        entry = wait_for(lambda: menu_entry("Chromium"), "the context menu's entry")
        box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdo("mousemove", box.x + box.width // 2, box.y + box.height // 2)
        start = time.monotonic()
        xdo("click", 1)
        return start

    page.call("Page.navigate", url=base + "cross.html")
    wait_for(lambda: page.evaluate('document.body?.dataset.loaded === "yes"'),
             "the frame of another site to load")
    x, y = page.evaluate("""(() => {
        const box = document.getElementById("cross").getBoundingClientRect();
        const chrome = window.outerHeight - window.innerHeight;
        return [window.screenX + box.left + 40, window.screenY + chrome + box.top + 30];
    })()""")
    select_all_at(window, x, y, CROSS.split("\n")[0])
    copy = copied()
    check(CROSS in copy, "Chromium with a window: Copy gives the frame's text (%d bytes)"
          % len(copy.encode()))
    review("Chromium with a window", "a frame of another site, by the key", copy, press_keys)
    review("Chromium with a window", "a frame of another site, by the menu", copy,
           menu_by_keyboard)

    page.call("Page.navigate", url=base + "doc.pdf")
    wait_for(lambda: page.evaluate("document.contentType") == "application/pdf", "the PDF")
    x, y = page.evaluate("[window.screenX + window.outerWidth / 2, "
                         "window.screenY + window.outerHeight / 2]")
    select_all_at(window, x, y, PDF_PAGES[-1][-1])
    copy = copied()
    check(all(line in copy for page_lines in PDF_PAGES for line in page_lines),
          "Chromium with a window: Copy gives all six pages of the PDF (%d bytes)"
          % len(copy.encode()))
    review("Chromium with a window", "a six-page PDF, by the key", copy, press_keys)
    review("Chromium with a window", "a six-page PDF, by the menu", copy, menu_by_keyboard)


def firefox_withheld(fx, base, window):
    """Firefox lets no extension read a frame of another site or its PDF viewer, whose desktop
    selection holds only the pages drawn so far: the sheet opens with the reason, by the key and
    by the menu."""
    def press_keys():
        xdo("windowactivate", "--sync", window)
        xdo("key", "--clearmodifiers", "alt+shift+u")

    fx.call("WebDriver:Navigate", url=base + "cross.html")
    wait_for(lambda: fx.script('return document.body.dataset.loaded === "yes";'),
             "the frame of another site to load")
    frame = fx.script("""
        const box = document.getElementById("cross").getBoundingClientRect();
        return [window.mozInnerScreenX + box.left + 40, window.mozInnerScreenY + box.top + 30];""")
    fx.call("WebDriver:Navigate", url=base + "doc.pdf")
    fx.context("chrome")
    viewer = fx.script("""
        const box = gBrowser.selectedBrowser.getBoundingClientRect();
        return [window.mozInnerScreenX + box.left + box.width / 2,
                window.mozInnerScreenY + box.top + box.height / 2];""")
    fx.context("content")
    for what, path, (x, y), first in (
            ("a frame of another site", "cross.html", frame, CROSS.split("\n")[0]),
            ("a six-page PDF", "doc.pdf", viewer, PDF_PAGES[0][0])):
        fx.call("WebDriver:Navigate", url=base + path)
        select_all_at(window, x, y, first)
        refused("Firefox with a window", what + ", by the key", press_keys)

        def menu():
            xdo("windowactivate", "--sync", window)
            xdo("mousemove", int(x), int(y), "click", 3)
            return firefox_menu_entry(fx)

        refused("Firefox with a window", what + ", by the menu", menu)

bus, wm = start_desktop()
site = os.path.join(WORK, "site")
os.makedirs(os.path.join(site, "other"))
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                         functools.partial(QuietHandler, directory=site))
# The second origin: another host name and port for the same machine.
other = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(QuietHandler, directory=os.path.join(site, "other")))
write_site(site, "http://localhost:%d" % other.server_address[1])
for each in (server, other):
    threading.Thread(target=each.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/index.html" % server.server_address[1]

versions = []
try:
    baseline()
    which = sys.argv[1:] or ["chromium", "firefox"]
    if "chromium" in which:
        versions.append(chromium_run(url))
        chromium_window_run(url)
    if "firefox" in which:
        versions.append(firefox_run(url))
        firefox_window_run(url)
finally:
    server.shutdown()
    other.shutdown()
    bus.terminate()
    wm.terminate()

print("Browsers: " + "; ".join(versions))
for who, runs in timings.items():
    for case, seconds in runs:
        print("time to the sheet on screen, %s, %s: %.0f ms" % (who, case, seconds * 1000))
sys.exit(1 if failures else 0)
