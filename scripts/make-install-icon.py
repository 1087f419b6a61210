#!/usr/bin/env python3
"""Draws the installer's icon, installer/win32/install.ico: a round character
face over a box, at 16x16 and 32x32 pixels, 32-bit colour with alpha.

    python3 scripts/make-install-icon.py installer/win32/install.ico

The output is committed; run this again only to change the drawing.
"""
import sys

from icon import write_ico


def pixel(x, y, size):
    """The (r, g, b, a) of one pixel; (x, y) from the top left, in a size x size grid."""
    u = (x + 0.5) / size  # 0..1 across
    v = (y + 0.5) / size
    # The box the character comes in: the lower third.
    if 0.62 <= v <= 0.97 and 0.08 <= u <= 0.92:
        edge = v < 0.67 or u < 0.13 or u > 0.87 or v > 0.92
        return (170, 90, 40, 255) if edge else (230, 140, 70, 255)
    # The face: a circle above the box.
    dx, dy = u - 0.5, v - 0.36
    r2 = dx * dx + dy * dy
    if r2 <= 0.30 ** 2:
        if r2 >= 0.27 ** 2:
            return (160, 60, 60, 255)  # outline
        for ex in (0.39, 0.61):  # eyes
            if (u - ex) ** 2 + (v - 0.32) ** 2 <= 0.045 ** 2:
                return (40, 40, 40, 255)
        if 0.45 <= v <= 0.50 and abs(dx) <= 0.11 and v >= 0.45 + dx * dx * 3:
            return (200, 60, 60, 255)  # smile
        return (255, 220, 200, 255)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    write_ico(sys.argv[1], (16, 32), pixel)
