#!/usr/bin/env python3
"""Draws the game screen's controls and the result view's art into assets/ui as PNGs.

Same approach as make_ui_sprites.py (whose PNG writer and shape helpers it reuses): shapes are
signed-distance functions, supersampled per pixel, standard library only, deterministic output.
    python3 tools/ui/make_game_sprites.py [OUT_DIR] [--sheet SHEET.png]
--sheet also writes a contact sheet (every sprite at 100% and 50% on the light and the dark
background, plus the tintable ones tinted) for checking by eye; it is not shipped.

Sizes are for the 1080x1920 layout; everything stays readable at half size. Unless noted a sprite is
white on transparent so the game tints it; where a sprite has a second, darker tone (the depth edge
of keys, the folds of the ribbon) it is a grey, so tinting keeps it a darker shade of the tint.

Icons, 128x128, white, ~11 px strokes inside a ~12 px margin:
    icon_hint.png       light bulb (hint)
    icon_back.png       left chevron (back)
    icon_next.png       right arrow (next level)
    icon_list.png       2x2 grid of rounded squares (level list)
    icon_tips.png       question mark in a ring (tips / how to play)
    icon_settings.png   gear (settings)
    icon_share.png      three connected dots (share)
    icon_color_on.png   palette with red/yellow/green/blue dots; in colour, NOT for tinting
    icon_color_off.png  the same palette in white with grey dots (colour hints off); tintable
    icon_heart.png      plain white heart for tinting (heart.png, the red one, stays as it is)
D-pad:
    dpad_button.png     180x180 rounded-square key, white face over a grey bottom edge (depth)
    dpad_arrow.png      96x96 rounded triangle pointing UP; rotate it for the other directions
    dpad_center.png     120x120 round centre action key, same depth edge as the button
Buttons:
    btn_round.png       160x160 white circle with a grey bottom edge
    btn_pill.png        200x100 white pill with a grey bottom edge. 9-slice border 50 px on every
                        side (left, bottom, right, top = 50): left/right hold the round ends, and
                        with top/bottom also 50 the ends stay round at any height when the image's
                        pixels-per-unit multiplier is 100 / drawn height
Result view:
    result_frame.png    900x900 warm paper card (#FAF7F0) with a thin darker inner line and a soft
                        shadow, in colour; the 800x800 centre (50 px inset on every side) is plain
                        paper, where the result picture goes
    comet.png           256x64 glowing white/pale-yellow head at the right, fading tail to the left;
                        in colour (pale), rotate it 45 degrees to fall diagonally
    halo.png            1024x1024 soft white rays and glow at low alpha, fully transparent outside
                        a 512 px radius so it can turn behind the result picture without corners
    result_ribbon.png   800x140 ribbon banner: white band (x 96..704, y 14..104 holds the level
                        name) over grey folded tails; tintable
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_sprites import sd_round_box, sd_segment, in_heart, write_png  # noqa: E402

WHITE = (1.0, 1.0, 1.0)
EDGE = (0.80, 0.82, 0.86)  # the depth edge under keys: a grey, so a tint turns it into a darker tint
PAPER = (0.98, 0.97, 0.94)  # the popups' panel colour
INK = (0.16, 0.17, 0.23)
PRIMARY = (0.22, 0.52, 0.86)
SECONDARY = (0.62, 0.64, 0.70)
CLEAR = (0.0, 0.0, 0.0, 0.0)


# ---- rendering ---------------------------------------------------------------------------------------

def render(width, height, shade, ss=4):
    """Like make_ui_sprites.render, but a pixel whose four corners agree (flat areas, smooth
    gradients) takes the corners' mean instead of ss*ss samples, which keeps the big sprites fast.
    Colour is averaged weighted by alpha, so edges do not darken."""
    corners = [[shade(float(x), float(y)) for x in range(width + 1)] for y in range(height + 1)]
    rows = []
    n = ss * ss
    for py in range(height):
        row = []
        top, bottom = corners[py], corners[py + 1]
        for px in range(width):
            c = (top[px], top[px + 1], bottom[px], bottom[px + 1])
            flat = all(abs(c[0][k] - c[i][k]) < 1.5 / 255 for i in (1, 2, 3) for k in range(4))
            samples = c if flat else [shade(px + (sx + 0.5) / ss, py + (sy + 0.5) / ss)
                                      for sy in range(ss) for sx in range(ss)]
            acc = [0.0, 0.0, 0.0, 0.0]
            for r, g, b, a in samples:
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
            a = acc[3] / len(samples)
            col = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3]) if acc[3] > 0 else (0.0, 0.0, 0.0)
            row.append(tuple(max(0, min(255, int(round(v * 255)))) for v in (*col, a)))
        rows.append(row)
    return rows


def over(top, bottom):
    """Straight-alpha 'top over bottom'."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return CLEAR
    return tuple((top[k] * ta + bottom[k] * ba * (1 - ta)) / a for k in range(3)) + (a,)


