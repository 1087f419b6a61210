#!/usr/bin/env python3
"""Draws the uninstaller's icon, dropfig.ico: a character's silhouette on a
soft square with a red minus badge, at 16, 32 and 48 pixels, 32-bit colour.

    python3 uninstaller/win32/make_icon.py uninstaller/win32/dropfig.ico
"""
import math
import struct
import sys


def pixel(size, x, y):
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


def image(size):
    """One BMP image of the icon: header, bottom-up BGRA rows, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = b""
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides
    return header + b"".join(rows) + mask


def main(path):
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
