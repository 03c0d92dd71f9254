#!/usr/bin/env python3
"""Time a command: best wall time of several runs and its peak RSS.

    measure.py [--runs N] [--stdout FILE] [--allow-fail] [--prepare CMD] -- CMD [ARGS...]

Prints one line, "<best seconds> <peak RSS KiB> <exit code>". The command
runs under /usr/bin/time when it exists: a child forked straight from this
Python process would inherit its ~14 MiB high-water mark. The RSS comes from
wait4 either way, so for a shell pipeline it is the largest single process
of the pipeline, not their sum. --prepare runs a shell command before every
run, untimed (the cold-cache runs drop the page cache with it). A command that exits non-zero stops the series and
makes this script fail, unless --allow-fail is given.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def run_once(cmd, stdout_path):
    use_time = os.access(TIME, os.X_OK)
    with tempfile.NamedTemporaryFile("r", prefix="measure.") as rss_file, \
            open(stdout_path, "wb") as out:
        full = [TIME, "-f", "%M", "-o", rss_file.name] + cmd if use_time else cmd
        started = time.perf_counter()
        proc = subprocess.Popen(full, stdin=subprocess.DEVNULL, stdout=out)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - started
        code = os.waitstatus_to_exitcode(status)
        rss = usage.ru_maxrss
        if use_time:
            # time reports the command's own exit status as its own; its
            # output file then begins with a "Command exited" line.
            lines = rss_file.read().split()
            rss = int(lines[-1]) if lines and lines[-1].isdigit() else rss
    return wall, rss, code


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--stdout", default=os.devnull)
    ap.add_argument("--allow-fail", action="store_true")
    ap.add_argument("--prepare", default=None)
    ap.add_argument("cmd", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    cmd = args.cmd[1:] if args.cmd[:1] == ["--"] else args.cmd
    if not cmd:
        ap.error("no command")
    best, peak, code = None, 0, 0
    for _ in range(max(1, args.runs)):
        if args.prepare:
            subprocess.run(["sh", "-c", args.prepare], check=True)
        wall, rss, code = run_once(cmd, args.stdout)
        if code != 0:
            print(f"measure: {cmd[0]} exited with {code}", file=sys.stderr)
            if not args.allow_fail:
                return 1
            break
        best = wall if best is None else min(best, wall)
        peak = max(peak, rss)
    print(f"{best if best is not None else float('nan'):.3f} {peak} {code}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
