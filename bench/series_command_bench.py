#!/usr/bin/env python3
"""Parallel efficiency of the kestrum command as a whole process.

Runs `kestrum` on a year of one-minute steps (525,600 rows) into /dev/null,
on 1 thread and on 8 threads in turn, pinned to the same 8 cores, and prints
from this one run the median times and the parallel efficiency
t1 / (8 t8) (target at least 0.85). Each process's start-up is part of what
is timed, as a user sees it.

    /usr/bin/python3 bench/series_command_bench.py [--tool build/bin/kestrum] [--runs 15]
"""
import argparse
import os
import statistics
import subprocess
import time

SERIES = ["--from", "2026-01-01T00:00", "--to", "2026-12-31T23:59", "--step", "1min", "--no-progress"]


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default="build/bin/kestrum")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--threads", type=int, default=8)
    args = parser.parse_args()
    cores = sorted(os.sched_getaffinity(0))[: args.threads]
    if len(cores) < args.threads:
        print(f"only {len(cores)} cores available; the figure needs {args.threads}")
    # Pinned by this process's own affinity, which the commands inherit, so
    # that no second program's start-up is timed with theirs.
    os.sched_setaffinity(0, cores)
    one = [args.tool] + SERIES + ["--threads", "1"]
    many = [args.tool] + SERIES + ["--threads", str(args.threads)]
    timed(one), timed(many)  # warm the page cache and the libraries
    t1, tn = [], []
    for _ in range(args.runs):
        t1.append(timed(one))
        tn.append(timed(many))
    m1, mn = statistics.median(t1), statistics.median(tn)
    print(f"load: {os.getloadavg()[0]:.2f}; cores {cores}")
    print(f"1 thread:  median {m1 * 1e3:.1f} ms (min {min(t1) * 1e3:.1f})")
    print(f"{args.threads} threads: median {mn * 1e3:.1f} ms (min {min(tn) * 1e3:.1f})")
    print(f"parallel efficiency t1 / ({args.threads} t{args.threads}): {m1 / (args.threads * mn):.3f} "
          f"(pairwise median {statistics.median(a / (args.threads * b) for a, b in zip(t1, tn)):.3f}; target 0.85)")


if __name__ == "__main__":
    main()
