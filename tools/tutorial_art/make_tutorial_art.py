#!/usr/bin/env python3
"""Draws the tutorial pages' pictures into assets/tutorials as PNGs.

Each picture is a small board drawn the way the game draws it (clue strips, thin and thick grid
lines, filled, marked and wrong cells) with the gesture on top: a fingertip, the path it drags, the
run it selects. Standard library only; rerun after changing a picture:
    python3 tools/tutorial_art/make_tutorial_art.py [OUT_DIR]
"""
import math
import os
import struct
import sys
import zlib

W, H = 840, 560

# The board's palette (assets/config/visual_configs.json) and the interface's.
BG = (0.96, 0.97, 0.99)
CLUE_BG = (0.929, 0.941, 0.961)
CLUE_SEL = (0.992, 0.898, 0.541)
CLUE_DONE = (0.804, 0.831, 0.871)
INK = (0.157, 0.200, 0.290)
INK_DIM = (0.62, 0.66, 0.72)
BLUE = (0.122, 0.353, 0.627)
THIN = (0.737, 0.769, 0.816)
THICK = (0.220, 0.263, 0.341)
FILL = (0.184, 0.290, 0.478)
PENCIL = (0.50, 0.53, 0.58)
WRONG = (0.88, 0.26, 0.26)
MARK = (0.45, 0.50, 0.60)
AUTO = (0.50, 0.68, 0.90)
SEL = (0.984, 0.772, 0.015)
WHITE = (1.0, 1.0, 1.0)
SKIN = (0.99, 0.86, 0.74)
SKIN_EDGE = (0.80, 0.58, 0.45)
HEART = (0.90, 0.24, 0.33)
GREEN = (0.24, 0.66, 0.42)

# 3x5 digits, rows top first.
DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