# ---- shapes (signed distances in pixels, negative inside) ------------------------------------------

def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_polyline(x, y, pts, thickness):
    return min(sd_segment(x, y, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1)) - thickness / 2


def sd_polygon(x, y, pts):
    """Exact distance to a simple polygon (iq's even-odd formulation)."""
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = 1.0
    j = len(pts) - 1
    for i in range(len(pts)):
        ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
        wx, wy = x - pts[i][0], y - pts[i][1]
        h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        bx, by = wx - ex * h, wy - ey * h
        d = min(d, bx * bx + by * by)
        c1 = y >= pts[i][1]
        c2 = y < pts[j][1]
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def sd_arc(x, y, cx, cy, r, a0, a1, thickness):
    """A stroke along the circle from angle a0 to a1 (radians, y down, a0 < a1), round caps."""
    ang = math.atan2(y - cy, x - cx)
    while ang < a0:
        ang += 2 * math.pi
    if ang <= a1:
        return abs(math.hypot(x - cx, y - cy) - r) - thickness / 2
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]
    return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - thickness / 2


def fill(d, color=WHITE):
    return (*color, 1.0) if d <= 0 else CLEAR


# ---- icons -------------------------------------------------------------------------------------------

STROKE = 11


def icon_hint(x, y):
    # Bulb: a circle running into a short neck, stroked; two bars for the screw base; a shine arc.
    glass = min(sd_circle(x, y, 64, 50, 33), sd_round_box(x, y, 64, 78, 17, 12, 4))
    d = abs(glass) - STROKE / 2
    d = min(d, sd_segment(x, y, 49, 101, 79, 101) - STROKE / 2)
    d = min(d, sd_segment(x, y, 55, 115, 73, 115) - STROKE / 2)
    d = min(d, sd_arc(x, y, 64, 50, 19, math.radians(190), math.radians(255), 8))
    return fill(d)


def icon_back(x, y):
    return fill(sd_polyline(x, y, [(78, 26), (42, 64), (78, 102)], 14))


def icon_next(x, y):
    d = sd_segment(x, y, 24, 64, 98, 64) - 13 / 2
    d = min(d, sd_polyline(x, y, [(68, 32), (100, 64), (68, 96)], 13))
    return fill(d)


def icon_list(x, y):
    d = min(sd_round_box(x, y, cx, cy, 22, 22, 9) for cx in (37, 91) for cy in (37, 91))
    return fill(d)


def icon_tips(x, y):
    d = abs(sd_circle(x, y, 64, 64, 51)) - 5
    # The hook of the question mark: an arc over the top, then down the middle to the stem.
    d = min(d, sd_arc(x, y, 64, 50, 15, math.radians(180), math.radians(360 + 60), STROKE))
    d = min(d, sd_segment(x, y, 64 + 15 * math.cos(math.radians(60)), 50 + 15 * math.sin(math.radians(60)),
                          64, 72) - STROKE / 2)
    d = min(d, sd_circle(x, y, 64, 91, 7.5))
    return fill(d)


def icon_settings(x, y):
    teeth = 8
    r = math.hypot(x - 64, y - 64)
    ang = math.atan2(y - 64, x - 64)
    step = 2 * math.pi / teeth
    a = ang - step * round(ang / step)  # fold into the nearest tooth's sector
    tx, ty = r * math.cos(a), r * math.sin(a)
    tooth = sd_round_box(tx, ty, 44, 0, 12, 10, 4)
    body = sd_circle(x, y, 64, 64, 40)
    hole = sd_circle(x, y, 64, 64, 16)
    return fill(max(min(body, tooth), -hole))


def icon_share(x, y):
    a, b, c = (90, 30), (36, 64), (90, 98)
    d = min(sd_segment(x, y, *a, *b), sd_segment(x, y, *b, *c)) - 4.5
    d = min(d, min(sd_circle(x, y, px, py, 15) for px, py in (a, b, c)))
    return fill(d)


PALETTE_DOTS = [(40, 60), (50, 36), (74, 28), (96, 42)]
PALETTE_COLORS = [(0.91, 0.30, 0.28), (0.98, 0.78, 0.22), (0.35, 0.74, 0.38), (0.25, 0.55, 0.90)]


