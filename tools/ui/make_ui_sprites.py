#!/usr/bin/env python3
"""Draws the board's UI sprites into assets/ui as PNGs.

Shapes are signed-distance functions sampled 4×4 per pixel, so edges are smooth at any size the
board scales them to. Standard library only (zlib + struct PNG writer); rerun after changing a shape:
    python3 tools/ui/make_ui_sprites.py [OUT_DIR]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


def write_png(path, width, height, rgba_rows):
    """rgba_rows: list of rows (top first) of (r, g, b, a) tuples of 0..255 ints."""
    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)
        for px in row:
            raw.extend(px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1, premultiplied-free; x, y in pixels from top-left."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                col = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3])
            else:
                col = (0.0, 0.0, 0.0)
            row.append(tuple(max(0, min(255, int(round(v * 255)))) for v in (*col, a)))
        rows.append(row)
    return rows


def sd_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_segment(x, y, ax, ay, bx, by):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * h, py - dy * h)


def sd_cross(x, y, size, margin, thickness):
    a, b = margin, size - margin
    return min(sd_segment(x, y, a, a, b, b), sd_segment(x, y, a, b, b, a)) - thickness / 2


def in_heart(x, y, size, scale=1.0):
    """The classic implicit heart (x² + y² − 1)³ − x²y³ ≤ 0, fitted into the sprite."""
    u = (x / size - 0.5) * 2.6 / scale
    v = (0.5 - y / size) * 2.6 / scale + 0.12
    q = u * u + v * v - 1
    return q * q * q - u * u * v * v * v <= 0


def coverage(d):
    return 1.0 if d <= 0 else 0.0


def solid(color):
    return lambda x, y: color


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui")
    os.makedirs(out, exist_ok=True)

    def save(name, w, h, shade):
        write_png(os.path.join(out, name), w, h, render(w, h, shade))
        print("wrote", name, w, "x", h)

    # A filled cell: plain white, tinted by the cell's colour; the grid lines frame it.
    save("cell_fill.png", 64, 64, solid((1, 1, 1, 1)))

    # A mark: a slate X, drawn white-tinted.
    mark = (0.42, 0.47, 0.56)
    save("cell_mark.png", 64, 64, lambda x, y: (*mark, coverage(sd_cross(x, y, 64, 18, 5.5))))

    # A wrong fill: a red X on a pale red square, so it reads without colour too (the X shape).
    def wrong(x, y):
        if sd_cross(x, y, 64, 14, 8) <= 0:
            return (0.80, 0.16, 0.18, 1)
        return (0.99, 0.86, 0.86, 1)

    save("cell_wrong.png", 64, 64, wrong)

    # Selection frames, authored for a 207-unit cell and drawn 9-sliced (border 48 px).
    def frame(color, fill_alpha):
        def shade(x, y):
            d = sd_round_box(x, y, 103.5, 103.5, 103.5, 103.5, 26)
            if d > 0:
                return (0, 0, 0, 0)
            if d > -22:
                return (*color, 1)
            return (*color, fill_alpha)

        return shade

    save("selection_fill.png", 207, 207, frame((0.16, 0.47, 0.96), 0.16))
    save("selection_mark.png", 207, 207, frame((0.95, 0.55, 0.10), 0.14))

    # Count indicator bubbles (9-sliced, border 44 px): blue while filling, slate for marks and the X.
    def bubble(color):
        def shade(x, y):
            d = sd_round_box(x, y, 80, 80, 78, 78, 40)
            if d > 0:
                return (0, 0, 0, 0)
            if d > -5:
                return (1, 1, 1, 1)
            return (*color, 1)

        return shade

    save("indicator_normal.png", 160, 160, bubble((0.16, 0.47, 0.96)))
    save("indicator_cancel.png", 160, 160, bubble((0.36, 0.40, 0.48)))

    # The heart that pops up over a wrong cell.
    def heart(x, y):
        if not in_heart(x, y, 128):
            return (0, 0, 0, 0)
        if not in_heart(x, y, 128, 0.86):
            return (0.62, 0.06, 0.12, 1)
        return (0.90, 0.18, 0.25, 1)

    save("heart.png", 128, 128, heart)

    # Fill and Mark action buttons, unselected and selected.
    def button(icon, selected):
        bg = (0.16, 0.47, 0.96) if selected else (0.93, 0.94, 0.96)
        fg = (1, 1, 1) if selected else (0.30, 0.35, 0.44)

        def shade(x, y):
            d = sd_round_box(x, y, 80, 80, 78, 78, 36)
            if d > 0:
                return (0, 0, 0, 0)
            if icon == "fill":
                inner = sd_round_box(x, y, 80, 80, 34, 34, 8)
            else:
                inner = sd_cross(x - 36, y - 36, 88, 14, 14)
            if inner <= 0:
                return (*fg, 1)
            return (*bg, 1)

        return shade

    save("btn_fill_normal.png", 160, 160, button("fill", False))
    save("btn_fill_selected.png", 160, 160, button("fill", True))
    save("btn_mark_normal.png", 160, 160, button("mark", False))
    save("btn_mark_selected.png", 160, 160, button("mark", True))


if __name__ == "__main__":
    main()
