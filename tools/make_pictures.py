#!/usr/bin/env python3
"""Tessel content tool: text pictures -> PNG, uniqueness check, contact sheets, pack art.

Picture sources live in tools/pictures/NAME.txt:

    # free comment lines
    r #d8342c          palette: one character, a colour (#RRGGBB or #RRGGBBAA)
    k #3a2418
    ---
    ..kk..             the grid, top row first; '.' is an empty (transparent) cell
    .rrrr.

Commands (run from anywhere):
    make_pictures.py build            every source -> assets/pictures/NAME.png, plus pack art
    make_pictures.py check [NAMES]    prove each picture's clues have exactly one solution
    make_pictures.py catalogue        check the catalogue, its tables and every level picture
    make_pictures.py suggest NAME     single-cell edits that make an ambiguous picture unique
    make_pictures.py sheet OUT NAMES  a scaled-up contact sheet of the named pictures
    make_pictures.py set NAME X Y C   paint one cell of a source ('.' clears it)
    make_pictures.py verify           fail when a committed PNG is not what its source builds
    make_pictures.py grade [NAMES]    difficulty figures of sources (runs build/test/tessel-levels)
    make_pictures.py fix NAME [N [P]] up to N outline edits until unique, solvable without search
                                      and (given P) with at most P probes
    make_pictures.py nin FILES        solve public .nin clue files (to test the solver against
                                      the counts in a neighbouring answers.csv)

Standard library only: PNGs are written and read with zlib + struct.
"""
import csv
import io
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "tools", "pictures")
ART_SRC = os.path.join(ROOT, "tools", "pack_art")
ASSETS = os.path.join(ROOT, "assets")
PICTURES = os.path.join(ASSETS, "pictures")
ART_OUT = os.path.join(ASSETS, "pack_art")


# ---------------------------------------------------------------- sources

class Picture:
    def __init__(self, name, palette, rows):
        self.name = name
        self.palette = palette  # char -> (r, g, b, a)
        self.rows = rows        # list of strings, top row first

    @property
    def width(self):
        return len(self.rows[0])

    @property
    def height(self):
        return len(self.rows)

    def filled(self):
        return [[c != "." for c in row] for row in self.rows]

    def rgba_rows(self):
        out = []
        for row in self.rows:
            line = []
            for c in row:
                line.append((0, 0, 0, 0) if c == "." else self.palette[c])
            out.append(line)
        return out


def parse_colour(text):
    text = text.lstrip("#")
    if len(text) not in (6, 8):
        raise ValueError("bad colour " + text)
    vals = [int(text[i:i + 2], 16) for i in range(0, len(text), 2)]
    if len(vals) == 3:
        vals.append(255)
    return tuple(vals)


def load_source(path):
    name = os.path.splitext(os.path.basename(path))[0]
    palette, rows, in_grid = {}, [], False
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n").rstrip()
            if not in_grid:
                if line.startswith("#") or not line.strip():
                    continue
                if line.strip() == "---":
                    in_grid = True
                    continue
                parts = line.split()
                if len(parts) != 2 or len(parts[0]) != 1:
                    raise ValueError(f"{path}:{n}: palette line must be 'C #RRGGBB'")
                palette[parts[0]] = parse_colour(parts[1])
            else:
                if not line:
                    continue
                rows.append(line)
    if not rows:
        raise ValueError(f"{path}: no grid")
    w = len(rows[0])
    for i, r in enumerate(rows):
        if len(r) != w:
            raise ValueError(f"{path}: row {i} has {len(r)} cells, expected {w}")
        for c in r:
            if c != "." and c not in palette:
                raise ValueError(f"{path}: row {i}: colour '{c}' not in palette")
    return Picture(name, palette, rows)


def all_sources(folder=SRC):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".txt"))


def source_by_name(name):
    return load_source(os.path.join(SRC, name + ".txt"))


# ---------------------------------------------------------------- PNG

