#!/usr/bin/env python3
"""Waits until a colour covers a share of the X screen and prints how long
that took since a given moment: the time from a program's launch to its first
painted frame, measured from outside by reading the screen's pixels.

Usage: first_paint.py <launch time in ns since the epoch> <colour #rrggbb> <share 0..1> <limit s>
Prints the milliseconds on success; exits 1 when the limit passes first.
The figure is an upper bound by the time one read of the screen takes
(a few milliseconds: rows of pixels come straight from the server through Xlib).
"""
import ctypes
import ctypes.util
import sys
import time

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    # The leading members of Xlib's XImage, up to the ones read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.width = self.x11.XDisplayWidth(self.display, 0)
        self.height = self.x11.XDisplayHeight(self.display, 0)

    def share_of_colour(self, colour, row_step=20):
        """The share of the screen's pixels in exactly `colour`, counted on
        every `row_step`-th row (one small image each, so a read stays fast
        on a loaded machine). Pixels are 32 bits, blue first, with a padding
        byte that is 0 or 255 (a window's alpha) as the server got it."""
        red, green, blue = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
        matching = counted = 0
        for y in range(0, self.height, row_step):
            image = self.x11.XGetImage(self.display, self.root, 0, y, self.width, 1, ALL_PLANES, Z_PIXMAP)
            if not image:
                continue
            info = image.contents
            if info.bits_per_pixel != 32:
                raise SystemExit(f"unexpected screen format: {info.bits_per_pixel} bits per pixel")
            row = ctypes.string_at(info.data, 4 * self.width)
            # XDestroyImage is a macro: free the pixels and the record.
            self.x11.XFree(info.data)
            self.x11.XFree(image)
            matching += sum(row.count(bytes((blue, green, red, pad))) for pad in (0, 255))
            counted += self.width
        return matching / counted if counted else 0.0


def main():
    launched_ns, colour, share, limit = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    screen = Screen()
    deadline = time.time() + limit
    while time.time() < deadline:
        if screen.share_of_colour(colour) > share:
            print(round((time.time_ns() - launched_ns) / 1e6))
            return 0
        time.sleep(0.005)
    return 1


if __name__ == "__main__":
    sys.exit(main())
