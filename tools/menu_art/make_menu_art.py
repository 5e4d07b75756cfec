#!/usr/bin/env python3
"""Draws the main menu's sprites into assets/menu as PNGs.

White or lightly shaded shapes that the menu tints; panels are drawn for 9-slicing (borders listed in
BORDERS below and mirrored in src/menus/MenuArt.cpp). Shapes are signed-distance functions sampled
3x3 per pixel so edges stay smooth when scaled. Standard library only; rerun after changing a shape:
    python3 tools/menu_art/make_menu_art.py [OUT_DIR]
"""
import math
import os
import sys

# One PNG writer and one set of shape functions for all our art tools.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from make_ui_sprites import sd_round_box, sd_segment, write_png  # noqa: E402

SS = 3  # samples per pixel along each axis

# name -> 9-slice border in pixels (left, bottom, right, top); the C++ side uses the same numbers.
BORDERS = {
    "tile_frame.png": 44,
    "top_bar.png": 40,
    "pill.png": 30,
    "slider_track.png": 14,
}


def render(width, height, shade, ss=SS):
    """shade(x, y) -> (r, g, b, a) floats 0..1; x, y in pixels from the top-left."""
    rows = []
    n = ss * ss
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = shade(px + (sx + 0.5) / ss, py + (sy + 0.5) / ss)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / n
            col = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3]) if acc[3] > 0 else (1.0, 1.0, 1.0)
            row.append(tuple(max(0, min(255, int(round(v * 255)))) for v in (*col, a)))
        rows.append(row)
    return rows