def write_png(path, rows):
    """rows: list (top first) of lists of (r, g, b, a) 0..255."""
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Only rewrite when the bytes change, so unchanged pictures stay out of diffs.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == png:
                return
    with open(path, "wb") as f:
        f.write(png)


def read_png(path):
    """Reads 8-bit RGBA or RGB PNGs (what this tool and most editors write); rows top first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB(A), non-interlaced")
            bpp = 4 if ctype == 6 else 3
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        ft = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ())
                     for x in range(w)])
        prev = line
    return rows


def filled_from_png(path):
    # The game's threshold is alpha >= 0.1; 26/255 is the first 8-bit value above it.
    return [[px[3] >= 26 for px in row] for row in read_png(path)]


# ---------------------------------------------------------------- clues and solver

def runs(line):
    out, n = [], 0
    for v in line:
        if v:
            n += 1
        elif n:
            out.append(n)
            n = 0
    if n:
        out.append(n)
    return out


def clues_of(grid):
    rows = [runs(r) for r in grid]
    cols = [runs([grid[y][x] for y in range(len(grid))]) for x in range(len(grid[0]))]
    return rows, cols


UNKNOWN, EMPTY, FULL = -1, 0, 1


def solve_line(clue, cells):
    """Exact line deduction. Returns the refined cells, or None on contradiction."""
    n, k = len(cells), len(clue)
    # zeros[i] = number of known-empty cells before i, to test "no known empty in [a, b)".
    zeros = [0] * (n + 1)
    for i, c in enumerate(cells):
        zeros[i + 1] = zeros[i] + (c == EMPTY)

    def can_block(a, L):
        return zeros[a + L] - zeros[a] == 0

    # fwd[i][j]: cells [0, i) hold exactly blocks 0..j-1.
    fwd = [[False] * (k + 1) for _ in range(n + 1)]
    fwd[0][0] = True
    for i in range(1, n + 1):
        c = cells[i - 1]
        for j in range(k + 1):
            ok = c != FULL and fwd[i - 1][j]
            if not ok and j > 0:
                L = clue[j - 1]
                s = i - L
                if s >= 0 and can_block(s, L):
                    if s == 0:
                        ok = j == 1
                    elif cells[s - 1] != FULL:
                        ok = fwd[s - 1][j - 1]
            fwd[i][j] = ok
    if not fwd[n][k]:
        return None
    # bwd[i][j]: cells [i, n) hold exactly blocks j..k-1.
    bwd = [[False] * (k + 1) for _ in range(n + 2)]
    bwd[n][k] = True
    for i in range(n - 1, -1, -1):
        c = cells[i]
        for j in range(k, -1, -1):
            ok = c != FULL and bwd[i + 1][j]
            if not ok and j < k:
                L = clue[j]
                e = i + L
                if e <= n and can_block(i, L):
                    if e == n:
                        ok = j == k - 1
                    elif cells[e] != FULL:
                        ok = bwd[e + 1][j + 1]
            bwd[i][j] = ok
    can_empty = [False] * n
    for i in range(n):
        if cells[i] != FULL:
            for j in range(k + 1):
                if fwd[i][j] and bwd[i + 1][j]:
                    can_empty[i] = True
                    break
    cover = [0] * (n + 1)
    for j, L in enumerate(clue):
        for s in range(0, n - L + 1):
            if not can_block(s, L):
                continue
            if s == 0:
                left = j == 0
            else:
                left = cells[s - 1] != FULL and fwd[s - 1][j]
            if not left:
                continue
            e = s + L
            if e == n:
                right = j == k - 1
            else:
                right = cells[e] != FULL and bwd[e + 1][j + 1]
            if right:
                cover[s] += 1
                cover[e] -= 1
    out, run = list(cells), 0
    for i in range(n):
        run += cover[i]
        f, e = run > 0, can_empty[i]
        if not f and not e:
            return None
        if f and not e:
            out[i] = FULL
        elif e and not f:
            out[i] = EMPTY
    return out


class Solver:
    def __init__(self, row_clues, col_clues):
        self.rc, self.cc = row_clues, col_clues
        self.h, self.w = len(row_clues), len(col_clues)
        self.branches = 0

    def propagate(self, g, dirty_rows, dirty_cols):
        w, h = self.w, self.h
        while dirty_rows or dirty_cols:
            if dirty_rows:
                y = dirty_rows.pop()
                line = g[y * w:(y + 1) * w]
                new = solve_line(self.rc[y], line)
                if new is None:
                    return False
                for x in range(w):
                    if new[x] != line[x]:
                        g[y * w + x] = new[x]
                        dirty_cols.add(x)
            else:
                x = dirty_cols.pop()
                line = g[x::w]
                new = solve_line(self.cc[x], line)
                if new is None:
                    return False
                for y in range(h):
                    if new[y] != line[y]:
                        g[y * w + x] = new[y]
                        dirty_rows.add(y)
        return True

    def solve(self, limit=2):
        """Returns (solutions up to limit, line_solvable)."""
        g = [UNKNOWN] * (self.w * self.h)
        sols = []
        if not self.propagate(g, set(range(self.h)), set(range(self.w))):
            return sols, True
        line_solvable = UNKNOWN not in g
        self._search(g, sols, limit)
        return sols, line_solvable

    def _search(self, g, sols, limit):
        try:
            i = g.index(UNKNOWN)
        except ValueError:
            sols.append(list(g))
            return
        for v in (FULL, EMPTY):
            if len(sols) >= limit:
                return
            self.branches += 1
            t = list(g)
            t[i] = v
            if self.propagate(t, {i // self.w}, {i % self.w}):
                self._search(t, sols, limit)


def check_grid(grid):
    rows, cols = clues_of(grid)
    s = Solver(rows, cols)
    sols, line = s.solve(2)
    return sols, line, s.branches


# ---------------------------------------------------------------- commands

def cmd_build(_args):
    n = 0
    for path in all_sources():
        pic = load_source(path)
        write_png(os.path.join(PICTURES, pic.name + ".png"), pic.rgba_rows())
        n += 1
    print(f"{n} pictures written to {os.path.relpath(PICTURES, ROOT)}")
    build_pack_art()


def cmd_verify(_args):
    """Every source's PNG must be committed as built: a source edited without `build` fails."""
    stale = []
    for path in all_sources():
        pic = load_source(path)
        png = os.path.join(PICTURES, pic.name + ".png")
        if not os.path.isfile(png) or read_png(png) != [list(r) for r in pic.rgba_rows()]:
            stale.append(pic.name)
    for name in stale:
        print(f"{name}: assets/pictures/{name}.png does not match tools/pictures/{name}.txt; "
              "run tools/make_pictures.py build")
    print(f"{len(all_sources()) - len(stale)}/{len(all_sources())} pictures match their sources")
    return 1 if stale else 0


