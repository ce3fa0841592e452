"""The installed Debian package as a new user meets it, in one of two phases:

  package_e2e.py installed   both browsers, started as the desktop starts them, run the
                             extension with no step of the user's and no warning on its card; the
                             context menu of a selection offers "Review with TARVEN", and it
                             and Alt+Shift+U each open a sheet that saves the selection byte for
                             byte
  package_e2e.py purged      with the package purged, the same profiles start without the
                             extension, and the menu no longer offers the entry; then
                             Firefox ESR takes tarven.xpi as the README's steps for a per-user
                             install give it

Run by run_package_e2e.sh as that user, on a virtual display with a session bus."""

import functools
import http.server
import json
import os
import subprocess
import sys
import threading
import time
import urllib.request

import pyatspi

from devtools import DevTools, page_target
from e2e_support import (PENDING, acted, check, find, image_settled, past_repeats, press,
                         start_desktop, text_of, wait_for, xdo)
from marionette import Marionette

WORK = os.environ["TARVEN_E2E_WORK"]
HOME = os.environ["HOME"]
ADDON_ID = "review@tarven.org"
CHROMIUM_ID = open(os.path.join(WORK, "chromium_id.txt")).read().strip()
MENU_ENTRY = "Review with TARVEN"
SAVE = "Save for main app review"
TEXT = "From the installed package:\tnaïve café — déjà vu\nsecond line 🙂"
FIREFOX_PROFILE = os.path.join(HOME, "firefox-profile")
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

PAGE = """<!doctype html><meta charset="utf-8"><title>A page to review from</title>
<body style="font: 16px sans-serif; margin: 24px">
<p id="text" style="white-space: pre-wrap">%s</p>""" % (
    TEXT.replace("&", "&amp;").replace("<", "&lt;"))
SELECT = """(function () {
  const range = document.createRange();
  range.selectNodeContents(document.getElementById("text"));
  document.getSelection().removeAllRanges();
  document.getSelection().addRange(range);
  const box = document.getElementById("text").getBoundingClientRect();
  return [box.left + 40, box.top + 10];
})()"""


def sheet():
    """The share sheet, once it shows the selection."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is not None and find(app, "push button", SAVE):
            field = find(app, "text", "Shared text")
            if field is not None and text_of(field) == TEXT:
                return app
    return None


def review_through(browser, act, how="the entry"):
    """Performs `act`; the sheet must show the selection and Save keep it exactly."""
    if os.path.exists(PENDING):
        os.remove(PENDING)
    past_repeats()  # an action within a second of the last one is taken for a held key
    act()
    acted()
    app = wait_for(sheet, "the sheet with the selection from " + browser, timeout=30)
    check(True, "%s: %s opened the sheet with the selection" % (browser, how))
    press(app, SAVE)
    wait_for(lambda: os.path.exists(PENDING) and sheet() is None, "the sheet to save and close")
    with open(PENDING, encoding="utf-8") as f:
        saved = json.load(f)["text"]
    check(saved.encode() == TEXT.encode(),
          "%s: Save kept the selection byte for byte (%d bytes)" % (browser, len(TEXT.encode())))


def press_key(window_class):
    """Alt+Shift+U on the browser's window, as a person presses it."""
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", window_class],
                             capture_output=True, text=True).stdout.split()
    xdo("windowactivate", "--sync", windows[-1])
    xdo("key", "--clearmodifiers", "alt+shift+u")


