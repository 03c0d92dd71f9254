#!/usr/bin/env python3
"""Run a command and report the peak of its anonymous memory.

    anon_peak.py [--interval SECONDS] -- CMD [ARGS...]

Prints one line: "<wall s> <CPU s, user + sys> <peak RssAnon KiB> <peak RssFile KiB>
<ru_maxrss KiB> <exit code>". Peak RSS from wait4 also counts the pages of the shared
libraries mapped, which the kernel may take back under memory pressure in a long run;
RssAnon (sampled from /proc/PID/status, every 10 ms by default) is what the program
itself holds. A peak shorter than the interval can be missed; ru_maxrss is never below
this Python process's own high-water mark (measure.py avoids that with /usr/bin/time).
"""

import argparse
import os
import subprocess
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--interval", type=float, default=0.01)
    ap.add_argument("cmd", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    cmd = args.cmd[1:] if args.cmd[:1] == ["--"] else args.cmd
    if not cmd:
        ap.error("no command")
    started = time.perf_counter()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    anon = mapped = 0
    status_path = f"/proc/{proc.pid}/status"
    while True:
        try:
            with open(status_path, encoding="ascii") as f:
                for line in f:
                    if line.startswith("RssAnon:"):
                        anon = max(anon, int(line.split()[1]))
                    elif line.startswith("RssFile:"):
                        mapped = max(mapped, int(line.split()[1]))
        except (OSError, ValueError):
            pass
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(args.interval)
    wall = time.perf_counter() - started
    print(f"{wall:.2f} {usage.ru_utime + usage.ru_stime:.2f} {anon} {mapped} {usage.ru_maxrss} "
          f"{os.waitstatus_to_exitcode(status)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
