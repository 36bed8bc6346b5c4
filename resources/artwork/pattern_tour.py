#!/usr/bin/env python3
"""Prints the picture of the pattern idea as SVG, for the theme given as the
only argument (light or dark): a recorded one-bar rhythm above, and the same
rhythm laid over every chord of a progression below. Shown 472 pixels wide by
the pattern introduction; drawn at twice that.
"""
import sys

THEMES = {
    # background, card, card outline, text, muted text, grid, note, accent
    "light": ("#f5efe6", "#fcfaf4", "#ddd6cf", "#281c13", "#8d847d", "#e9e2d8", "#8559b2", "#519160"),
    "dark": ("#282a34", "#323542", "#4a4d5a", "#f1f0ec", "#7b7e8a", "#3b3e4c", "#b682ed", "#92f271"),
}

# The recorded bar: (start in eighths, length in eighths, chord tone row 0..2).
PATTERN = [(0, 2, 0), (0, 1, 2), (2, 1, 1), (3, 1, 2), (4, 2, 0), (5, 1, 1), (6, 1, 2), (7, 1, 1)]
CHORDS = ["C", "Am", "F", "G"]


def grid(x, y, w, h, colours, row_gap=4):
    background, card, outline, text, muted, lines, note, accent = colours
    parts = []
    for i in range(1, 8):
        gx = x + w * i / 8
        parts.append('<line x1="{0:.1f}" y1="{1}" x2="{0:.1f}" y2="{2}" stroke="{3}" stroke-width="{4}"/>'.format(
            gx, y, y + h, lines, 3 if i == 4 else 1.5))
    row_h = (h - 2 * row_gap) / 3
    for start, length, row in PATTERN:
        ry = y + h - (row + 1) * row_h - row * row_gap + row_gap
        parts.append('<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" rx="{:.1f}" fill="{}"/>'.format(
            x + w * start / 8 + 2, ry, w * length / 8 - 4, row_h - 2, min(6, row_h / 3), note))
    return parts


def picture(theme):
    colours = THEMES[theme]
    background, card, outline, text, muted, lines, note, accent = colours
    W, H = 944, 520
    parts = ['<rect x="0" y="0" width="{}" height="{}" rx="24" fill="{}"/>'.format(W, H, background)]

    # The recorded bar.
    parts.append('<rect x="232" y="28" width="480" height="150" rx="18" fill="{}" stroke="{}" stroke-width="3"/>'.format(card, outline))
    parts.append('<circle cx="262" cy="58" r="9" fill="{}"/>'.format("#e86552" if theme == "dark" else "#ce5342"))
    parts += grid(290, 48, 400, 112, colours)

    # Arrows from the bar down to the cards.
    for cx in (152, 368, 584, 800):
        parts.append('<path d="M472 188 C472 222 {0} 214 {0} 250" fill="none" stroke="{1}" stroke-width="4" stroke-linecap="round"/>'.format(cx, accent))
        parts.append('<path d="M{0} 262 L{1} 244 L{2} 244 Z" fill="{3}"/>'.format(cx, cx - 10, cx + 10, accent))

    # The progression: every chord plays the rhythm over its own tones.
    for i, name in enumerate(CHORDS):
        x = 48 + i * 216
        parts.append('<rect x="{}" y="272" width="200" height="220" rx="18" fill="{}" stroke="{}" stroke-width="3"/>'.format(x, card, outline))
        parts.append('<text x="{}" y="330" font-family="IBM Plex Mono" font-weight="500" font-size="40" text-anchor="middle" fill="{}">{}</text>'.format(x + 100, text, name))
        parts += grid(x + 20, 360, 160, 108, colours, row_gap=3)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">\n'.format(W, H)
            + "\n".join(parts) + "\n</svg>\n")


if __name__ == "__main__":
    sys.stdout.write(picture(sys.argv[1] if len(sys.argv) > 1 else "light"))