def chromium_menu_item(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is not None and app.name == "Chromium":
            item = find(app, "menu item", name)
            if item is not None:
                return item
    return None


def chromium(url, installed):
    """Chromium through /usr/bin/chromium, as its desktop entry starts it, on the user's own
    profile; only what lets the test drive it is added."""
    profile = os.path.join(HOME, ".config", "chromium")
    port_file = os.path.join(profile, "DevToolsActivePort")
    if os.path.exists(port_file):
        os.remove(port_file)
    browser = subprocess.Popen(
        ["/usr/bin/chromium", "--remote-debugging-port=0", "--remote-allow-origins=*",
         "--force-renderer-accessibility", "--window-position=0,0", "--window-size=900,640",
         url], stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(WORK, "chromium-%s.log" % sys.argv[1]), "w"),
        env=dict(env, ACCESSIBILITY_ENABLED="1"))
    try:
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 "Chromium's DevTools port", timeout=60)
        port = int(open(port_file).read().split()[0])
        page = DevTools(wait_for(lambda: page_target(port, url), "the page in Chromium"))
        wait_for(lambda: page.evaluate('document.readyState === "complete"'), "the page to load")

        # What the card on chrome://extensions shows, asked of the page that draws it.
        request = urllib.request.Request(
            "http://127.0.0.1:%d/json/new?chrome://extensions/" % port, method="PUT")
        urllib.request.urlopen(request, timeout=10).close()
        cards = DevTools(wait_for(lambda: page_target(port, "chrome://extensions"),
                                  "chrome://extensions"))
        wait_for(lambda: cards.evaluate("!!(window.chrome && chrome.developerPrivate)"),
                 "chrome://extensions to load")
        listed = cards.evaluate(
            "new Promise((done) => chrome.developerPrivate.getExtensionsInfo("
            "{includeDisabled: true}, (all) => done(all.map((e) => [e.id, e.state, "
            "e.installWarnings, e.manifestErrors.map((m) => m.message)]))))")
        ours = [e for e in listed if e[0] == CHROMIUM_ID]
        if installed:
            check(ours == [[CHROMIUM_ID, "ENABLED", [], []]],
                  "Chromium: the extension is enabled with its pinned ID and no warning on its "
                  "card (%r)" % ours)
            wait_for(lambda: page_target(port, "chrome-extension://%s/" % CHROMIUM_ID,
                                         "service_worker"), "the extension's service worker")
        else:
            check(ours == [], "Chromium: the extension is gone (%r)" % ours)
        cards.call("Page.close")
        cards.close()
        page.call("Page.bringToFront")

        x, y = page.evaluate(SELECT)
        top = page.evaluate("[window.screenX, window.screenY + window.outerHeight - "
                            "window.innerHeight]")
        x, y = top[0] + x, top[1] + y
        menu = None
        started = time.monotonic()
        while menu is None:  # a click before the window takes input opens no menu
            page.evaluate(SELECT)
            xdo("mousemove", int(x), int(y), "click", 3)
            try:
                menu = wait_for(lambda: chromium_menu_item("Inspect"), "the context menu", timeout=5)
            except SystemExit:
                if time.monotonic() - started > 60:
                    raise
                xdo("key", "Escape")
        entry = chromium_menu_item(MENU_ENTRY)
        if not installed:
            check(entry is None, "Chromium: the selection's menu has no \"%s\"" % MENU_ENTRY)
            xdo("key", "Escape")
            return
        check(entry is not None, "Chromium: the selection's menu offers \"%s\"" % MENU_ENTRY)
        if entry is None:
            return
        wait_for(image_settled, "the menu to be drawn")  # a click as it opens can miss the entry
        box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        review_through("Chromium", lambda: xdo("mousemove", box.x + box.width // 2,
                                               box.y + box.height // 2, "click", 1))
        page.evaluate(SELECT)
        review_through("Chromium", lambda: press_key("chromium"), "Alt+Shift+U")
        page.close()
    finally:
        browser.terminate()
        browser.wait(timeout=30)


def start_firefox(profile):
    """firefox-esr as the desktop starts it, on `profile`, driven over Marionette: the browser's
    process and the session."""
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write('user_pref("marionette.port", 0);\n')
    port_file = os.path.join(profile, "MarionetteActivePort")
    if os.path.exists(port_file):
        os.remove(port_file)
    browser = subprocess.Popen(
        ["firefox-esr", "--marionette", "-remote-allow-system-access", "--profile", profile,
         "about:blank"], stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(WORK, "firefox-%s.log" % sys.argv[1]), "a"), env=env)
    try:
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 "Firefox's Marionette port", timeout=60)
        fx = Marionette(int(open(port_file).read().strip()))
        fx.call("WebDriver:NewSession", capabilities={})
    except BaseException:
        browser.terminate()
        raise
    return browser, fx


def addon_state(fx):
    """Whether the add-on is there, and if so: active, in the system scope, counted as
    verified, and the warnings its manifest gave."""
    fx.context("chrome")
    try:
        return fx.script("""
            const {AddonManager} = ChromeUtils.importESModule(
                "resource://gre/modules/AddonManager.sys.mjs");
            return AddonManager.getAddonByID(arguments[0]).then((addon) => addon && [
                addon.isActive, addon.scope === AddonManager.SCOPE_SYSTEM,
                addon.isCorrectlySigned,
                WebExtensionPolicy.getByID(arguments[0])?.extension.warnings ?? null]);""",
                         ADDON_ID)
    finally:
        fx.context("content")


