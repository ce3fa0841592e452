"""Text contrast measured on the screen's pixels, as WCAG defines it, for every element of an
accessibility tree that shows text."""

import os

import pyatspi
from PIL import ImageGrab

from e2e_support import wait_for, walk

SCREENSHOTS = os.environ.get("TARVEN_E2E_SCREENSHOTS", os.environ["TARVEN_E2E_WORK"])


def luminance(rgb):
    def channel(v):
        c = v / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb[:3]
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_contrast(image):
    """The contrast of the text in `image` to its background: the most frequent colour is the
    background, the colour furthest from it is the text's core. A colour counts only where it
    spans three columns or more, so a text caret is never taken for text."""
    columns = {}
    pixels = image.load()
    for y in range(image.height):
        for x in range(image.width):
            columns.setdefault(pixels[x, y], set()).add(x)
    counts = {c: n for n, c in image.getcolors(image.width * image.height)}
    background = max(counts, key=counts.get)
    return max([1.0] + [contrast(c, background) for c, xs in columns.items()
                        if max(xs) - min(xs) >= 2])


def text_contrasts(root, name):
    """Screenshots the screen and measures the text contrast of every element showing text."""
    shot = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
    shot.save(os.path.join(SCREENSHOTS, name))
    ratios = {}
    for node in walk(root):
        role = node.getRoleName()
        if role not in ("label", "push button", "status bar", "combo box", "text"):
            continue
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if w <= 2 or h <= 2:
            continue
        ratios["%s %r" % (role, (node.name or "")[:30])] = text_contrast(
            shot.crop((x, y, x + w, y + h)).convert("RGB"))
    return ratios


def all_readable(root, name):
    """The contrasts once every text reads, or the last ones measured."""
    seen = {}

    def measured():
        seen.clear()
        seen.update(text_contrasts(root, name))
        return seen and min(seen.values()) >= 4.5
    try:
        wait_for(measured, "every text to read", timeout=5)
    except SystemExit:
        pass
    return seen