def sd_palette(x, y):
    # A round board with a bite out of the lower right and a thumb hole.
    body = sd_circle(x, y, 64, 64, 53)
    bite = sd_circle(x, y, 104, 100, 24)
    thumb = sd_circle(x, y, 70, 92, 9)
    return max(body, -bite, -thumb)


def palette(dot_colors, rim):
    def shade(x, y):
        d = sd_palette(x, y)
        if d > 0:
            return CLEAR
        for (cx, cy), col in zip(PALETTE_DOTS, dot_colors):
            if sd_circle(x, y, cx, cy, 10) <= 0:
                return (*col, 1.0)
        return (*(rim if d > -4.5 else WHITE), 1.0)

    return shade


def icon_heart(x, y):
    return fill(0 if in_heart(x, y, 128, 0.84) else 1)


# ---- keys and buttons --------------------------------------------------------------------------------

def keyed(sd_face, depth):
    """A white face over the same shape shifted down by `depth` in grey: a key with an edge."""
    def shade(x, y):
        if sd_face(x, y + depth / 2) <= 0:
            return (*WHITE, 1.0)
        if sd_face(x, y - depth / 2) <= 0:
            return (*EDGE, 1.0)
        return CLEAR

    return shade


def dpad_arrow(x, y):
    tri = [(48, 20), (82, 70), (14, 70)]
    return fill(sd_polygon(x, y, tri) - 8)


# ---- result view ---------------------------------------------------------------------------------------

def smoothstep(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def result_frame(x, y):
    card = sd_round_box(x, y, 450, 446, 428, 428, 30)
    if card <= 0:
        line = abs(sd_round_box(x, y, 450, 450, 411, 411, 12)) - 1.5
        col = (0.85, 0.80, 0.71) if line <= 0 else PAPER
        return (*col, 1.0)
    # Soft shadow: the card shifted down, fading over 18 px.
    s = sd_round_box(x, y, 450, 456, 428, 428, 30)
    a = 0.22 * (1 - smoothstep(-4, 18, s))
    return (*INK, a) if a > 0 else CLEAR


def comet(x, y):
    hx, hy = 222.0, 32.0
    pale = (1.0, 0.94, 0.70)
    # Tail: a taper from the head back to x = 8, brighter toward the head.
    t = (x - 8) / (hx - 8)
    tail = streak = 0.0
    if 0 < t <= 1:
        half = 2 + 12 * t ** 0.8
        across = abs(y - hy) / half
        if across < 1:
            tail = (t ** 1.6) * (1 - across * across) * 0.85
            streak = tail * (1 - across) ** 2  # a whiter line down the middle of the tail
    r = math.hypot(x - hx, y - hy)
    glow = 0.9 * math.exp(-(r / 13) ** 2)
    core = 1.0 - smoothstep(6, 9, r)
    a = max(tail, glow, core)
    if a < 1 / 512:
        return CLEAR
    # White at the core, warming to pale yellow in the glow and the tail.
    w = max(core, 0.6 * glow, streak)
    col = tuple(pale[k] + (1 - pale[k]) * min(1.0, w) for k in range(3))
    return (*col, min(1.0, a))


def halo(x, y):
    dx, dy = x - 512, y - 512
    r = math.hypot(dx, dy)
    if r >= 512:
        return CLEAR
    ang = math.atan2(dy, dx)
    rays = 14
    ray = (0.5 + 0.5 * math.cos(ang * rays)) ** 2  # soft-edged spokes
    # Full strength out past where the picture covers it, then down to zero at the rim so no
    # corner or edge shows while it turns.
    fade = 1 - smoothstep(0.35, 1.0, r / 512)
    inner = smoothstep(40, 240, r)  # no pinch point at the centre
    a = fade * (0.12 + 0.36 * ray * inner)
    return (*WHITE, a)


def result_ribbon(x, y):
    notch = 26  # depth of the V cut into each tail's end
    for sign in (-1, 1):
        # Work in the left half's coordinates; the right is a mirror.
        mx = x if sign < 0 else 800 - x
        # The fold: a dark triangle where the band turns under into the tail.
        if sd_polygon(mx, y, [(96, 104), (136, 104), (136, 126)]) <= 0:
            return (*(0.62, 0.64, 0.70), 1.0)
        tail = sd_polygon(mx, y, [(4, 40), (136, 40), (136, 126), (4, 126), (4 + notch, 83)])
        if tail <= 0 and sd_round_box(x, y, 400, 59, 304, 45, 3) > 0:
            return (*EDGE, 1.0)
    if sd_round_box(x, y, 400, 59, 304, 45, 3) <= 0:
        return (*WHITE, 1.0)
    return CLEAR


# ---- contact sheet -----------------------------------------------------------------------------------

LIGHT = (0xF5, 0xF3, 0xEE)
DARK = (0x1E, 0x21, 0x30)


def half(img):
    """Halves an image with a premultiplied 2x2 box filter (how the renderer's scaling looks)."""
    h, w = len(img), len(img[0])
    out = []
    for y in range(0, h - 1, 2):
        row = []
        for x in range(0, w - 1, 2):
            px = (img[y][x], img[y][x + 1], img[y + 1][x], img[y + 1][x + 1])
            a = sum(p[3] for p in px)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(int(round(sum(p[k] * p[3] for p in px) / a)) for k in range(3)) + (int(round(a / 4)),))
        out.append(row)
    return out


