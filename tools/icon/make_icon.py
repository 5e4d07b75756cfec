#!/usr/bin/env python3
"""Draws the game's icon: the splash logo's mosaic tile on the splash's navy, as PNG files.

Usage: make_icon.py OUT_DIR [SIZE ...]   (default sizes 48 64 128 256 512)
Writes OUT_DIR/icon_<size>.png; standard library only.
"""
import struct
import sys
import zlib
from pathlib import Path

# Same tile and colours as the splash logo ('.' empty).
LOGO = [
    "..aaaa..",
    ".abbbba.",
    "abccccba",
    "abcddcba",
    "abcddcba",
    "abccccba",
    ".abbbba.",
    "..aaaa..",
]
COLOURS = {
    "a": (41, 158, 153),
    "b": (250, 191, 77),
    "c": (237, 97, 92),
    "d": (252, 245, 224),
}
BACKGROUND = (19, 22, 35)


def pixel(size, x, y):
    """RGBA of one pixel: a rounded navy square with the tile centred on it."""
    radius = size * 0.2
    # Rounded corners: transparent outside the quarter circles.
    cx = min(max(x + 0.5, radius), size - radius)
    cy = min(max(y + 0.5, radius), size - radius)
    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
    alpha = max(0.0, min(1.0, radius - d + 0.5))
    if alpha <= 0:
        return (0, 0, 0, 0)
    margin = size * 0.14
    cell = (size - 2 * margin) / 8
    gx, gy = (x + 0.5 - margin) / cell, (y + 0.5 - margin) / cell
    colour = BACKGROUND
    if 0 <= gx < 8 and 0 <= gy < 8:
        # A gutter between tiles keeps the grid readable, as on the splash.
        if gx % 1 < 0.88 and gy % 1 < 0.88:
            colour = COLOURS.get(LOGO[int(gy)][int(gx)], BACKGROUND)
    return colour + (round(alpha * 255),)


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        for x in range(size):
            rows.extend(pixel(size, x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 1
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    sizes = [int(s) for s in argv[2:]] or [48, 64, 128, 256, 512]
    for size in sizes:
        (out / f"icon_{size}.png").write_bytes(png(size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
