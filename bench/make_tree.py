#!/usr/bin/env python3
"""Build a seeded synthetic directory tree for the benchmark.

    make_tree.py ROOT [--entries N] [--seed S] [--large | --huge] [--force]

The default tree has about 330,000 entries: 300,000 files in 30,000
directories, nested up to 12 levels, with two flat folders of 50,000 files
each. Sizes follow a skewed (log-normal) distribution with a few files over
4 GiB; every file is sparse (ftruncate only), so the tree costs inodes, not
data blocks. It also holds hidden names, non-ASCII UTF-8 names, symlinks to
files and directories (one of them a loop), hard links, and modification
times spread over the three years before the build.

--large builds 1,600,000 entries of the same shape; --huge builds 10,000,000
entries in about 35,000 directories (some 285 files per directory, as on a
file server), still with the two flat folders.

The parameters are written to ROOT + ".params" once the tree is complete; a
later call with the same parameters (and the same version of this script)
returns at once, so the expensive build happens only when they change.
"""

import argparse
import hashlib
import json
import math
import os
import random
import shutil
import sys
import time

DEFAULT_ENTRIES = 330_000
LARGE_ENTRIES = 1_600_000
HUGE_ENTRIES = 10_000_000
HUGE_DIR_SHARE = 35_000 / HUGE_ENTRIES
MAX_DEPTH = 12
YEARS = 3

# Fractions of the entry budget. With the defaults: 30,000 directories,
# 100,000 files in the two flat folders, the rest scattered.
DIR_SHARE = 1 / 11
FLAT_SHARE = 1 / 6          # of the files, per flat folder
HIDDEN_SHARE = 0.03
UNICODE_SHARE = 0.05
EMPTY_FILE_SHARE = 0.04
HUGE_FILES = 6              # over 4 GiB each
FILE_SYMLINKS = 20
DIR_SYMLINKS = 10
HARD_LINKS = 20

UNICODE_PARTS = ["été", "Müller", "naïve", "日本語", "Ωmega", "straße",
                 "данные", "χρόνος", "café", "📁", "ñandú", "ØRSTED"]
STEMS = ["report", "data", "img", "notes", "build", "cache", "log", "draft",
         "backup", "photo", "track", "module", "index", "asset", "temp"]
EXTS = [".txt", ".dat", ".jpg", ".png", ".log", ".o", ".c", ".h", ".pdf",
        ".mp3", ".zip", ".tmp", ".bak", ".json", ""]


