#!/usr/bin/env python3
"""Writes fuzz/seeds/pictures: small PNGs of the kinds our own pictures never are (interlaced, every bit
depth and colour type, ancillary chunks, filtered rows), so both picture fuzz targets start inside the
decoders' less travelled paths."""
import struct
import zlib
from pathlib import Path

SIG = b"\x89PNG\r\n\x1a\n"
# Adam7: (first column, first row, column step, row step) of each pass.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = (acc << depth) | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(w, h, depth, colour, interlace=0, extra=b"", filt=0):
    n = CHANNELS[colour]
    top = (1 << depth) - 1
    sample = lambda x, y, c: (x * 7 + y * 13 + c * 29) % (top + 1) if colour != 3 else (x + y) % 4
    def rows(xs, ys):
        out = b""
        for y in ys:
            line = pack_row([sample(x, y, c) for x in xs for c in range(n)], depth)
            out += bytes([filt]) + line  # filter type only: the bytes still decode, just differently
        return out
    if interlace:
        raw = b"".join(rows(range(x0, w, dx), range(y0, h, dy)) if range(x0, w, dx) else b""
                       for x0, y0, dx, dy in PASSES)
    else:
        raw = rows(range(w), range(h))
    head = chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))
    return SIG + head + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]))
text = (chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"sRGB", b"\x00") +
        chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)) +
        chunk(b"tEXt", b"Title\x00seed") + chunk(b"zTXt", b"Note\x00\x00" + zlib.compress(b"seed" * 8)) +
        chunk(b"iTXt", b"Author\x00\x00\x00en\x00Autor\x00seed") + chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)) +
        chunk(b"sBIT", b"\x05\x06\x05") + chunk(b"bKGD", struct.pack(">3H", 1, 2, 3)) +
        chunk(b"tIME", struct.pack(">HBBBBB", 2024, 1, 2, 3, 4, 5)))
seeds = {
    "adam7_rgba8.png": png(9, 7, 8, 6, interlace=1),
    "adam7_grey2.png": png(11, 5, 2, 0, interlace=1),
    "adam7_palette4.png": png(10, 9, 4, 3, interlace=1, extra=palette),
    "grey1.png": png(13, 3, 1, 0),
    "grey4_trns.png": png(5, 5, 4, 0, extra=chunk(b"tRNS", struct.pack(">H", 3))),
    "grey_alpha16.png": png(3, 4, 16, 4, filt=2),
    "rgb16_trns.png": png(4, 3, 16, 2, extra=chunk(b"tRNS", struct.pack(">3H", 0, 7, 14)), filt=4),
    "rgb8_ancillary.png": png(6, 2, 8, 2, extra=text, filt=3),
    "palette2_trns.png": png(7, 3, 2, 3, extra=palette + chunk(b"tRNS", b"\x00\x80"), filt=1),
    "two_idat.png": (lambda b: b[:33] + chunk(b"IDAT", b"") + b[33:])(png(3, 3, 8, 6)),
}
here = Path(__file__).parent / "seeds" / "pictures"
for name, data in seeds.items():
    (here / name).write_bytes(data)
