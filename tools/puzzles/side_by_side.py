#!/usr/bin/env python3
"""Runs solvers side by side on folders of .non clue files, one process per puzzle, pinned to one
core, with a wall-clock limit, and prints per solver and folder: decided, time-outs, errors, total,
median and the ten slowest, and the puzzles one decides that another leaves undecided.

  side_by_side.py --solver tessel='build/dev/tessel-levels solve --clues {file}' \\
                  --solver peer='/path/to/peer -u -b {file}' --core 3 --limit 60 DIR...

A solver's outcome is the first of the words unique, multiple, contradiction found in its output.
(The sets come from `bench_solver_sets --write DIR`.)"""
import argparse, os, re, shlex, statistics, subprocess, sys, time

WORDS = re.compile(r"\b(unique|multiple|contradiction)\b")


def run(cmd, limit, core):
    start = time.perf_counter()
    try:
        p = subprocess.run(["taskset", "-c", str(core)] + cmd, capture_output=True, text=True, timeout=limit)
        elapsed = time.perf_counter() - start
        m = WORDS.search(p.stdout)
        return (m.group(1) if m else "error"), elapsed
    except subprocess.TimeoutExpired:
        return "timeout", limit


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--solver", action="append", required=True, help="NAME=COMMAND with {file}")
    ap.add_argument("--core", type=int, default=0)
    ap.add_argument("--limit", type=float, default=60)
    ap.add_argument("dirs", nargs="+")
    a = ap.parse_args()
    solvers = [s.split("=", 1) for s in a.solver]
    for d in a.dirs:
        files = sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".non"))
        results = {name: {} for name, _ in solvers}
        for f in files:  # alternate solvers puzzle by puzzle, so load on the machine hits both alike
            for name, template in solvers:
                results[name][f] = run(shlex.split(template.replace("{file}", f)), a.limit, a.core)
        print(f"== {d}: {len(files)} puzzles")
        for name, _ in solvers:
            r = results[name]
            times = [t for _, t in r.values()]
            decided = sum(1 for w, _ in r.values() if w in ("unique", "multiple", "contradiction"))
            timeouts = sum(1 for w, _ in r.values() if w == "timeout")
            errors = len(r) - decided - timeouts
            print(f"{name}: {decided} decided, {timeouts} time-outs, {errors} errors, total {sum(times):.2f} s, "
                  f"median {statistics.median(times) * 1e3:.1f} ms, max {max(times):.3f} s")
            for f, (w, t) in sorted(r.items(), key=lambda kv: -kv[1][1])[:10]:
                print(f"    {os.path.basename(f):44s} {t * 1e3:9.1f} ms  {w}")
        for name, _ in solvers:
            for other, _ in solvers:
                if other == name:
                    continue
                missed = [f for f in files if results[other][f][0] in ("unique", "multiple", "contradiction")
                          and results[name][f][0] not in ("unique", "multiple", "contradiction")]
                disagree = [f for f in files if results[other][f][0] != results[name][f][0]
                            and "timeout" not in (results[other][f][0], results[name][f][0])]
                if missed:
                    print(f"  {name} leaves undecided what {other} decides: {', '.join(map(os.path.basename, missed))}")
                if disagree and name < other:
                    print(f"  {name} and {other} disagree on: {', '.join(map(os.path.basename, disagree))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
