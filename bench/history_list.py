#!/usr/bin/env python3
"""What recording scans costs a Directory Size run over a long BaseDirsList.

    history_list.py QUILLORY [--bases N] [--runs N] [--folder DIR]

Makes N small base directories (default 10,000: a subfolder and three files each)
and a BaseDirsList of them, then runs one Directory Size report over the list with
RecordHistory=No and with RecordHistory=Yes (into a new history each time), the two
taking turns so that both see the same machine. Prints, per setting, the best wall
time and the CPU time (user + system) of that run, and the mean of both over the
runs, and the added share of recording.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def make_bases(root, count):
    bases = []
    for i in range(count):
        base = os.path.join(root, f"base{i:05d}")
        os.makedirs(os.path.join(base, "sub"), exist_ok=True)
        for name, size in (("a", 100), ("b", 2000), ("sub/c", 30000)):
            with open(os.path.join(base, name), "wb") as f:
                f.write(b"\0" * size)
        bases.append(base)
    return bases


def run(quillory, ini):
    started = time.perf_counter()
    proc = subprocess.Popen([quillory, "-run", ini], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - started
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"history_list: {ini} exited with {code}: {err.strip()}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("quillory")
    ap.add_argument("--bases", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--folder", default=None)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="quillory-history-list.", dir=args.folder)
    try:
        bases = make_bases(os.path.join(work, "tree"), args.bases)
        listing = os.path.join(work, "bases.lst")
        with open(listing, "w") as f:
            f.write("\n".join(bases) + "\n")
        history = os.path.join(work, "history.sqlite")
        inis = {}
        for record in ("No", "Yes"):
            ini = os.path.join(work, f"record-{record}.ini")
            with open(ini, "w") as f:
                f.write("[Options]\n"
                        f"ReportFile={work}/report-{record}.txt\n"
                        "ReportType=DS\n"
                        f"BaseDirsList={listing}\n"
                        f"HistoryFile={history}\n"
                        f"RecordHistory={record}\n")
            inis[record] = ini
        results = {"No": [], "Yes": []}
        for _ in range(max(1, args.runs)):
            for record in ("No", "Yes"):
                for suffix in ("", "-wal", "-shm"):
                    if os.path.exists(history + suffix):
                        os.remove(history + suffix)
                results[record].append(run(args.quillory, inis[record]))
        print(f"Directory Size over a BaseDirsList of {args.bases:,} bases, {args.runs} runs each, taking turns:")
        print()
        print("| RecordHistory | best wall | CPU (user+sys) of it | mean wall | mean CPU |")
        print("|---|---:|---:|---:|---:|")
        means = {}
        for record in ("No", "Yes"):
            best = min(results[record])
            wall = sum(r[0] for r in results[record]) / len(results[record])
            cpu = sum(r[1] for r in results[record]) / len(results[record])
            means[record] = (wall, cpu)
            print(f"| {record} | {best[0]:.2f} s | {best[1]:.2f} s | {wall:.2f} s | {cpu:.2f} s |")
        print()
        print(f"Recording adds {100 * (means['Yes'][0] / means['No'][0] - 1):.1f} % wall and "
              f"{100 * (means['Yes'][1] / means['No'][1] - 1):.1f} % CPU (means).")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
