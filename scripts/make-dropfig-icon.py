#!/usr/bin/env python3
"""Draws the uninstaller's icon, uninstaller/win32/dropfig.ico: a character's
silhouette on a soft square with a red minus badge, at 16, 32 and 48 pixels,
32-bit colour with alpha.

    python3 scripts/make-dropfig-icon.py uninstaller/win32/dropfig.ico

The output is committed; run this again only to change the drawing.
"""
import math
import sys

from icon import write_ico


def pixel(x, y, size):
    """The colour (r, g, b, a) at the centre of pixel x, y, drawn in a 1x1
    square whose y grows downwards."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    colour = (0, 0, 0, 0)
    # Background: a square with rounded corners, light blue to lilac.
    r = 0.18
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if math.hypot(u - cx, v - cy) <= r and 0.02 <= u <= 0.98 and 0.02 <= v <= 0.98:
        t = v
        colour = (int(170 + 40 * t), int(200 - 40 * t), 240, 255)
    # The character: a head and a rounded body.
    if math.hypot(u - 0.42, v - 0.32) <= 0.15:
        colour = (250, 230, 210, 255)
    if ((u - 0.42) / 0.24) ** 2 + ((v - 0.82) / 0.30) ** 2 <= 1 and v <= 0.92:
        colour = (90, 70, 160, 255)
    # The badge: a red disc with a white bar.
    d = math.hypot(u - 0.74, v - 0.72)
    if d <= 0.22:
        colour = (255, 255, 255, 255) if d > 0.19 else (210, 40, 50, 255)
        if abs(v - 0.72) <= 0.045 and abs(u - 0.74) <= 0.12:
            colour = (255, 255, 255, 255)
    return colour


if __name__ == "__main__":
    write_ico(sys.argv[1], (16, 32, 48), pixel)
