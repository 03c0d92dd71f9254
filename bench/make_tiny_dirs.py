#!/usr/bin/env python3
"""Build a tree of many tiny directories for the benchmark's threads table.

    make_tiny_dirs.py ROOT [--dirs N] [--force]

N directories of 0 or 1 entry (an empty file in every other one), a thousand to
a parent folder: the shape on which handing directories between threads costs
the most against the work each one holds. As with make_tree.py, a marker beside
ROOT makes a later call with the same parameters return at once.
"""

import argparse
import json
import os
import shutil
import sys

VERSION = 1
PER_PARENT = 1000


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root")
    ap.add_argument("--dirs", type=int, default=2_000_000)
    ap.add_argument("--force", action="store_true")
    args = ap.parse_args()
    params = {"version": VERSION, "dirs": args.dirs}
    marker = args.root + ".params"
    try:
        with open(marker, encoding="utf-8") as f:
            if json.load(f) == params and not args.force and os.path.isdir(args.root):
                return 0
    except (OSError, ValueError):
        pass
    building = args.root + ".building"
    shutil.rmtree(building, ignore_errors=True)
    os.mkdir(building)
    for i in range(args.dirs):
        parent = os.path.join(building, f"p{i // PER_PARENT:05d}")
        if i % PER_PARENT == 0:
            os.mkdir(parent)
        d = os.path.join(parent, f"d{i % PER_PARENT:03d}")
        os.mkdir(d)
        if i % 2:
            os.close(os.open(os.path.join(d, "f"), os.O_WRONLY | os.O_CREAT, 0o644))
    shutil.rmtree(args.root, ignore_errors=True)
    os.rename(building, args.root)
    with open(marker, "w", encoding="utf-8") as f:
        json.dump(params, f)
    print(f"{args.root}: {args.dirs:,} tiny directories", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