def inside(d):
    return 1.0 if d <= 0 else 0.0


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def shadowed_panel(size, radius, inset, shadow_drop, shadow_alpha):
    """A white rounded panel with a soft grey shadow below it (the tint colours the panel, the shadow
    stays a dark translucent grey because it is darker than the panel)."""
    c = size / 2

    def shade(x, y):
        d = sd_round_box(x, y, c, c - shadow_drop / 2, c - inset, c - inset - shadow_drop / 2, radius)
        if d <= 0:
            # A faint bottom edge gives the panel a pressed-paper depth once tinted.
            edge = sd_round_box(x, y, c, c - shadow_drop / 2 - 3, c - inset, c - inset - shadow_drop / 2 - 3, radius)
            return (1, 1, 1, 1) if edge <= 0 else (0.86, 0.86, 0.88, 1)
        if y < size - 44:
            # Only the bottom slice casts a shadow: stretched side slices would smear it.
            return (1, 1, 1, 0)
        s = sd_round_box(x, y, c, c + shadow_drop / 2, c - inset, c - inset - shadow_drop / 2, radius)
        a = shadow_alpha * max(0.0, 1.0 - max(s, 0) / inset)
        return (0.05, 0.06, 0.12, a * a)

    return shade


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "menu")
    os.makedirs(out, exist_ok=True)

    def save(name, w, h, shade, ss=SS):
        write_png(os.path.join(out, name), w, h, render(w, h, shade, ss))
        print("wrote", name, w, "x", h)

    # Tile frame (9-sliced): rounded white card with a drop shadow.
    save("tile_frame.png", 128, 128, shadowed_panel(128, 30, 10, 6, 0.35))

    # Top bar (9-sliced): squared top, rounded bottom corners, shadow under it.
    def top_bar(x, y):
        d = sd_round_box(x, y, 48, 30, 48, 50, 34)
        if d <= 0:
            return (1, 1, 1, 1)
        s = sd_round_box(x, y, 48, 34, 46, 50, 34)
        a = 0.30 * max(0.0, 1.0 - max(s, 0) / 10)
        return (0.05, 0.06, 0.12, a * a)

    save("top_bar.png", 96, 96, top_bar)

    # Pill (9-sliced): tabs and the progress chip.
    save("pill.png", 64, 64, lambda x, y: (1, 1, 1, inside(sd_round_box(x, y, 32, 32, 31, 31, 30))))

    # Round button face with a thin shadow ring.
    def round_button(x, y):
        d = math.hypot(x - 64, y - 62) - 56
        if d <= 0:
            return (1, 1, 1, 1)
        s = math.hypot(x - 64, y - 66) - 56
        a = 0.30 * max(0.0, 1.0 - max(s, 0) / 6)
        return (0.05, 0.06, 0.12, a * a)

    save("btn_round.png", 128, 128, round_button)

    # Fallback icons, used only while assets/ui has none of its own: back arrow, gear, list.
    def back_icon(x, y):
        d = min(sd_segment(x, y, 40, 64, 92, 64), sd_segment(x, y, 40, 64, 66, 38), sd_segment(x, y, 40, 64, 66, 90))
        return (1, 1, 1, inside(d - 8))

    save("fallback_back.png", 128, 128, back_icon)

    def gear_icon(x, y):
        dx, dy = x - 64, y - 64
        r = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        teeth = 40 + 9 * (1 if math.cos(ang * 8) > 0.2 else 0)
        if r <= teeth and r >= 17:
            return (1, 1, 1, 1)
        return (1, 1, 1, 0)

    save("fallback_settings.png", 128, 128, gear_icon)

    # Placeholder of an unsolved level: a pale well with a faint 5 x 5 grid and a question mark. Drawn
    # at about the size tiles show it on a 1080-wide screen, so it is rarely magnified.
    def placeholder(x, y):
        x, y = x / 2, y / 2
        d = sd_round_box(x, y, 64, 64, 62, 62, 18)
        if d > 0:
            return (0, 0, 0, 0)
        col = (0.93, 0.92, 0.89)
        gx, gy = (x - 14) % 20, (y - 14) % 20
        if 14 <= x <= 114 and 14 <= y <= 114 and (gx < 0.75 or gy < 0.75):
            col = (0.85, 0.84, 0.80)
        q = min(
            abs(math.hypot(x - 64, y - 52) - 16) - 5 if (y < 56 or x > 64) else 99,
            sd_segment(x, y, 72, 64, 64, 72) - 5,
            sd_segment(x, y, 64, 72, 64, 78) - 5,
            math.hypot(x - 64, y - 94) - 6,
        )
        if q <= 0:
            col = (0.66, 0.64, 0.60)
        return (*col, 1)

    save("placeholder.png", 256, 256, placeholder, ss=2)

    # Chain connector: a short bar with an arrow head, pointing right.
    def connector(x, y):
        d = min(sd_segment(x, y, 6, 16, 54, 16) - 5, sd_segment(x, y, 58, 16, 44, 5) - 5, sd_segment(x, y, 58, 16, 44, 27) - 5)
        return (1, 1, 1, inside(d))

    save("chain_connector.png", 64, 32, connector)

    # Separator between chains: a dotted line.
    def dots(x, y):
        cx = (x // 24) * 24 + 12
        return (1, 1, 1, inside(math.hypot(x - cx, y - 8) - 5))

    save("separator.png", 240, 16, dots)

    # Timeline pieces: the spine segment, the knot on it, and the branch towards an entry.
    save("timeline_line.png", 16, 64, lambda x, y: (1, 1, 1, inside(abs(x - 8) - 5)))

    def knot(x, y):
        r = math.hypot(x - 32, y - 32)
        if r <= 28:
            return (1, 1, 1, 1) if (r >= 18 or r <= 10) else (1, 1, 1, 0.0)
        return (0, 0, 0, 0)

    save("timeline_knot.png", 64, 64, knot)
    save("timeline_branch.png", 64, 16, lambda x, y: (1, 1, 1, inside(abs(y - 8) - 3)))

    # Header of the timeline: a ribbon.
    def ribbon(x, y):
        body = sd_round_box(x, y, 160, 40, 130, 30, 10)
        tail_l = abs(y - 50) + abs(x - 20) * 0.8 - 26 if x < 40 else 99
        tail_r = abs(y - 50) + abs(x - 300) * 0.8 - 26 if x > 280 else 99
        if body <= 0:
            return (1, 1, 1, 1)
        if min(tail_l, tail_r) <= 0:
            return (0.82, 0.82, 0.84, 1)
        return (0, 0, 0, 0)

    save("timeline_ribbon.png", 320, 80, ribbon)

    # Slider (9-sliced track, round handle).
    save("slider_track.png", 32, 64, lambda x, y: (1, 1, 1, inside(sd_round_box(x, y, 16, 32, 15, 31, 14))))
    save("slider_handle.png", 64, 64, lambda x, y: (1, 1, 1, inside(math.hypot(x - 32, y - 32) - 30)))

    # Chevron of a topic tile.
    def chevron(x, y):
        return (1, 1, 1, inside(min(sd_segment(x, y, 24, 14, 42, 32), sd_segment(x, y, 42, 32, 24, 50)) - 5))

    save("chevron.png", 64, 64, chevron)

    # Cross-promotion icon: a four-pointed sparkle.
    def sparkle(x, y):
        dx, dy = abs(x - 64), abs(y - 64)
        d = (math.sqrt(dx) + math.sqrt(dy)) - math.sqrt(52)
        return (1, 1, 1, inside(d))

    save("promo_icon.png", 128, 128, sparkle)

    # Lock badge of a locked timeline entry.
    def lock(x, y):
        body = sd_round_box(x, y, 32, 40, 20, 16, 5)
        shackle = abs(math.hypot(x - 32, y - 24) - 12) - 4 if y < 28 else 99
        return (1, 1, 1, inside(min(body, shackle)))

    save("lock.png", 64, 64, lock)


if __name__ == "__main__":
    main()
