#!/usr/bin/env python3
"""What a user does on the X display, sent through XTest, and what the screen
shows, read back through Xlib: the road tests' hands and eyes.

Usage:
  xinput.py keys <key> [<key> ...]      keys such as Escape, Return, space, ctrl+z, ctrl+shift+z, shift+Tab,
                                        then a nudge of the pointer (see Hands.nudge)
  xinput.py move <x> <y>                the pointer to a place
  xinput.py nudge                       a one-pixel pointer move and back (see Hands.nudge)
  xinput.py press-and-release <x> <y> <probe x> <probe y> <colour #rrggbb> <limit s>
        presses the left button at (x, y) and releases it only once the
        pixel at the probe no longer shows the colour (the control drew its
        pressed state, so the press was taken), or after the limit; then
        moves the pointer off the control. Exits 1 when the press showed nothing.
  xinput.py count <colour> <x> <y> <w> <h>
        the number of pixels of exactly that colour in the area
  xinput.py box <colour> <x> <y> <w> <h>
        "x y w h" of the smallest box holding every pixel of the colour in
        the area (screen coordinates); nothing when there is none
"""
import array
import ctypes
import ctypes.util
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_paint import Screen, XImage, ALL_PLANES, Z_PIXMAP  # noqa: E402

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


class Hands:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display")

    def code(self, name):
        keysym = x11.XStringToKeysym(name.encode())
        code = x11.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise SystemExit(f"no key {name!r} on this display")
        return code

    def sync(self):
        x11.XSync(self.display, 0)

    def key(self, combination):
        # "ctrl+shift+z": the modifiers held around the key, released in reverse.
        *mods, key = combination.split("+")
        codes = [self.code(MODIFIERS[m]) for m in mods] + [self.code(key)]
        # A few milliseconds apart, as fingers are.
        for c in codes:
            xtst.XTestFakeKeyEvent(self.display, c, 1, 0)
            self.sync()
            time.sleep(0.02)
        for c in reversed(codes):
            xtst.XTestFakeKeyEvent(self.display, c, 0, 0)
            self.sync()
            time.sleep(0.02)
        time.sleep(0.05)

    def nudge(self):
        """A one-pixel pointer move and back. JUCE reads the display's
        events when new ones arrive on its connection: one that a round
        trip of its own (a repaint's sync) has already pulled into Xlib's
        queue waits there for the next event, which this gives it."""
        root = ctypes.c_ulong()
        child = ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        x11.XQueryPointer(self.display, x11.XDefaultRootWindow(self.display), ctypes.byref(root), ctypes.byref(child),
                          ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        self.move(rx.value + 1, ry.value)
        self.move(rx.value, ry.value)

    def move(self, x, y):
        xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.sync()

    def button(self, down):
        xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.sync()


def pixel(screen, x, y):
    image = screen.x11.XGetImage(screen.display, screen.root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    data = ctypes.string_at(image.contents.data, 4)
    screen.x11.XFree(image.contents.data)
    screen.x11.XFree(image)
    return "#%02x%02x%02x" % (data[2], data[1], data[0])


def area_rows(screen, x, y, w, h):
    """The area's pixels as one 32-bit value each (blue in the low byte),
    row after row: read in one request and counted by the array itself, so a
    look at the whole screen costs milliseconds, not a second."""
    if w <= 0 or h <= 0:
        return []
    image = screen.x11.XGetImage(screen.display, screen.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        return []
    info = image.contents
    if info.bits_per_pixel != 32:
        raise SystemExit(f"unexpected screen format: {info.bits_per_pixel} bits per pixel")
    data = ctypes.string_at(info.data, info.bytes_per_line * h)
    stride = info.bytes_per_line // 4
    screen.x11.XFree(info.data)
    screen.x11.XFree(image)
    pixels = array.array("I", data)
    return [pixels[row * stride:row * stride + w] for row in range(h)]


def colour_values(colour):
    """What a pixel of the colour reads as: the padding byte is 0 or 255 (a
    window's alpha), as the server got it."""
    red, green, blue = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    value = (red << 16) | (green << 8) | blue
    return value, value | 0xFF000000


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "keys":
        hands = Hands()
        for k in args:
            hands.key(k)
        time.sleep(0.2)
        hands.nudge()
        return 0
    if command == "move":
        Hands().move(int(args[0]), int(args[1]))
        return 0
    if command == "nudge":
        Hands().nudge()
        return 0
    if command == "press-and-release":
        x, y, px, py = (int(a) for a in args[:4])
        colour, limit = args[4].lower(), float(args[5])
        hands, screen = Hands(), Screen()
        hands.move(x, y)
        time.sleep(0.2)
        hands.button(True)
        deadline = time.time() + limit
        taken = False
        while time.time() < deadline:
            if pixel(screen, px, py) != colour:
                taken = True
                break
            time.sleep(0.02)
        hands.button(False)
        # Off the control, so that the next look sees it as it rests.
        hands.move(5, 5)
        return 0 if taken else 1
    if command in ("count", "box"):
        colour = args[0].lower()
        x, y, w, h = (int(a) for a in args[1:5])
        screen = Screen()
        w, h = max(0, min(w, screen.width - x)), max(0, min(h, screen.height - y))
        values = colour_values(colour)
        rows = area_rows(screen, x, y, w, h)
        if command == "count":
            print(sum(row.count(v) for row in rows for v in values))
            return 0
        left = top = right = bottom = None
        for i, row in enumerate(rows):
            present = [v for v in values if v in row]
            if not present:
                continue
            first = min(row.index(v) for v in present)
            backwards = row[::-1]
            last = len(row) - 1 - min(backwards.index(v) for v in present)
            left = first if left is None else min(left, first)
            right = last if right is None else max(right, last)
            top = i if top is None else top
            bottom = i
        if left is not None:
            print(x + left, y + top, right - left + 1, bottom - top + 1)
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
