#!/usr/bin/env python3
"""Splits a draft file of several pictures into tools/pictures/NAME.txt sources.

    === NAME WxH          each picture starts with its name and size
    # comment             then the usual source: comments, palette, ---, grid

Short rows are padded with '.', so a drawing can leave trailing empty cells out; a row longer than
the size, or more rows than the height, is an error.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "tools", "pictures")


def flush(name, size, lines):
    w, h = map(int, size.split("x"))
    out, grid = [], False
    rows = []
    for line in lines:
        if not grid:
            out.append(line)
            if line.strip() == "---":
                grid = True
            continue
        if not line.strip():
            continue
        rows.append(line.rstrip())
    for i, r in enumerate(rows):
        if len(r) > w:
            sys.exit(f"{name}: row {i} has {len(r)} cells, more than {w}")
    if len(rows) > h:
        sys.exit(f"{name}: {len(rows)} rows, more than {h}")
    rows += [""] * (h - len(rows))
    out += [r.ljust(w, ".") for r in rows]
    with open(os.path.join(SRC, name + ".txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print(name, size)


def main(path):
    name, size, lines = None, None, []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("=== "):
                if name:
                    flush(name, size, lines)
                _, name, size = line.split()
                lines = []
            elif name:
                lines.append(line)
    if name:
        flush(name, size, lines)


if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