def describe(name, grid):
    sols, line, branches = check_grid(grid)
    h, w = len(grid), len(grid[0])
    if len(sols) == 1:
        how = "line-solvable" if line else f"needs search ({branches} branches)"
        return True, f"{name:24s} {w:2d}x{h:<2d} unique, {how}"
    if not sols:
        return False, f"{name:24s} {w:2d}x{h:<2d} NO SOLUTION (solver bug?)"
    diff = sum(1 for a, b in zip(sols[0], sols[1]) if a != b)
    return False, f"{name:24s} {w:2d}x{h:<2d} AMBIGUOUS ({diff} cells differ)"


def cmd_check(args):
    names = args or [os.path.splitext(os.path.basename(p))[0] for p in all_sources()]
    bad = 0
    for name in names:
        ok, text = describe(name, source_by_name(name).filled())
        bad += not ok
        print(text)
    print(f"{len(names) - bad}/{len(names)} unique")
    return 1 if bad else 0


def cmd_suggest(args):
    name = args[0]
    pic = source_by_name(name)
    grid = pic.filled()
    w, h = pic.width, pic.height
    sols, _, _ = check_grid(grid)
    if len(sols) < 2:
        print("already unique" if sols else "no solution")
        return 0
    diff = [i for i in range(w * h) if sols[0][i] != sols[1][i]]
    print("differing cells (x,y):", [(i % w, i // w) for i in diff])
    found = 0
    # Toggle one cell at a time; the differing cells first, then their neighbours.
    cand = list(diff)
    for i in diff:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            x, y = i % w + dx, i // w + dy
            if 0 <= x < w and 0 <= y < h and y * w + x not in cand:
                cand.append(y * w + x)
    for i in cand:
        x, y = i % w, i // w
        g2 = [list(r) for r in grid]
        g2[y][x] = not g2[y][x]
        s2, line, br = check_grid(g2)
        if len(s2) == 1:
            what = "add" if g2[y][x] else "remove"
            print(f"  {what} ({x},{y})  -> unique, {'line-solvable' if line else f'{br} branches'}")
            found += 1
            if found >= 12:
                break
    if not found:
        print("  no single-cell fix found; trying pairs")
        near = cand[:24]
        for a in range(len(near)):
            for b in range(a + 1, len(near)):
                g2 = [list(r) for r in grid]
                for i in (near[a], near[b]):
                    g2[i // w][i % w] = not g2[i // w][i % w]
                s2, line, br = check_grid(g2)
                if len(s2) == 1:
                    edits = ", ".join(("add" if g2[i // w][i % w] else "remove") + f" ({i % w},{i // w})"
                                      for i in (near[a], near[b]))
                    print(f"  {edits}  -> unique")
                    found += 1
                    if found >= 8:
                        return 0
    if not found:
        print("  no fix found")
    return 0


def cmd_nin(args):
    bad = 0
    for path in args:
        with open(path) as f:
            lines = f.read().split("\n")
        w, h = map(int, lines[0].split())
        body = lines[1:1 + h + w]
        body += [""] * (h + w - len(body))
        parse = lambda s: [int(t) for t in s.split() if t != "0"]
        rows = [parse(s) for s in body[:h]]
        cols = [parse(s) for s in body[h:h + w]]
        s = Solver(rows, cols)
        sols, line = s.solve(2)
        verdict = "none" if not sols else ("one" if len(sols) == 1 else "several")
        expected = known_answer(path)
        mark = "" if expected is None else (" ok" if expected == verdict else f" WRONG, expected {expected}")
        bad += bool(expected is not None and expected != verdict)
        print(f"{os.path.basename(path)} {w}x{h} {verdict} branches={s.branches}{mark}")
    return 1 if bad else 0


def known_answer(path):
    """The solution count listed in an answers.csv one folder up, if there is one."""
    folder = os.path.dirname(os.path.abspath(path))
    answers = os.path.join(os.path.dirname(folder), "answers.csv")
    if not os.path.isfile(answers):
        return None
    key = os.path.basename(folder) + "/" + os.path.basename(path)
    with open(answers, encoding="utf-8") as f:
        for row in csv.reader(f):
            if row and row[0] == key:
                return row[-1]
    return None


# ---------------------------------------------------------------- catalogue

def read_table(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    header = [c.strip() for c in rows[0]]
    return [dict(zip(header, r)) for r in rows[1:] if any(r)]


def cmd_catalogue(_args):
    with open(os.path.join(ASSETS, "catalogue.json"), encoding="utf-8") as f:
        cat = json.load(f)
    problems, ids, total = [], {}, 0
    pic_dir = os.path.join(ASSETS, cat["pictures"])

    def art(path, what):
        if not path or not os.path.isfile(os.path.join(ASSETS, path)):
            problems.append(f"{what}: missing image {path!r}")

    def level(lid, row, where):
        nonlocal total
        total += 1
        if lid in ids:
            problems.append(f"{lid}: duplicate id (also in {ids[lid]})")
        ids[lid] = where
        if lid != lid.lower() or " " in lid:
            problems.append(f"{lid}: id must be lower-case and hyphenated")
        for field in ("name", "factTitle", "factDesc"):
            if not row.get(field):
                problems.append(f"{lid}: missing {field}")
        png = os.path.join(pic_dir, row.get("sprName", "") + ".png")
        if not os.path.isfile(png):
            problems.append(f"{lid}: missing picture {row.get('sprName')!r}")
            return
        ok, text = describe(lid, filled_from_png(png))
        print(f"  {text}")
        if not ok:
            problems.append(text)

    packs = cat["levelPacks"] + [cat["inactivePack"]]
    for pack in packs:
        print(f"{pack['id']} ({pack['name']})")
        for key in ("spriteIcon", "spriteRotate", "titleFx"):
            art(pack.get(key), f"{pack['id']}.{key}")
        for row in read_table(os.path.join(ASSETS, pack["levelCSV"])):
            level(row["id"], row, pack["id"])
    for pack in cat["levelEvoPacks"]:
        print(f"{pack['id']} ({pack['name']})")
        for key in ("spriteIcon", "spriteRotate", "title"):
            art(pack.get(key), f"{pack['id']}.{key}")
        counts = {}
        for row in read_table(os.path.join(ASSETS, pack["levelCSV"])):
            evo = row["evoId"]
            if not evo.startswith("evo-"):
                problems.append(f"{evo}: chain id must begin with 'evo-'")
            counts[evo] = counts.get(evo, 0) + 1
            level(f"{evo}-{counts[evo]}", row, pack["id"])
    print(f"{total} levels")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


# ---------------------------------------------------------------- contact sheet

def cmd_sheet(args):
    out, names = args[0], args[1:]
    if not names:
        names = [os.path.splitext(os.path.basename(p))[0] for p in all_sources()]
    pics = [source_by_name(n) for n in names]
    scale = 8
    cell = 30 * scale + 16
    per_row = min(6, len(pics))
    nrows = (len(pics) + per_row - 1) // per_row
    W, H = per_row * cell, nrows * cell
    canvas = [[(236, 232, 224, 255)] * W for _ in range(H)]
    for idx, pic in enumerate(pics):
        ox = (idx % per_row) * cell + 8
        oy = (idx // per_row) * cell + 8
        s = (30 * scale) // max(pic.width, pic.height)
        rgba = pic.rgba_rows()
        for y in range(pic.height * s):
            row = canvas[oy + y]
            for x in range(pic.width * s):
                px = rgba[y // s][x // s]
                if px[3] == 0:
                    # checkerboard shows which cells are empty
                    px = (255, 255, 255, 255) if ((x // 4 + y // 4) % 2) else (214, 214, 214, 255)
                row[ox + x] = px
    write_png(out, canvas)
    for i, n in enumerate(names):
        print(f"{i // per_row},{i % per_row}: {n}")
    return 0


# ---------------------------------------------------------------- pack art

def build_pack_art():
    """Icons are text pictures scaled up; the turning image and header are drawn from colours."""
    spec_path = os.path.join(ART_SRC, "packs.json")
    if not os.path.isfile(spec_path):
        return
    with open(spec_path, encoding="utf-8") as f:
        packs = json.load(f)
    for pack_id, p in packs.items():
        icon = load_source(os.path.join(ART_SRC, p["icon"] + ".txt"))
        write_png(os.path.join(ART_OUT, pack_id + "_icon.png"), upscale(icon.rgba_rows(), 128))
        c1, c2 = parse_colour(p["colour"]), parse_colour(p["accent"])
        write_png(os.path.join(ART_OUT, pack_id + "_rotate.png"), sunburst(256, c1, c2, p.get("rays", 12)))
        write_png(os.path.join(ART_OUT, pack_id + "_header.png"), header(512, 128, c1, c2))
    print(f"{len(packs)} pack art sets written to {os.path.relpath(ART_OUT, ROOT)}")


def upscale(rgba, size):
    h, w = len(rgba), len(rgba[0])
    s = size // max(w, h)
    ox, oy = (size - w * s) // 2, (size - h * s) // 2
    out = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(h * s):
        for x in range(w * s):
            out[oy + y][ox + x] = rgba[y // s][x // s]
    return out


def sunburst(size, c1, c2, rays):
    # Soft rays fading towards the rim: it turns slowly behind the icon, so it must stay calm.
    out = []
    r0 = size / 2
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - r0, y + 0.5 - r0
            d = math.hypot(dx, dy) / r0
            if d >= 1:
                row.append((0, 0, 0, 0))
                continue
            ang = math.atan2(dy, dx) * rays / (2 * math.pi)
            ray = (ang - math.floor(ang)) < 0.5
            c = c1 if ray else c2
            fade = (1 - d) ** 0.8
            a = int(255 * fade * (0.85 if ray else 0.45))
            row.append((c[0], c[1], c[2], max(0, min(255, a))))
        out.append(row)
    return out


def header(w, h, c1, c2):
    # A horizontal band with scattered pixel squares, like tiles on a board.
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            t = x / (w - 1)
            c = tuple(int(c1[i] * (1 - t) + c2[i] * t) for i in range(3))
            edge = min(y, h - 1 - y) / (h / 2)
            a = int(255 * min(1.0, edge * 3))
            cx, cy = x // 16, y // 16
            if (cx * 7 + cy * 13) % 11 == 0 and (x % 16) < 12 and (y % 16) < 12:
                c = tuple(min(255, v + 50) for v in c)
            row.append(c + (a,))
        out.append(row)
    return out


def cmd_set(args):
    name, x, y, ch = args[0], int(args[1]), int(args[2]), args[3]
    path = os.path.join(SRC, name + ".txt")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("---") + 1
    row = list(lines[start + y])
    row[x] = ch
    lines[start + y] = "".join(row)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    load_source(path)  # fails loudly on an unknown colour
    return 0


# ---------------------------------------------------------------- grading with the content tool

def content_tool():
    """The built tessel-levels: $TESSEL_LEVELS, else the first of the builds the scripts make."""
    if os.environ.get("TESSEL_LEVELS"):
        return os.environ["TESSEL_LEVELS"]
    for build in ("test", "dev", "run", "sanitize"):
        path = os.path.join(ROOT, "build", build, "tessel-levels")
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    sys.exit("make_pictures.py: no tessel-levels found; build it first (scripts/test builds build/test) "
             "or set TESSEL_LEVELS")


def grade_grids(grids, tmp):
    """Grades filled/empty grids with `tessel-levels grade FILE.png...`; returns dicts per grid."""
    import subprocess
    os.makedirs(tmp, exist_ok=True)
    paths = []
    for i, g in enumerate(grids):
        path = os.path.join(tmp, f"c{i}.png")
        write_png(path, [[(0, 0, 0, 255) if v else (0, 0, 0, 0) for v in row] for row in g])
        paths.append(path)
    out = subprocess.run([content_tool(), "grade"] + paths, capture_output=True, text=True).stdout
    res = {}
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) < 9:
            continue
        opens = [tuple(map(int, c.split(","))) for c in f[-1].split()[1:]]
        res[f[0]] = {"difficulty": int(f[2].split()[1]), "probes": int(f[5].split()[1]),
                     "search": f[6].endswith("yes"), "unique": f[7] == "unique", "open": opens}
    return [res.get(p) for p in paths]


def cmd_fix(args):
    """Single-cell edits on the outline until the picture is unique and solvable without search."""
    name = args[0]
    rounds = int(args[1]) if len(args) > 1 else 6
    max_probes = int(args[2]) if len(args) > 2 else 1000
    path = os.path.join(SRC, name + ".txt")
    pic = load_source(path)
    rows = [list(r) for r in pic.rows]
    w, h = pic.width, pic.height
    tmp = os.path.join("/tmp", "tessel-fix-" + name)
    for rnd in range(rounds + 1):
        grid = [[c != "." for c in r] for r in rows]
        cur = grade_grids([grid], tmp)[0]
        if not cur:
            print(f"{name}: the content tool did not grade it")
            return 1
        if cur and cur["unique"] and not cur["search"] and cur["probes"] <= max_probes:
            print(f"{name}: ok, difficulty {cur['difficulty']}, probes {cur['probes']}")
            break
        if rnd == rounds:
            print(f"{name}: still open after {rounds} edits: {len(cur['open'])} cells")
            return 1
        opens = cur["open"]
        if not opens:  # solvable but too many probes: any outline cell may help
            opens = [(x, y) for y in range(h) for x in range(w)]
        near = set()
        for (x, y) in opens:
            for dx in range(-2, 3):
                for dy in range(-2, 3):
                    X, Y = x + dx, y + dy
                    if 0 <= X < w and 0 <= Y < h:
                        near.add((X, Y))
        cand = []
        for (x, y) in sorted(near):
            filled = rows[y][x] != "."
            nb = [rows[Y][X] for X, Y in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)) if 0 <= X < w and 0 <= Y < h]
            if filled and any(c == "." for c in nb) or not filled and any(c != "." for c in nb) or (x, y) in opens:
                cand.append((x, y))
        grids = []
        for (x, y) in cand:
            g = [list(r) for r in grid]
            g[y][x] = not g[y][x]
            grids.append(g)
        results = grade_grids(grids, tmp)
        best, best_score = None, None
        for (x, y), r in zip(cand, results):
            if not r:
                continue
            score = (len(r["open"]) if (r["search"] or not r["unique"]) else -1000 + r["probes"])
            if not cur["open"] and score >= -1000 + cur["probes"]:
                continue
            if best_score is None or score < best_score:
                best, best_score = (x, y), score
        if best is None or (cur["open"] and best_score >= len(opens)):
            print(f"{name}: no single edit helps ({len(opens)} open)")
            return 1
        x, y = best
        if rows[y][x] == ".":
            nb = [rows[Y][X] for X, Y in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1))
                  if 0 <= X < w and 0 <= Y < h and rows[Y][X] != "."]
            rows[y][x] = nb[0] if nb else next(iter(pic.palette))
            print(f"  add ({x},{y}) {rows[y][x]}")
        else:
            print(f"  remove ({x},{y}) {rows[y][x]}")
            rows[y][x] = "."
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("---") + 1
    for y in range(h):
        lines[start + y] = "".join(rows[y])
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


def cmd_grade(args):
    names = args or [os.path.splitext(os.path.basename(p))[0] for p in all_sources()]
    res = grade_grids([source_by_name(n).filled() for n in names], "/tmp/tessel-grade")
    bad = 0
    for n, r in zip(names, res):
        pic = source_by_name(n)
        ok = r and r["unique"] and not r["search"]
        bad += not ok
        if not r:
            print(f"{n:24s} {pic.width:2d}x{pic.height:<2d} not graded")
            continue
        print(f"{n:24s} {pic.width:2d}x{pic.height:<2d} d={r['difficulty']:4d} probes={r['probes']:2d} "
              f"{'ok' if ok else ('SEARCH' if r['search'] else 'AMBIGUOUS')} open={len(r['open'])}")
    return 1 if bad else 0


COMMANDS = {
    "fix": cmd_fix, "grade": cmd_grade,
    "set": cmd_set,
    "build": cmd_build, "verify": cmd_verify, "check": cmd_check, "suggest": cmd_suggest, "sheet": cmd_sheet,
    "catalogue": cmd_catalogue, "nin": cmd_nin,
}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        print(__doc__)
        sys.exit(2)
    sys.exit(COMMANDS[sys.argv[1]](sys.argv[2:]) or 0)