class Canvas:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = [list(color) for _ in range(w * h)]

    def blend(self, x, y, color, a):
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        p = self.px[y * self.w + x]
        a = min(1.0, a)
        for i in range(3):
            p[i] = p[i] * (1 - a) + color[i] * a

    def shape(self, box, dist, color, alpha=1.0):
        """Fills where dist(x, y) < 0, antialiased over a pixel; box = (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = (int(math.floor(box[0])) - 1, int(math.floor(box[1])) - 1,
                          int(math.ceil(box[2])) + 1, int(math.ceil(box[3])) + 1)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                d = dist(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, color, alpha * min(1.0, 0.5 - d))

    def rect(self, x, y, w, h, color, alpha=1.0, r=0.0):
        cx, cy, hw, hh = x + w / 2, y + h / 2, w / 2, h / 2

        def d(px, py):
            qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self.shape((x, y, x + w, y + h), d, color, alpha)

    def circle(self, cx, cy, radius, color, alpha=1.0, ring=0.0):
        def d(px, py):
            dd = math.hypot(px - cx, py - cy) - radius
            return abs(dd + ring / 2) - ring / 2 if ring else dd
        self.shape((cx - radius, cy - radius, cx + radius, cy + radius), d, color, alpha)

    def line(self, ax, ay, bx, by, width, color, alpha=1.0):
        def d(px, py):
            vx, vy, wx, wy = bx - ax, by - ay, px - ax, py - ay
            t = max(0.0, min(1.0, (wx * vx + wy * vy) / max(1e-9, vx * vx + vy * vy)))
            return math.hypot(wx - vx * t, wy - vy * t) - width / 2
        pad = width
        self.shape((min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad), d, color, alpha)

    def polygon(self, pts, color, alpha=1.0):
        def d(px, py):
            inside, best = False, 1e9
            n = len(pts)
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
                    inside = not inside
                vx, vy, wx, wy = bx - ax, by - ay, px - ax, py - ay
                t = max(0.0, min(1.0, (wx * vx + wy * vy) / max(1e-9, vx * vx + vy * vy)))
                best = min(best, math.hypot(wx - vx * t, wy - vy * t))
            return -best if inside else best
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.shape((min(xs), min(ys), max(xs), max(ys)), d, color, alpha)

    def digits(self, text, cx, cy, size, color, alpha=1.0):
        """Number centred at (cx, cy); size = glyph height."""
        cell = size / 5
        gap = cell
        width = len(text) * 3 * cell + (len(text) - 1) * gap
        x = cx - width / 2
        for ch in text:
            for row, bits in enumerate(DIGITS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * cell, cy - size / 2 + row * cell, cell + 0.6, cell + 0.6, color, alpha)
            x += 3 * cell + gap

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(max(0, min(255, int(round(v * 255)))) for v in p)
                raw.append(255)

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def clues_of(line):
    runs, n = [], 0
    for c in line + ".":
        if c == "#":
            n += 1
        elif n:
            runs.append(n)
            n = 0
    return runs or [0]


class Board:
    """A board of picture rows ('#' solution, '.' empty) with its clue strips, placed on a canvas."""

    def __init__(self, cv, picture, x, y, cell, clue_w=None, clue_h=None):
        self.cv, self.pic = cv, picture
        self.rows, self.cols = len(picture), len(picture[0])
        self.cell = cell
        self.row_clues = [clues_of(r) for r in picture]
        self.col_clues = [clues_of("".join(r[c] for r in picture)) for c in range(self.cols)]
        self.clue_w = clue_w or cell * (max(len(c) for c in self.row_clues) * 0.62 + 0.5)
        self.clue_h = clue_h or cell * (max(len(c) for c in self.col_clues) * 0.62 + 0.5)
        self.x0, self.y0 = x + self.clue_w, y + self.clue_h

    def cell_rect(self, c, r):
        return self.x0 + c * self.cell, self.y0 + r * self.cell

    def center(self, c, r):
        return self.x0 + (c + 0.5) * self.cell, self.y0 + (r + 0.5) * self.cell

    def draw_clues(self, sel_rows=(), sel_cols=(), done_rows=(), done_cols=()):
        cv, s = self.cv, self.cell
        for r, runs in enumerate(self.row_clues):
            bg = CLUE_SEL if r in sel_rows else CLUE_DONE if r in done_rows else CLUE_BG
            cv.rect(self.x0 - self.clue_w, self.y0 + r * s + 2, self.clue_w - 6, s - 4, bg, r=8)
            ink = INK_DIM if r in done_rows else INK
            for i, n in enumerate(reversed(runs)):
                cv.digits(str(n), self.x0 - 6 - s * 0.36 - i * s * 0.62, self.y0 + (r + 0.5) * s, s * 0.42, ink)
        for c, runs in enumerate(self.col_clues):
            bg = CLUE_SEL if c in sel_cols else CLUE_DONE if c in done_cols else CLUE_BG
            cv.rect(self.x0 + c * s + 2, self.y0 - self.clue_h, s - 4, self.clue_h - 6, bg, r=8)
            ink = INK_DIM if c in done_cols else INK
            for i, n in enumerate(reversed(runs)):
                cv.digits(str(n), self.x0 + (c + 0.5) * s, self.y0 - 6 - s * 0.36 - i * s * 0.62, s * 0.42, ink)

    def draw_grid(self):
        cv, s = self.cv, self.cell
        cv.rect(self.x0, self.y0, self.cols * s, self.rows * s, WHITE)
        for i in range(self.cols + 1):
            thick = i % 5 == 0
            cv.rect(self.x0 + i * s - (2 if thick else 1), self.y0, 4 if thick else 2, self.rows * s,
                    THICK if thick else THIN)
        for j in range(self.rows + 1):
            thick = j % 5 == 0
            cv.rect(self.x0, self.y0 + j * s - (2 if thick else 1), self.cols * s, 4 if thick else 2,
                    THICK if thick else THIN)

    def fill(self, c, r, color=FILL, alpha=1.0):
        x, y = self.cell_rect(c, r)
        pad = max(2, self.cell * 0.06)
        self.cv.rect(x + pad, y + pad, self.cell - 2 * pad, self.cell - 2 * pad, color, alpha, r=self.cell * 0.12)

    def mark(self, c, r, color=MARK):
        cx, cy = self.center(c, r)
        k = self.cell * 0.22
        self.cv.line(cx - k, cy - k, cx + k, cy + k, self.cell * 0.1, color)
        self.cv.line(cx - k, cy + k, cx + k, cy - k, self.cell * 0.1, color)

    def wrong(self, c, r):
        self.fill(c, r, WRONG)
        self.mark(c, r, WHITE)

    def select(self, c0, r0, c1, r1, color=SEL):
        x, y = self.cell_rect(min(c0, c1), min(r0, r1))
        w = (abs(c1 - c0) + 1) * self.cell
        h = (abs(r1 - r0) + 1) * self.cell
        self.cv.rect(x - 3, y - 3, w + 6, h + 6, color, 0.35, r=10)
        self.cv.rect(x - 3, y - 3, w + 6, 5, color, 0.9)
        self.cv.rect(x - 3, y + h - 2, w + 6, 5, color, 0.9)
        self.cv.rect(x - 3, y - 3, 5, h + 6, color, 0.9)
        self.cv.rect(x + w - 2, y - 3, 5, h + 6, color, 0.9)


def finger(cv, x, y, scale=1.0, pressed=True, angle=62):
    """A fingertip touching at (x, y): a soft ring where it presses and the finger coming from `angle`
    degrees (62: from below right, -50: from above right)."""
    if pressed:
        cv.circle(x, y, 30 * scale, WHITE, 0.55)
        cv.circle(x, y, 30 * scale, BLUE, 0.8, ring=4 * scale)
    ang = math.radians(angle)
    dx, dy = math.cos(ang), math.sin(ang)
    length, r = 150 * scale, 30 * scale
    tip_x, tip_y = x + dx * 8 * scale, y + dy * 8 * scale
    # Shadow, then the finger as a thick capsule with a nail.
    cv.line(tip_x + 6, tip_y + 8, tip_x + dx * length + 6, tip_y + dy * length + 8, 2 * r, (0, 0, 0), 0.12)
    cv.line(tip_x, tip_y, tip_x + dx * length, tip_y + dy * length, 2 * r + 4 * scale, SKIN_EDGE)
    cv.line(tip_x, tip_y, tip_x + dx * length, tip_y + dy * length, 2 * r, SKIN)
    cv.circle(tip_x + dx * 16 * scale, tip_y + dy * 16 * scale, 13 * scale, (1.0, 0.93, 0.88))


def arrow(cv, ax, ay, bx, by, color=BLUE, width=8, head=22, dashed=False):
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    end_x, end_y = bx - ux * head * 0.8, by - uy * head * 0.8
    if dashed:
        step, t = 26.0, 0.0
        while t < length - head:
            t1 = min(t + 15, length - head)
            cv.line(ax + ux * t, ay + uy * t, ax + ux * t1, ay + uy * t1, width, color)
            t += step
    else:
        cv.line(ax, ay, end_x, end_y, width, color)
    px, py = -uy, ux
    cv.polygon([(bx, by), (bx - ux * head + px * head * 0.6, by - uy * head + py * head * 0.6),
                (bx - ux * head - px * head * 0.6, by - uy * head - py * head * 0.6)], color)


def heart(cv, cx, cy, size, color, alpha=1.0):
    """A heart about 2*size across, centred at (cx, cy)."""
    def d(px, py):
        x = abs(px - cx) / (size * 1.6)
        y = (cy - py) / (size * 1.6) + 0.55
        if y + x > 1.0:
            return (math.hypot(x - 0.25, y - 0.75) - math.sqrt(2) / 4) * size * 1.6
        m = 0.5 * max(x + y, 0)
        dd = math.sqrt(min((x * x + (y - 1) ** 2), (x - m) ** 2 + (y - m) ** 2))
        return dd * (1 if x - y > 0 else -1) * size * 1.6
    cv.shape((cx - size * 1.3, cy - size * 1.3, cx + size * 1.3, cy + size * 1.3), d, color, alpha)


def button(cv, cx, cy, size, color, selected=False):
    if selected:
        cv.rect(cx - size / 2 - 8, cy - size / 2 - 8, size + 16, size + 16, SEL, r=size * 0.3 + 8)
    cv.rect(cx - size / 2, cy - size / 2, size, size, color, r=size * 0.3)


def bulb(cv, cx, cy, s, color=SEL):
    cv.circle(cx, cy - s * 0.15, s * 0.42, color)
    cv.rect(cx - s * 0.2, cy + s * 0.15, s * 0.4, s * 0.28, color, r=4)
    cv.rect(cx - s * 0.18, cy + s * 0.46, s * 0.36, s * 0.1, INK_DIM, r=3)
    cv.rect(cx - s * 0.14, cy + s * 0.6, s * 0.28, s * 0.08, INK_DIM, r=3)


HEART_PIC = [".#.#.", "#####", "#####", ".###.", "..#.."]
CELL = 70
# A 5 x 5 board with its clue strips is 472 px square: centred, or at the left with room beside it.
CENTRE_X, LEFT_X, TOP_Y = 184, 50, 44


def page_clues(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, CENTRE_X, TOP_Y, CELL)
    b.draw_clues(sel_rows=(1,), sel_cols=(0,))
    b.draw_grid()
    # Row clue 5: all five cells; column clue 2: two cells side by side.
    for c in range(5):
        b.fill(c, 1, FILL, 0.3)
    b.fill(0, 2, FILL, 0.3)
    ax, ay = b.center(0, 1)
    bx, by = b.center(4, 1)
    arrow(cv, ax - 20, ay, bx + 10, by, BLUE, 6, 20, dashed=True)
    ax, ay = b.center(0, 1)
    arrow(cv, ax, ay - 8, ax, b.center(0, 2)[1] + 14, BLUE, 6, 20)
    cv.save(os.path.join(out, "clues.png"))


def page_drag(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, CENTRE_X, TOP_Y, CELL)
    b.draw_clues(sel_rows=(2,))
    b.draw_grid()
    for c in (1, 3):
        b.fill(c, 0)
    for c in range(5):
        b.fill(c, 1)
    b.select(0, 2, 3, 2)
    for c in range(4):
        b.fill(c, 2, FILL, 0.55)
    ax, ay = b.center(0, 2)
    bx, by = b.center(3, 2)
    arrow(cv, ax, ay, bx - 10, by, BLUE, 8, 26, dashed=True)
    cv.circle(ax, ay, 12, BLUE)
    finger(cv, bx, by, 0.9)
    cv.save(os.path.join(out, "drag_fill.png"))


def page_hearts(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, LEFT_X, TOP_Y, CELL)
    b.draw_clues()
    b.draw_grid()
    for c in range(5):
        b.fill(c, 1)
    b.mark(0, 0)
    b.wrong(2, 0)
    x, y = b.center(2, 0)
    cv.circle(x, y, 46, WRONG, 1.0, ring=5)
    for i in range(3):
        heart(cv, 630 + i * 80, 110, 30, HEART if i < 2 else CLUE_DONE)
    arrow(cv, x + 50, y + 5, 775, 165, WRONG, 6, 20, dashed=True)
    # "-1" under the heart that was lost.
    cv.rect(742, 225, 24, 9, WRONG, r=3)
    cv.digits("1", 788, 230, 45, WRONG)
    cv.save(os.path.join(out, "hearts.png"))


def page_mark(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, LEFT_X, TOP_Y - 20, CELL)
    b.draw_clues(sel_rows=(4,))
    b.draw_grid()
    for c in range(5):
        b.fill(c, 1)
        b.fill(c, 2)
    for c in (1, 2, 3):
        b.fill(c, 3)
    b.fill(2, 4)
    b.select(0, 4, 1, 4, MARK)
    b.mark(0, 4)
    b.mark(1, 4)
    ax, ay = b.center(0, 4)
    bx, by = b.center(1, 4)
    cv.circle(ax, ay, 12, MARK)
    finger(cv, bx + 8, by, 0.75, angle=-40)
    # The fill and mark buttons, mark chosen.
    button(cv, 700, 170, 110, WHITE)
    cv.rect(665, 135, 70, 70, FILL, r=10)
    button(cv, 700, 330, 110, WHITE, selected=True)
    cv.line(672, 302, 728, 358, 12, MARK)
    cv.line(672, 358, 728, 302, 12, MARK)
    cv.save(os.path.join(out, "mark.png"))


def page_automark(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, CENTRE_X, TOP_Y, CELL)
    b.draw_clues(done_rows=(0, 4), done_cols=(0,))
    b.draw_grid()
    for c in (1, 3):
        b.fill(c, 0)
    for c in range(5):
        b.fill(c, 1)
        b.fill(c, 2)
    b.fill(2, 4)
    for c in (0, 2, 4):
        b.mark(c, 0, AUTO)
    for c in (0, 1, 3, 4):
        b.mark(c, 4, AUTO)
    for r in (0, 3, 4):
        b.mark(0, r, AUTO)
    b.select(0, 4, 4, 4, AUTO)
    cv.save(os.path.join(out, "automark.png"))


def page_hints(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, LEFT_X, TOP_Y, CELL)
    b.draw_clues()
    b.draw_grid()
    for c in range(5):
        b.fill(c, 1)
    for (c, r) in ((1, 2), (3, 3), (2, 4)):
        x, y = b.center(c, r)
        cv.circle(x, y, 36, SEL, 0.5)
        b.fill(c, r)
        cv.circle(x, y, 38, SEL, 1.0, ring=5)
    button(cv, 690, 230, 150, WHITE, selected=True)
    bulb(cv, 690, 222, 100)
    cv.circle(752, 172, 30, HEART)
    cv.digits("3", 752, 172, 28, WHITE)
    finger(cv, 722, 262, 0.8)
    cv.save(os.path.join(out, "hints.png"))


BIG_PIC = [
    "....#####......", "...#######.....", "..##.###.##....", "..#########....", "...#######.....",
    "....#####......", ".....###.......", "......#........", "..#########....", ".###########...",
    "#############..", "#############..", ".###########...", "..#########....", "...#######.....",
]


def page_zoom(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, BIG_PIC, 30, 30, 28)
    b.draw_clues()
    b.draw_grid()
    for r, row in enumerate(BIG_PIC):
        for c, ch in enumerate(row):
            if ch == "#" and r < 8:
                b.fill(c, r)
    # The part being zoomed, and the same cells large beside the board.
    x, y = b.cell_rect(2, 0)
    for (rx, ry, rw, rh) in ((x, y, 6 * 28, 5), (x, y + 5 * 28 - 5, 6 * 28, 5), (x, y, 5, 5 * 28), (x + 6 * 28 - 5, y, 5, 5 * 28)):
        cv.rect(rx, ry, rw, rh, SEL)
    z = Board(cv, [row[2:8] for row in BIG_PIC[:5]], 560, 150, 42, clue_w=1, clue_h=1)
    z.draw_grid()
    for r in range(5):
        for c in range(6):
            if BIG_PIC[r][c + 2] == "#":
                z.fill(c, r)
    arrow(cv, x + 6 * 28 + 10, y + 60, 548, 200, SEL, 6, 20, dashed=True)
    # Two fingers spreading apart.
    cx, cy = 290, 300
    arrow(cv, cx - 16, cy + 16, cx - 80, cy + 80, BLUE, 7, 22)
    arrow(cv, cx + 16, cy - 16, cx + 80, cy - 80, BLUE, 7, 22)
    finger(cv, cx + 92, cy - 92, 0.7)
    finger(cv, cx - 92, cy + 92, 0.7)
    cv.save(os.path.join(out, "zoom.png"))


def page_pan(out):
    cv = Canvas(W, H, BG)
    # A zoomed board seen through the screen: the picture runs on past its edges.
    b = Board(cv, BIG_PIC, -120, -60, 46)
    b.draw_grid()
    for r, row in enumerate(BIG_PIC):
        for c, ch in enumerate(row):
            if ch == "#" and r < 10:
                b.fill(c, r)
    cv.rect(0, 0, W, 8, BLUE)
    cv.rect(0, H - 8, W, 8, BLUE)
    cv.rect(0, 0, 8, H, BLUE)
    cv.rect(W - 8, 0, 8, H, BLUE)
    # Two fingers moving together.
    for dx in (0, 90):
        arrow(cv, 470 + dx, 330, 470 + dx, 170, BLUE, 8, 26)
        finger(cv, 470 + dx, 350, 0.75)
    cv.save(os.path.join(out, "pan.png"))


def page_dpad(out):
    cv = Canvas(W, H, BG)
    b = Board(cv, HEART_PIC, LEFT_X, TOP_Y, CELL)
    b.draw_clues()
    b.draw_grid()
    for c in range(5):
        b.fill(c, 1)
    b.fill(0, 2)
    b.fill(1, 2)
    x, y = b.cell_rect(2, 2)
    cv.rect(x - 3, y - 3, CELL + 6, CELL + 6, BLUE, 1.0, r=10)
    cv.rect(x + 4, y + 4, CELL - 8, CELL - 8, WHITE, 1.0, r=6)
    # The d-pad: four arrows round a centre, right pressed.
    cx, cy, d = 665, 200, 82
    for (ux, uy) in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        pressed = (ux, uy) == (1, 0)
        bx, by = cx + ux * d, cy + uy * d
        button(cv, bx, by, 74, SEL if pressed else WHITE)
        px, py = -uy, ux
        tip = (bx + ux * 20, by + uy * 20)
        cv.polygon([tip, (bx - ux * 12 + px * 20, by - uy * 12 + py * 20),
                    (bx - ux * 12 - px * 20, by - uy * 12 - py * 20)], INK)
    cv.circle(cx, cy, 26, CLUE_DONE)
    finger(cv, cx + d, cy + 4, 0.7)
    # The fill button below takes the cell under the cursor.
    button(cv, 650, 440, 100, WHITE)
    cv.rect(618, 408, 64, 64, FILL, r=10)
    cv.save(os.path.join(out, "dpad.png"))


def page_paper(out):
    cv = Canvas(W, H, (0.985, 0.975, 0.945))
    b = Board(cv, HEART_PIC, LEFT_X, TOP_Y, CELL)
    b.draw_clues()
    b.draw_grid()
    for c in (1, 3):
        b.fill(c, 0, PENCIL)
    for c in range(5):
        b.fill(c, 1, PENCIL)
    b.fill(0, 3, PENCIL)  # a mistake, not shown until the board is full
    for c in range(1, 4):
        b.fill(c, 3, PENCIL)
    # A pencil.
    px, py = 690, 260
    cv.line(px - 60, py + 90, px + 40, py - 60, 34, SEL)
    cv.polygon([(px - 74, py + 111), (px - 72, py + 70), (px - 40, py + 92)], SKIN)
    cv.circle(px - 70, py + 104, 6, INK)
    cv.line(px + 34, py - 51, px + 48, py - 72, 34, HEART)
    cv.save(os.path.join(out, "paper.png"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "tutorials")
    os.makedirs(out, exist_ok=True)
    for page in (page_clues, page_drag, page_hearts, page_mark, page_automark, page_hints, page_zoom, page_pan,
                 page_dpad, page_paper):
        page(out)
        print("wrote", page.__name__[5:])


if __name__ == "__main__":
    main()