def firefox(url, installed):
    """firefox-esr on a profile made for this user: fresh in the first phase, the same one
    again after the purge."""
    browser, fx = start_firefox(FIREFOX_PROFILE)
    try:
        state = addon_state(fx)
        if installed:
            check(state == [True, True, True, []],
                  "Firefox: the add-on runs from the system scope, counted as verified, with no "
                  "warning (%r)" % state)
        else:
            check(state is None, "Firefox: the add-on is gone (%r)" % state)
        fx.call("WebDriver:SetWindowRect", x=0, y=0, width=900, height=640)
        entry = firefox_menu_entry(fx, url)
        if not installed:
            check(entry is None, "Firefox: the selection's menu has no \"%s\"" % MENU_ENTRY)
            xdo("key", "Escape")
            readme_steps(fx, url)
        else:
            check(entry is not None, "Firefox: the selection's menu offers \"%s\"" % MENU_ENTRY)
            if entry is not None:
                wait_for(image_settled, "the menu to be drawn")
                left, top, width, height = entry
                review_through("Firefox", lambda: xdo("mousemove", int(left + width / 2),
                                                      int(top + height / 2), "click", 1))
                fx.script("return %s;" % SELECT)
                review_through("Firefox", lambda: press_key("firefox"), "Alt+Shift+U")
        fx.call("WebDriver:DeleteSession")
        fx.close()
    finally:
        browser.terminate()
        browser.wait(timeout=30)


def firefox_menu_entry(fx, url):
    """Opens the context menu of a selection on the page with the pointer; returns the screen
    box of its "Review with TARVEN" entry, or None when it has none."""
    fx.call("WebDriver:Navigate", url=url)
    fx.script("return %s;" % SELECT)
    x, y = fx.script("""
        const box = document.getElementById("text").getBoundingClientRect();
        return [window.mozInnerScreenX + box.left + 40, window.mozInnerScreenY + box.top + 10];""")
    xdo("mousemove", int(x), int(y), "click", 3)
    fx.context("chrome")
    try:
        wait_for(lambda: fx.script('return document.getElementById("contentAreaContextMenu")'
                                   '.state === "open";'), "the context menu")
        return fx.script("""
            const menu = document.getElementById("contentAreaContextMenu");
            const item = [...menu.querySelectorAll("menuitem")].find(
                (i) => i.label === arguments[0] && !i.hidden);
            return item ? [item.screenX, item.screenY, item.getBoundingClientRect().width,
                           item.getBoundingClientRect().height] : null;""", MENU_ENTRY)
    finally:
        fx.context("content")


def readme_steps(fx, url):
    """The README's steps for a per-user install in Firefox ESR: with signatures no longer
    required, the add-on file installs for good (not as "corrupt") and offers its entry."""
    fx.context("chrome")
    fx.script('Services.prefs.setBoolPref("xpinstall.signatures.required", false); return true;')
    fx.context("content")
    fx.call("Addon:Install", path=os.path.join(WORK, "tarven.xpi"), temporary=False)
    fx.context("chrome")
    state = fx.script("""
        const {AddonManager} = ChromeUtils.importESModule(
            "resource://gre/modules/AddonManager.sys.mjs");
        return AddonManager.getAddonByID(arguments[0]).then((addon) => addon && [
            addon.isActive, addon.scope === AddonManager.SCOPE_PROFILE,
            addon.isCorrectlySigned]);""", ADDON_ID)
    fx.context("content")
    check(state == [True, True, False],
          "Firefox: tarven.xpi installs into the profile, unsigned, and runs (%r)" % state)
    entry = firefox_menu_entry(fx, url)
    check(entry is not None, "Firefox: the add-on from tarven.xpi offers \"%s\"" % MENU_ENTRY)
    xdo("key", "Escape")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    installed = sys.argv[1] == "installed"
    bus, wm = start_desktop()
    site = os.path.join(WORK, "site")
    os.makedirs(site, exist_ok=True)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(PAGE)
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        chromium(url, installed)
        firefox(url, installed)
    finally:
        server.shutdown()
        bus.terminate()
        wm.terminate()
    from e2e_support import failures
    sys.exit(1 if failures else 0)


main()
