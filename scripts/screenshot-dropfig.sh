#!/usr/bin/env bash
# Takes the screenshot of dropfig.exe's list dialog shown in the README
# (docs/dropfig-list.png): the Windows-side test DropfigTest.Screenshot, run
# under Wine by the shipped 32-bit build, has the dialog draw itself into a
# bitmap; this script turns that into a PNG.
#
#   scripts/screenshot-dropfig.sh [build folder, default build/win32]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
cmake --build "$build" --target orvela_wintests -j 2 >/dev/null
work=$(mktemp -d /tmp/dropfig-shot.XXXXXX)
trap 'rm -rf "$work"' EXIT
ORVELA_SCREENSHOT=$work/list.bmp ORVELA_WINEPREFIX=$PWD/$build/wineprefix \
  scripts/wine-run.sh "$build/wintests/orvela_wintests.exe" --gtest_filter=DropfigTest.Screenshot
mkdir -p docs
python3 - "$work/list.bmp" docs/dropfig-list.png <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
assert bits == 24
stride = (width * 3 + 3) // 4 * 4
raw = b""
for y in range(height):  # bottom-up rows of BGR
    row = data[offset + (height - 1 - y) * stride:][: width * 3]
    raw += b"\0" + bytes(b for i in range(width) for b in (row[3 * i + 2], row[3 * i + 1], row[3 * i]))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
print(f"{sys.argv[2]}: {width}x{height}")
PY
