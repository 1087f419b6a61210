"""Writes a Windows icon file (.ico) from a drawing: one 32-bit image with
alpha per size, each with the AND mask set where a pixel is fully
transparent, for renderers that ignore the alpha channel."""
import struct


def _image(size, rgba):
    """One image: BITMAPINFOHEADER, bottom-up BGRA rows, the AND mask."""
    pixels = [[rgba(x, y, size) for x in range(size)] for y in range(size)]
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def write_ico(path, sizes, rgba):
    """Writes the icon; rgba(x, y, size) gives the (r, g, b, a) of the pixel
    x, y counted from the top left of a size x size image."""
    images = [_image(size, rgba) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))