def contact_sheet(path, sprites):
    """sprites: list of (name, image, tintable). One panel per background; each panel shows every
    sprite at 100% then 50%, and tintable ones also tinted primary blue (light) or ink/secondary."""
    gap, width = 16, 2600
    items = []
    for name, img, tintable in sprites:
        items.append((img, None))
        if tintable:
            items.append((img, "tint"))
        items.append((half(img), None))
        if tintable:
            items.append((half(img), "tint"))

    def layout():
        placed, x, y, line = [], gap, gap, 0
        for img, mode in items:
            w, h = len(img[0]), len(img)
            if x + w + gap > width:
                x, y, line = gap, y + line + gap, 0
            placed.append((x, y, img, mode))
            x += w + gap
            line = max(line, h)
        return placed, y + line + gap

    placed, panel_h = layout()
    canvas = []
    for bg, tint in ((LIGHT, PRIMARY), (DARK, SECONDARY)):
        panel = [[bg] * width for _ in range(panel_h)]
        for x0, y0, img, mode in placed:
            for yy, row in enumerate(img):
                prow = panel[y0 + yy]
                for xx, (r, g, b, a) in enumerate(row):
                    if a == 0:
                        continue
                    if mode == "tint":
                        r, g, b = (int(r * tint[0]), int(g * tint[1]), int(b * tint[2]))
                    br, bgc, bb = prow[x0 + xx]
                    f = a / 255
                    prow[x0 + xx] = (int(round(r * f + br * (1 - f))), int(round(g * f + bgc * (1 - f))),
                                     int(round(b * f + bb * (1 - f))))
        canvas.extend(panel)
    write_png(path, width, len(canvas), [[(*p, 255) for p in row] for row in canvas])
    print("wrote contact sheet", path, width, "x", len(canvas))


# ---- main --------------------------------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    sheet = None
    if "--sheet" in args:
        i = args.index("--sheet")
        sheet = args[i + 1]
        del args[i:i + 2]
    out = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui")
    os.makedirs(out, exist_ok=True)
    made = []

    def save(name, w, h, shade, tintable=True, ss=4):
        rows = render(w, h, shade, ss)
        write_png(os.path.join(out, name), w, h, rows)
        made.append((name, rows, tintable))
        print("wrote", name, w, "x", h)

    save("icon_hint.png", 128, 128, icon_hint)
    save("icon_back.png", 128, 128, icon_back)
    save("icon_next.png", 128, 128, icon_next)
    save("icon_list.png", 128, 128, icon_list)
    save("icon_tips.png", 128, 128, icon_tips)
    save("icon_settings.png", 128, 128, icon_settings)
    save("icon_share.png", 128, 128, icon_share)
    save("icon_color_on.png", 128, 128, palette(PALETTE_COLORS, SECONDARY), tintable=False)
    save("icon_color_off.png", 128, 128, palette([SECONDARY] * 4, SECONDARY))
    save("icon_heart.png", 128, 128, icon_heart)

    save("dpad_button.png", 180, 180, keyed(lambda x, y: sd_round_box(x, y, 90, 90, 86, 82, 34), 10))
    save("dpad_arrow.png", 96, 96, dpad_arrow)
    save("dpad_center.png", 120, 120, keyed(lambda x, y: sd_circle(x, y, 60, 60, 54), 8))
    save("btn_round.png", 160, 160, keyed(lambda x, y: sd_circle(x, y, 80, 80, 74), 8))
    save("btn_pill.png", 200, 100, keyed(lambda x, y: sd_round_box(x, y, 100, 50, 98, 44, 44), 8))

    save("result_frame.png", 900, 900, result_frame, tintable=False)
    save("comet.png", 256, 64, comet, tintable=False)
    save("halo.png", 1024, 1024, halo, tintable=False, ss=2)
    save("result_ribbon.png", 800, 140, result_ribbon)

    if sheet:
        contact_sheet(sheet, made)


if __name__ == "__main__":
    main()
