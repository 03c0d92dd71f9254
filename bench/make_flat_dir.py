#!/usr/bin/env python3
"""Build one folder of many empty files for the benchmark's memory row.

    make_flat_dir.py ROOT [--files N] [--force]

Names are of the main tree's kind ("data_0001234.txt"); every file is empty and
its modification time spread over three years. As with make_tree.py, a marker
beside ROOT makes a later call with the same parameters return at once.
"""

import argparse
import json
import os
import random
import shutil
import sys
import time

STEMS = ["report", "data", "img", "notes", "build", "cache", "log", "draft",
         "backup", "photo", "track", "module", "index", "asset", "temp"]
EXTS = [".txt", ".dat", ".jpg", ".png", ".log", ".o", ".c", ".h", ".pdf",
        ".mp3", ".zip", ".tmp", ".bak", ".json", ""]
VERSION = 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root")
    ap.add_argument("--files", type=int, default=1_000_000)
    ap.add_argument("--force", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    marker = root.rstrip("/") + ".params"
    wanted = {"files": args.files, "version": VERSION}
    try:
        with open(marker, encoding="utf-8") as f:
            have = json.load(f)
    except (OSError, ValueError):
        have = None
    if not args.force and have == wanted and os.path.isdir(root):
        print(f"folder {root} is current ({args.files:,} files)")
        return 0
    if os.path.exists(marker):
        os.unlink(marker)
    staging = root + ".building"
    for old in (staging, root):
        if os.path.lexists(old):
            shutil.rmtree(old)
    print(f"building {root}: {args.files:,} files ...", flush=True)
    started = time.monotonic()
    rng = random.Random(1)
    now = time.time()
    os.mkdir(staging)
    dfd = os.open(staging, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for serial in range(1, args.files + 1):
            name = f"{rng.choice(STEMS)}_{serial:07d}{rng.choice(EXTS)}"
            fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o644, dir_fd=dfd)
            t = int((now - rng.random() * 3 * 365 * 86400) * 1e9)
            os.utime(fd, ns=(t, t))
            os.close(fd)
    finally:
        os.close(dfd)
    os.rename(staging, root)
    with open(marker, "w", encoding="utf-8") as f:
        json.dump(wanted, f)
    print(f"built {args.files:,} files in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
