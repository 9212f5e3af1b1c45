#!/usr/bin/python3
"""Per-element cost of the Python package's batches against the same elements
computed by the exports in a plain C++ loop (python_reference_loop), on one
thread and on all threads.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_batch_bench.py build/bin/python_reference_loop

For each size it prints the median time per element of the C++ loop and of
the package call, and the package's overhead as a share of the C++ loop's
time, in two pairs: new result arrays on every run (the C++ loop allocates
its own; both pay for the first touch of that memory) with the instants as
datetime64 and as integer parts, and results written into the same arrays
every run (the package's out=). The inputs are made beforehand; the package's
time includes checking and broadcasting them. The one-thread
rows run both on one CPU (the last this process may use), so that they are
measured on the same core. The machine's load is printed first: on a shared
machine, compare the ratios of one run. Single-thread spectra of 10^6 elements
(half a minute a run) are left out unless --long is given.

The last row is a year's series: the 525,600 minutes of 2026 at one site as
datetime64, on one thread (a row "minutes").
"""

import argparse
import os
import subprocess
import time

import numpy as np

import kestrum
import marlux


def elements(n):
    """The elements the reference loop builds, as the package's inputs."""
    i = np.arange(n, dtype=np.int64)
    latitude = (-60 + i % 121).astype(np.float32)
    longitude = (-180 + (7 * i) % 360).astype(np.float32)
    hours = np.datetime64("2026-01-01T00", "s") + ((37 * i) % 8760 * 3600).astype("timedelta64[s]")
    parts = np.stack([hours.astype("datetime64[Y]").astype(int) + 1970,
                      hours.astype("datetime64[M]").astype(int) % 12 + 1,
                      (hours.astype("datetime64[D]") - hours.astype("datetime64[M]")).astype(int) + 1,
                      (hours - hours.astype("datetime64[D]")).astype(int) // 3600,
                      np.zeros(n, int), np.zeros(n, int)], axis=-1).astype(np.int32)
    return latitude, longitude, hours, parts


def median_time(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def reference(program, which, n, threads, repeats, mode="fresh"):
    out = subprocess.run([program, which, str(n), str(threads), str(repeats), mode], capture_output=True,
                         text=True, check=True).stdout.split()
    return float(out[0]), int(out[1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("reference_program")
    parser.add_argument("--sizes", type=int, nargs="*", default=[10**4, 10**5, 10**6])
    parser.add_argument("--spectrum-sizes", type=int, nargs="*", default=[10**4, 10**5, 10**6])
    parser.add_argument("--threads", type=int, nargs="+", default=[1, len(os.sched_getaffinity(0))])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--long", action="store_true")
    parser.add_argument("--minutes-only", action="store_true", help="only the year of minutes")
    args = parser.parse_args()
    cpus = sorted(os.sched_getaffinity(0))
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f} on "
          f"{os.cpu_count()} CPUs")
    print(f"{'':>26} {'--------------- new result arrays ---------------':>58} "
          f"{'------- results reused -------':>34}")
    print(f"{'batch':>8} {'elements':>9} {'threads':>7} {'C++ loop':>12} {'datetime64':>12} {'overhead':>9} "
          f"{'int parts':>12} {'overhead':>9} {'C++ loop':>12} {'out=':>12} {'overhead':>9}")
    runs = () if args.minutes_only else (("kestrum", args.sizes, "ns"), ("marlux", args.spectrum_sizes, "us"))
    for which, sizes, unit in runs:
        scale = 1e9 if unit == "ns" else 1e6
        for n in sizes:
            latitude, longitude, hours, parts = elements(n)
            for threads in args.threads:
                if which == "marlux" and threads == 1 and n >= 10**6 and not args.long:
                    continue
                os.sched_setaffinity(0, cpus[-1:] if threads == 1 else cpus)
                if which == "kestrum":
                    def run(time_input, out=None):
                        return kestrum.sun_position(latitude, longitude, 0.0, time_input, threads=threads, out=out)
                else:
                    def run(time_input, out=None):
                        return marlux.spectrum(latitude, longitude, 0.0, time_input, tilt=30.0, aspect=180.0,
                                               threads=threads, out=out)
                kept = run(hours)
                assert np.count_nonzero(kept.status) == 0
                # Rounds of all five, one after the other, so that a change of
                # the machine's load falls on all alike; medians of each.
                rounds = args.repeats if which == "kestrum" or threads > 1 or n <= 10**4 else 3
                times = {key: [] for key in ("c", "instants", "parts", "c_reuse", "out")}
                for _ in range(rounds):
                    c_time, c_rejected = reference(args.reference_program, which, n, threads, 3)
                    assert c_rejected == 0
                    times["c"].append(c_time)
                    times["instants"].append(median_time(lambda: run(hours), 3))
                    times["parts"].append(median_time(lambda: run(parts), 3))
                    times["c_reuse"].append(reference(args.reference_program, which, n, threads, 3, "reuse")[0])
                    times["out"].append(median_time(lambda: run(hours, kept), 3))
                t = {key: float(np.median(value)) for key, value in times.items()}
                per = {key: value / n * scale for key, value in t.items()}
                print(f"{which:>8} {n:>9} {threads:>7} {per['c']:>9.1f} {unit} {per['instants']:>9.1f} {unit} "
                      f"{(t['instants'] / t['c'] - 1) * 100:>8.1f}% {per['parts']:>9.1f} {unit} "
                      f"{(t['parts'] / t['c'] - 1) * 100:>8.1f}% {per['c_reuse']:>9.1f} {unit} "
                      f"{per['out']:>9.1f} {unit} {(t['out'] / t['c_reuse'] - 1) * 100:>8.1f}%", flush=True)
    year_of_minutes(args.reference_program, args.repeats, cpus)
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")


def year_of_minutes(program, repeats, cpus):
    """The minutes of a year at one site on one thread, the package against
    the plain loop, in alternating rounds on one CPU."""
    minutes = np.arange("2026-01-01T00:00", "2027-01-01T00:00", dtype="datetime64[m]")
    n = minutes.size
    parts = np.stack([np.full(n, 2026), minutes.astype("datetime64[M]").astype(int) % 12 + 1,
                      (minutes.astype("datetime64[D]") - minutes.astype("datetime64[M]")).astype(int) + 1,
                      (minutes - minutes.astype("datetime64[D]")).astype(int) // 60,
                      (minutes - minutes.astype("datetime64[D]")).astype(int) % 60, np.zeros(n, int)],
                     axis=-1).astype(np.int32)
    os.sched_setaffinity(0, cpus[-1:])

    def run(time_input):
        return kestrum.sun_position(43.61, 3.88, 1.0, time_input, threads=1)

    assert np.count_nonzero(run(minutes).status) == 0
    times = {key: [] for key in ("c", "instants", "parts")}
    for _ in range(repeats):
        times["c"].append(reference(program, "kestrum-minutes", n, 1, 3)[0])
        times["instants"].append(median_time(lambda: run(minutes), 3))
        times["parts"].append(median_time(lambda: run(parts), 3))
    t = {key: float(np.median(value)) for key, value in times.items()}
    print(f"{'minutes':>8} {n:>9} {1:>7} {t['c'] / n * 1e9:>9.1f} ns {t['instants'] / n * 1e9:>9.1f} ns "
          f"{(t['instants'] / t['c'] - 1) * 100:>8.1f}% {t['parts'] / n * 1e9:>9.1f} ns "
          f"{(t['parts'] / t['c'] - 1) * 100:>8.1f}%", flush=True)
    os.sched_setaffinity(0, cpus)


if __name__ == "__main__":
    main()
