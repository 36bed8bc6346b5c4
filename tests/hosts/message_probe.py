#!/usr/bin/env python3
"""How long a program's message thread is held, measured from outside: a
stream of X round trips that the program itself must answer, while a user's
actions are played on the display through XTest.

The round trip is a drag's position message (XdndPosition) sent to the
program's window from a window of the probe's own; the window answers each
with its status (XdndStatus) from its message thread, at once, before it
looks at what is dragged. The drag offers a type no program takes, so
nothing is ever dropped or shown. While the message thread is busy the
answer waits: the longest wait over an action is the longest block it
caused (within the probe's own gap of about a millisecond).

Usage: message_probe.py <program pid> <report file> <limit s>
Finds the program's window, then plays the actions below and writes one
line per action to the report: "<action> <longest block ms> <answers>".
The start-up landing is "landing": from the window's first answer until the
sidebar shows rows, and two seconds more; "rows shown" is the time from the
first answer to the rows in ms.
"""
import ctypes
import ctypes.util
import os
import select
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xinput import Hands, area_rows  # noqa: E402
from first_paint import Screen  # noqa: E402

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
VP, UL = ctypes.c_void_p, ctypes.c_ulong
x11.XOpenDisplay.restype = VP
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = UL
x11.XDefaultRootWindow.argtypes = [VP]
x11.XInternAtom.restype = UL
x11.XInternAtom.argtypes = [VP, ctypes.c_char_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = UL
x11.XCreateSimpleWindow.argtypes = [VP, UL, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                    ctypes.c_uint, UL, UL]
x11.XQueryTree.argtypes = [VP, UL, ctypes.POINTER(UL), ctypes.POINTER(UL), ctypes.POINTER(ctypes.POINTER(UL)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [VP, UL, UL, ctypes.c_long, ctypes.c_long, ctypes.c_int, UL, ctypes.POINTER(UL),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(UL), ctypes.POINTER(UL),
                                   ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [VP]
x11.XSendEvent.argtypes = [VP, UL, ctypes.c_int, ctypes.c_long, VP]
x11.XFlush.argtypes = [VP]
x11.XPending.argtypes = [VP]
x11.XNextEvent.argtypes = [VP, VP]
x11.XConnectionNumber.argtypes = [VP]
x11.XSetInputFocus.argtypes = [VP, UL, ctypes.c_int, UL]
x11.XSync.argtypes = [VP, ctypes.c_int]
x11.XTranslateCoordinates.argtypes = [VP, UL, UL, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(UL)]
x11.XGetGeometry.argtypes = [VP, UL, ctypes.POINTER(UL), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]

CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", UL), ("send_event", ctypes.c_int), ("display", VP),
                ("window", UL), ("message_type", UL), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def program_window(display, pid):
    """The top-level window of the process that takes drags, or 0."""
    root = x11.XDefaultRootWindow(display)
    pid_atom = x11.XInternAtom(display, b"_NET_WM_PID", 0)
    aware = x11.XInternAtom(display, b"XdndAware", 0)
    r, parent, children, count = UL(), UL(), ctypes.POINTER(UL)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return 0
    found = 0
    for i in range(count.value):
        w = children[i]
        if property_value(display, w, pid_atom) == pid and property_value(display, w, aware) is not None:
            found = w
    if children:
        x11.XFree(children)
    return found


def property_value(display, window, atom):
    kind, fmt, items, after, data = UL(), ctypes.c_int(), UL(), UL(), ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, atom, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                              ctypes.byref(items), ctypes.byref(after), ctypes.byref(data)) != 0:
        return None
    value = None
    if data.value and items.value > 0:
        value = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
    if data.value:
        x11.XFree(data)
    return value


class Pinger(threading.Thread):
    """Sends a position message, waits for its status, records the wait, and
    again, on a display connection of its own."""

    kNudge = 0.010  # seconds

    def __init__(self, target):
        super().__init__(daemon=True)
        self.display = x11.XOpenDisplay(None)
        self.target = target
        root = x11.XDefaultRootWindow(self.display)
        self.source = x11.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)
        atom = lambda name: x11.XInternAtom(self.display, name, 0)  # noqa: E731
        self.enter, self.position, self.status, self.leave = (atom(b"XdndEnter"), atom(b"XdndPosition"),
                                                              atom(b"XdndStatus"), atom(b"XdndLeave"))
        self.offered = atom(b"application/x-message-probe")
        self.copy = atom(b"XdndActionCopy")
        self.samples = []  # (sent, answered) in time.monotonic() seconds
        self.lock = threading.Lock()
        self.running = True
        self.outstanding = None

    def send(self, kind, *data):
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = self.target
        event.client.message_type = kind
        event.client.format = 32
        for i, d in enumerate(data):
            event.client.l[i] = d
        x11.XSendEvent(self.display, self.target, 0, 0, ctypes.byref(event))
        x11.XFlush(self.display)

    def run(self):
        # Version 3, the newest JUCE 7 takes; the one type offered, named in the message itself.
        self.send(self.enter, self.source, 3 << 24, self.offered, 0, 0)
        fd = x11.XConnectionNumber(self.display)
        event = Event()
        while self.running:
            # Every message is answered once. One the program's Xlib has
            # already pulled off the connection (during a round trip of its
            # own) waits there until something else arrives: a message is
            # sent again every kNudge until every one sent is answered, so
            # such a wait counts at most kNudge, and a busy thread its
            # whole block.
            sent = time.monotonic()
            owed = 0
            last = 0.0
            while self.running:
                now = time.monotonic()
                if owed == 0 or now - last >= self.kNudge:
                    if owed > 0:
                        with self.lock:
                            self.outstanding = sent
                    self.send(self.position, self.source, 0, (5 << 16) | 5, 0, self.copy)
                    owed += 1
                    last = now
                while x11.XPending(self.display):
                    x11.XNextEvent(self.display, ctypes.byref(event))
                    if event.type == CLIENT_MESSAGE and event.client.message_type == self.status:
                        owed -= 1
                if owed == 0:
                    break
                select.select([fd], [], [], self.kNudge)
            answered = time.monotonic()
            with self.lock:
                self.outstanding = None
                if owed == 0:
                    self.samples.append((sent, answered))
            time.sleep(0.001)
        self.send(self.leave, self.source)

    def longest_since(self, start, end=None):
        """The longest wait of the round trips sent from `start` (to `end`),
        one still waiting counted until now; and how many answered."""
        now = time.monotonic()
        with self.lock:
            waits = [a - s for s, a in self.samples if s >= start and (end is None or s <= end)]
            if self.outstanding is not None and self.outstanding >= start:
                waits.append(now - self.outstanding)
        return (max(waits) * 1000.0 if waits else float("nan")), len(waits)

    def quiet_for(self, seconds, limit):
        """Waits until the answers have come within 50 ms for `seconds`."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            mark = time.monotonic()
            time.sleep(seconds)
            longest, count = self.longest_since(mark)
            if count > 0 and longest < 50:
                return True
        return False


def window_origin(display, window):
    x, y, child = ctypes.c_int(), ctypes.c_int(), UL()
    x11.XTranslateCoordinates(display, window, x11.XDefaultRootWindow(display), 0, 0, ctypes.byref(x),
                              ctypes.byref(y), ctypes.byref(child))
    return x.value, y.value


def distinct_colours(screen, x, y, w, h):
    return len(set(v for row in area_rows(screen, x, y, w, h) for v in row))


def main():
    pid, report, limit = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    hands, screen = Hands(), Screen()
    deadline = time.monotonic() + limit
    window = 0
    while not window and time.monotonic() < deadline:
        window = program_window(hands.display, pid)
        time.sleep(0.02)
    if not window:
        raise SystemExit("no window of the program")

    pinger = Pinger(window)
    pinger.start()
    while not pinger.samples and time.monotonic() < deadline:
        time.sleep(0.01)
    first = time.monotonic()
    ox, oy = window_origin(hands.display, window)

    # The sidebar's list (at zoom 1: the toolbar 55 high, the list 88 below
    # the sidebar's top), one colour until rows show.
    list_top = oy + 55 + 88
    list_area = (ox + 12, list_top, 150, 200)
    shown_at = None
    while time.monotonic() < deadline:
        if distinct_colours(screen, *list_area) > 4:
            shown_at = time.monotonic()
            break
        time.sleep(0.02)
    pinger.quiet_for(1.0, max(1.0, deadline - time.monotonic()))
    lines = []
    longest, count = pinger.longest_since(first)
    lines.append("landing %.0f %d" % (longest, count))
    lines.append("rows-shown %.0f 0" % ((shown_at - first) * 1000.0 if shown_at else float("nan")))

    x11.XSetInputFocus(hands.display, window, 2, 0)  # RevertToParent, CurrentTime
    hands.sync()

    def act(name, play):
        pinger.quiet_for(0.5, 30)
        start = time.monotonic()
        play()
        pinger.quiet_for(1.5, 120)
        longest, count = pinger.longest_since(start)
        lines.append("%s %.0f %d" % (name, longest, count))

    def type_text(text):
        for ch in text:
            hands.key("space" if ch == " " else ch)

    def save_new():
        hands.key("ctrl+s")
        time.sleep(0.4)
        type_text("Probe")
        hands.key("shift+Tab")
        type_text("Folder 1")
        hands.key("Return")

    def rename():
        hands.key("ctrl+s")
        time.sleep(0.4)
        hands.key("ctrl+a")
        type_text("Renamed")
        # Return would save a new entry under the new name: "Save Existing",
        # the third button after the name field, renames the entry.
        for _ in range(3):
            hands.key("Tab")
        hands.key("Return")

    def delete():
        # The trash icon of the first entry row (below its folder's 26-pixel
        # row and the 2-pixel gap, 48 high), then the dialog's default button.
        hands.move(ox + 10 + 16, list_top + 28 + 24)
        time.sleep(0.2)
        hands.button(True)
        hands.button(False)
        time.sleep(0.4)
        hands.key("Return")

    act("save-new", save_new)
    act("rename", rename)
    act("delete", delete)

    pinger.running = False
    pinger.join(2)
    with open(report, "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
