#!/usr/bin/env python3
"""Time several commands side by side: round after round, each command once per
round in turn, so that a shared machine's load falls on all of them alike.

    side_by_side.py [--rounds N] [--reference NAME] [--prepare CMD] [--ratio A/B]... RUN...

Each RUN is NAME=CMD (CMD is run by sh -c; its output is discarded). Prints a
Markdown table: per command the median and best wall time, the median CPU time
(user + sys of the command and its children, from wait4), and both as ratios to
the reference (the first command unless named). A command that fails stops the
script with a message and exit status 1. --prepare runs CMD (sh -c, untimed) before
every timed run, e.g. to drop the page cache. Each --ratio A/B adds a line after the
table: the median wall and CPU of command A divided by those of command B, for
comparisons against a command other than the reference.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time


def run_once(cmd):
    started = time.perf_counter()
    proc = subprocess.Popen(["sh", "-c", cmd], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - started
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--reference", default=None)
    ap.add_argument("--prepare", default=None)
    ap.add_argument("--ratio", action="append", default=[])
    ap.add_argument("runs", nargs="+")
    args = ap.parse_args()
    commands = []
    ratios = []
    for ratio in args.ratio:
        a, sep, b = ratio.partition("/")
        if not sep or not a or not b:
            ap.error(f"not A/B: {ratio}")
        ratios.append((a, b))
    for run in args.runs:
        name, sep, cmd = run.partition("=")
        if not sep or not cmd:
            ap.error(f"not NAME=CMD: {run}")
        commands.append((name, cmd))
    names = {name for name, _ in commands}
    for a, b in ratios:
        for name in (a, b):
            if name not in names:
                ap.error(f"--ratio names no command: {name}")
    walls = {name: [] for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    for _ in range(max(1, args.rounds)):
        for name, cmd in commands:
            if args.prepare and subprocess.run(["sh", "-c", args.prepare]).returncode != 0:
                print(f"side_by_side: --prepare failed: {args.prepare}", file=sys.stderr)
                return 1
            wall, cpu, code = run_once(cmd)
            if code != 0:
                print(f"side_by_side: {name} exited with {code}", file=sys.stderr)
                return 1
            walls[name].append(wall)
            cpus[name].append(cpu)
    reference = args.reference or commands[0][0]
    ref_wall = statistics.median(walls[reference])
    ref_cpu = statistics.median(cpus[reference])
    print(f"| command | wall median s | wall best s | CPU median s | wall x {reference} | CPU x {reference} |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, _ in commands:
        wall, cpu = statistics.median(walls[name]), statistics.median(cpus[name])
        print(f"| {name} | {wall:.3f} | {min(walls[name]):.3f} | {cpu:.3f} | "
              f"{wall / ref_wall:.2f} | {cpu / ref_cpu:.2f} |")
    if ratios:
        print()
    for a, b in ratios:
        wall = statistics.median(walls[a]) / statistics.median(walls[b])
        cpu = statistics.median(cpus[a]) / statistics.median(cpus[b])
        print(f"- {a} / {b}: wall {wall:.2f}, CPU {cpu:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