def script_digest():
    with open(__file__, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def params_for(args):
    return {"entries": args.entries, "seed": args.seed,
            "dir_share": args.dir_share, "generator": script_digest()}


def marker_path(root):
    return root.rstrip("/") + ".params"


def read_marker(root):
    try:
        with open(marker_path(root), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


class Namer:
    """Unique, varied entry names; uniqueness within a folder comes from a
    running number, the rest is decoration."""

    def __init__(self, rng):
        self.rng = rng
        self.serial = 0

    def name(self, is_dir):
        rng = self.rng
        self.serial += 1
        stem = rng.choice(STEMS)
        if rng.random() < UNICODE_SHARE:
            stem = rng.choice(UNICODE_PARTS) + "_" + stem
        name = f"{stem}_{self.serial:07d}"
        if not is_dir:
            name += rng.choice(EXTS)
        if rng.random() < HIDDEN_SHARE:
            name = "." + name
        return name


def file_size(rng):
    if rng.random() < EMPTY_FILE_SHARE:
        return 0
    # Median 4 KiB with a long tail; about 1% land above 1 MB.
    size = int(rng.lognormvariate(math.log(4096), 2.5))
    return min(size, 2 << 30)


def build(root, entries, seed, dir_share):
    rng = random.Random(seed)
    namer = Namer(rng)
    now = time.time()
    span = YEARS * 365 * 86400

    def mtime_ns():
        return int((now - rng.random() * span) * 1e9)

    links = FILE_SYMLINKS + DIR_SYMLINKS + 1 + HARD_LINKS
    n_dirs = max(3, int(entries * dir_share))
    n_files = max(0, entries - n_dirs - links)
    n_flat = int(n_files * FLAT_SHARE)
    n_scattered = n_files - 2 * n_flat

    os.mkdir(root)
    # Directories: paths relative to root, depth, and a skewed weight that
    # decides how many scattered files each one gets.
    dirs = [""]
    depth = [0]
    flat = []
    for i in range(n_dirs):
        if i < 2:
            parent = 0
        else:
            # The older of two picks: early folders gather more children,
            # which keeps the tree bushy near the top as real ones are.
            # Folders 1 and 2 are the flat ones and hold files only.
            parent = min(rng.randrange(len(dirs)), rng.randrange(len(dirs)))
            while depth[parent] >= MAX_DEPTH or parent in (1, 2):
                parent = rng.randrange(len(dirs))
        name = namer.name(True)
        if i < 2:
            name = f"flat_{i + 1}"
        path = os.path.join(dirs[parent], name)
        os.mkdir(os.path.join(root, path))
        dirs.append(path)
        depth.append(depth[parent] + 1)
        if i < 2:
            flat.append(len(dirs) - 1)
    # Make sure one branch reaches the full depth.
    deepest = max(range(len(dirs)), key=depth.__getitem__)
    while depth[deepest] < MAX_DEPTH:
        path = os.path.join(dirs[deepest], namer.name(True))
        os.mkdir(os.path.join(root, path))
        dirs.append(path)
        depth.append(depth[deepest] + 1)
        deepest = len(dirs) - 1
        n_scattered -= 1
        n_dirs += 1

    weights = [rng.paretovariate(1.1) for _ in dirs]
    for i in flat:
        weights[i] = 0.0
    placement = {i: n_flat for i in flat}
    placement_flat = set(flat)
    for d in rng.choices(range(len(dirs)), weights=weights, k=max(0, n_scattered)):
        placement[d] = placement.get(d, 0) + 1

    # Which of the scattered files are the huge ones, chosen up front so the
    # entry count does not depend on luck.
    huge = set(rng.sample(range(max(0, n_scattered)), min(HUGE_FILES, max(0, n_scattered))))
    files = []
    created = 0
    serial = 0
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC
    for d in sorted(placement):
        dfd = os.open(os.path.join(root, dirs[d]), os.O_RDONLY | os.O_DIRECTORY)
        try:
            for _ in range(placement[d]):
                name = namer.name(False)
                size = file_size(rng)
                if d not in placement_flat:
                    if serial in huge:
                        size = (4 << 30) + rng.randrange(8 << 30)
                    serial += 1
                fd = os.open(name, flags, 0o644, dir_fd=dfd)
                try:
                    if size:
                        os.ftruncate(fd, size)
                    t = mtime_ns()
                    os.utime(fd, ns=(t, t))
                finally:
                    os.close(fd)
                created += 1
                if not files or rng.random() < 0.01:
                    files.append(os.path.join(dirs[d], name))
        finally:
            os.close(dfd)

    def link_dir():
        return dirs[rng.randrange(1, len(dirs))]

    for i in range(FILE_SYMLINKS):
        target = os.path.join(root, rng.choice(files))
        src = os.path.join(root, link_dir(), f"link_to_file_{i}")
        os.symlink(os.path.relpath(target, os.path.dirname(src)), src)
    for i in range(DIR_SYMLINKS):
        target = os.path.join(root, link_dir())
        src = os.path.join(root, link_dir(), f"link_to_dir_{i}")
        os.symlink(os.path.relpath(target, os.path.dirname(src)), src)
    # A loop: a symlink inside a deep folder pointing back at the root.
    loop_dir = dirs[deepest]
    os.symlink(os.path.relpath(root, os.path.join(root, loop_dir)),
               os.path.join(root, loop_dir, "loop_to_root"))
    for i in range(HARD_LINKS):
        target = os.path.join(root, rng.choice(files))
        os.link(target, os.path.join(root, link_dir(), f"hardlink_{i}.dat"))

    # Directory times last: creating entries touched them.
    for path in reversed(dirs):
        t = mtime_ns()
        os.utime(os.path.join(root, path), ns=(t, t))
    return n_dirs + created + links


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root")
    ap.add_argument("--entries", type=int, default=DEFAULT_ENTRIES)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--large", action="store_true",
                    help=f"shorthand for --entries {LARGE_ENTRIES}")
    ap.add_argument("--huge", action="store_true",
                    help=f"{HUGE_ENTRIES:,} entries in about 35,000 directories")
    ap.add_argument("--force", action="store_true", help="rebuild even if current")
    args = ap.parse_args()
    if args.large and args.huge:
        ap.error("--large and --huge exclude each other")
    args.dir_share = DIR_SHARE
    if args.large:
        args.entries = LARGE_ENTRIES
    if args.huge:
        args.entries = HUGE_ENTRIES
        args.dir_share = HUGE_DIR_SHARE
    if args.entries < 100:
        ap.error("--entries must be at least 100")

    root = os.path.abspath(args.root)
    wanted = params_for(args)
    have = read_marker(root)
    if (not args.force and have and os.path.isdir(root)
            and all(have.get(k) == v for k, v in wanted.items())):
        print(f"tree {root} is current ({have['built_entries']:,} entries)")
        return 0

    # Build beside the target and swap it in, so an interrupted build never
    # leaves a partial tree behind a valid marker.
    try:
        os.unlink(marker_path(root))
    except FileNotFoundError:
        pass
    staging = f"{root}.building"
    for old in (staging, root):
        if os.path.lexists(old):
            shutil.rmtree(old)
    started = time.monotonic()
    print(f"building {root}: {args.entries:,} entries, seed {args.seed} ...",
          flush=True)
    built = build(staging, args.entries, args.seed, args.dir_share)
    os.rename(staging, root)
    # The loop symlink is relative, so it still points at the renamed root.
    wanted["built_entries"] = built
    wanted["built_at"] = time.strftime("%Y-%m-%d %H:%M:%S")
    with open(marker_path(root) + ".tmp", "w", encoding="utf-8") as f:
        json.dump(wanted, f, indent=1)
    os.rename(marker_path(root) + ".tmp", marker_path(root))
    print(f"built {built:,} entries in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
