#!/usr/bin/env python3
"""Draws the installer's icon, installer/win32/install.ico: a round character
face over a box, at 16x16 and 32x32 pixels, 32-bit colour with alpha.

    python3 scripts/make-icon.py installer/win32/install.ico

The output is committed; run this again only to change the drawing.
"""
import struct
import sys


def pixel(x, y, size):
    """BGRA of one pixel; (x, y) from the top left, in a size x size grid."""
    u = (x + 0.5) / size  # 0..1 across
    v = (y + 0.5) / size
    # The box the character comes in: the lower third.
    if 0.62 <= v <= 0.97 and 0.08 <= u <= 0.92:
        edge = v < 0.67 or u < 0.13 or u > 0.87 or v > 0.92
        return (40, 90, 170, 255) if edge else (70, 140, 230, 255)
    # The face: a circle above the box.
    dx, dy = u - 0.5, v - 0.36
    r2 = dx * dx + dy * dy
    if r2 <= 0.30 ** 2:
        if r2 >= 0.27 ** 2:
            return (60, 60, 160, 255)  # outline
        for ex in (0.39, 0.61):  # eyes
            if (u - ex) ** 2 + (v - 0.32) ** 2 <= 0.045 ** 2:
                return (40, 40, 40, 255)
        if 0.45 <= v <= 0.50 and abs(dx) <= 0.11 and v >= 0.45 + dx * dx * 3:
            return (60, 60, 200, 255)  # smile
        return (200, 220, 255, 255)
    return (0, 0, 0, 0)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up, as a DIB stores them
        rows.append(b"".join(bytes(pixel(x, y, size)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(mask_row)
        for x in range(size):
            if pixel(x, y, size)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + bytes(mask)


def main():
    sizes = [16, 32]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
