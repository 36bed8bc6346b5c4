#!/usr/bin/env python3
"""Writes the note-value glyphs (resources/images/*note.svg) and cycle.svg.

The glyphs are drawn black in the exact forms the interface re-tints: fills
"#000000", strokes stroke="#000", and note heads with fill-rule="evenodd" and
no fill of their own (the re-tint adds one). The head comes first in each file.

Where the note has a stem, the interface places the glyph by an anchor: the
point at (a, b) of the glyph's ink bounds is the middle of the note head. The
numbers below are chosen so that this holds:
    quarter (0.50, 0.91), half (0.46, 0.87), eighth (0.28, 0.88),
    dotted quarter (0.32, 0.91), dotted half (0.30, 0.87).
The stemless values (whole, dotted whole, double whole) are centred on their
ink bounds. Heads are polygons, so the ink bounds are exact.

Run from anywhere: python3 resources/artwork/note_glyphs.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "images")

STEM = 1.5  # stroke width of stems and bars
TILT = -20.0  # note heads lean up to the right, in degrees


def ellipse_points(cx, cy, rx, ry, degrees, count=48):
    t = math.radians(degrees)
    points = []
    for i in range(count):
        a = 2 * math.pi * i / count
        x, y = rx * math.cos(a), ry * math.sin(a)
        points.append((cx + x * math.cos(t) - y * math.sin(t), cy + x * math.sin(t) + y * math.cos(t)))
    return points


def extents(rx, ry, degrees):
    """Half width and half height of a rotated ellipse."""
    t = math.radians(degrees)
    return (math.sqrt((rx * math.cos(t)) ** 2 + (ry * math.sin(t)) ** 2),
            math.sqrt((rx * math.sin(t)) ** 2 + (ry * math.cos(t)) ** 2))


def contour(points):
    head, *rest = points
    return "M{:.3f} {:.3f} ".format(*head) + " ".join("L{:.3f} {:.3f}".format(*p) for p in rest) + " Z"


def head(cx, cy, rx, ry, hollow, hole_tilt=None, hole_scale=(0.55, 0.62)):
    d = contour(ellipse_points(cx, cy, rx, ry, TILT))
    if hollow:
        tilt = TILT if hole_tilt is None else hole_tilt
        d += " " + contour(ellipse_points(cx, cy, rx * hole_scale[0], ry * hole_scale[1], tilt))
    return '<path fill-rule="evenodd" d="{}"/>'.format(d)


def stem(x, top, bottom):
    return '<path fill="none" stroke="#000" stroke-width="{}" d="M{:.3f} {:.3f} L{:.3f} {:.3f}"/>'.format(STEM, x, bottom, x, top)


def dot(cx, cy, r):
    return '<path fill="#000000" d="{}"/>'.format(contour(ellipse_points(cx, cy, r, r, 0, 24)))


def svg(parts, width, height):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="{w:.2f}" height="{h:.2f}" viewBox="0 0 {w:.2f} {h:.2f}">\n'
            .format(w=width, h=height) + "\n".join(parts) + "\n</svg>\n")


def stemmed(anchor_a, anchor_b, rx, ry, hollow, extra_right=None):
    """A note with its stem up on the right of the head. extra_right(cx, cy,
    right_of_stem, wanted_right) returns shapes reaching exactly wanted_right."""
    ex, ey = extents(rx, ry, TILT)
    margin = 2.0
    cx = margin + ex
    width_of_ink = ex / anchor_a            # head middle at anchor_a of the width
    ink_right = cx - ex + width_of_ink
    stem_length = anchor_b * ey / (1 - anchor_b)  # head middle at anchor_b of the height
    cy = margin + stem_length
    # The stem ends where the head reaches furthest right, a little inside
    # that edge, so neither its corner nor the head's edge shows a notch.
    join_y = max(ellipse_points(cx, cy, rx, ry, TILT, 720))[1]
    stem_right = cx + ex - 0.3
    if not extra_right and ink_right > cx + ex + 1e-6:
        stem_right = ink_right  # the stem itself ends the ink on the right
    parts = [head(cx, cy, rx, ry, hollow), stem(stem_right - STEM / 2, cy - stem_length, join_y)]
    if extra_right:
        parts += extra_right(cx, cy, stem_right, ink_right, stem_length)
    return svg(parts, ink_right + margin, cy + ey + margin)


def dotted(gap_ratio=0.45):
    def shapes(cx, cy, stem_right, wanted_right, stem_length):
        span = wanted_right - stem_right          # gap plus the dot's diameter
        r = span * (1 - gap_ratio) / 2
        return [dot(wanted_right - r, cy - 0.6, r)]
    return shapes


def flag(cx, cy, stem_right, wanted_right, stem_length):
    top = cy - stem_length
    x0 = stem_right - STEM
    x1 = wanted_right
    length = stem_length * 0.62
    d = ("M{x0:.3f} {t:.3f} L{s:.3f} {t:.3f} "
         "C{a1:.3f} {b1:.3f} {x1:.3f} {b2:.3f} {e1:.3f} {b3:.3f} "
         "C{x2:.3f} {b4:.3f} {a2:.3f} {b5:.3f} {x0:.3f} {b6:.3f} Z").format(
        x0=x0, t=top, s=stem_right,
        a1=stem_right + 0.3, b1=top + length * 0.35,
        x1=x1, b2=top + length * 0.45, e1=x1 - 1.6, b3=top + length,
        x2=x1 - 1.1, b4=top + length * 0.62, a2=x0 + 1.0, b5=top + length * 0.55, b6=top + length * 0.45)
    return ['<path fill="#000000" d="{}"/>'.format(d)]


def whole(dotted_value=False, double=False):
    rx, ry = 6.4, 4.3
    ex, ey = extents(rx, ry, 0)
    margin = 2.0
    cx, cy = margin + ex + (4.2 if double else 0), margin + ey + (2.0 if double else 0)
    parts = ['<path fill-rule="evenodd" d="{} {}"/>'.format(
        contour(ellipse_points(cx, cy, rx, ry, 0)),
        contour(ellipse_points(cx, cy, rx * 0.42, ry * 0.78, 55)))]
    right = cx + ex
    if double:
        for x in (cx - ex - 1.4, cx - ex - 3.4, cx + ex + 1.4, cx + ex + 3.4):
            parts.append(stem(x, margin, cy + ey + 2.0))
        right = cx + ex + 3.4 + STEM / 2
    if dotted_value:
        parts.append(dot(right + 3.0, cy - 0.8, 1.7))
        right += 3.0 + 1.7
    return svg(parts, right + margin, cy + ey + margin + (2.0 if double else 0))


def cycle():
    # Two arcs chasing each other round a circle, each ending in an arrow head.
    c, r = 7.5, 5.2
    parts = []
    for start in (200.0, 20.0):
        a0, a1 = math.radians(start), math.radians(start + 125.0)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        parts.append('<path fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round" '
                     'd="M{:.3f} {:.3f} A{r} {r} 0 0 1 {:.3f} {:.3f}"/>'.format(x0, y0, x1, y1, r=r))
        # Arrow head at the end of the arc, pointing along it.
        tx, ty = -math.sin(a1), math.cos(a1)   # direction of travel
        nx, ny = math.cos(a1), math.sin(a1)    # outwards
        tip = (x1 + tx * 2.3, y1 + ty * 2.3)
        p1 = (x1 + nx * 2.0 - tx * 0.6, y1 + ny * 2.0 - ty * 0.6)
        p2 = (x1 - nx * 2.0 - tx * 0.6, y1 - ny * 2.0 - ty * 0.6)
        parts.append('<path fill="#000000" d="M{:.3f} {:.3f} L{:.3f} {:.3f} L{:.3f} {:.3f} Z"/>'.format(*tip, *p1, *p2))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="15" height="15" viewBox="0 0 15 15">\n'
            + "\n".join(parts) + "\n</svg>\n")


FILES = {
    "quarternote.svg": lambda: stemmed(0.50, 0.91, 5.4, 3.8, False),
    "halfnote.svg": lambda: stemmed(0.46, 0.87, 5.6, 4.0, True),
    "eighthnote.svg": lambda: stemmed(0.28, 0.88, 5.4, 3.8, False, flag),
    "dottedquarternote.svg": lambda: stemmed(0.32, 0.91, 5.4, 3.8, False, dotted()),
    "dottedhalfnote.svg": lambda: stemmed(0.30, 0.87, 5.6, 4.0, True, dotted()),
    "wholenote.svg": lambda: whole(),
    "dottedwholenote.svg": lambda: whole(dotted_value=True),
    "doublewholenote.svg": lambda: whole(double=True),
    "cycle.svg": cycle,
}

if __name__ == "__main__":
    for name, make in FILES.items():
        with open(os.path.join(OUT, name), "w") as f:
            f.write(make())
