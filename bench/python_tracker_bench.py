#!/usr/bin/python3
"""What single-axis rows cost in the Python package, as ratios of one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_tracker_bench.py

On one CPU (the last this process may use), in alternating rounds, medians:

- ``single_axis`` per element against ``kestrum.sun_position`` on the same
  sites and instants (the tracker's sun is the sun's position alone, then the
  rotation);
- a tracked spectrum (``tracking="single-axis"``, with backtracking) per
  element against a spectrum on a fixed tilted plane;
- the time ``spectrum_chunks(tracking="single-axis")`` takes to yield its
  first chunk of a large batch, against the time of one chunk computed alone.

Then, on all CPUs, the threads of the process (from /proc/self/status)
before, during and after a batch asking for 4096 threads, and the address
space it holds after its workers have ended. The machine's load is printed
first and last: on a shared machine, compare the ratios of one run.
"""

import argparse
import os
import threading
import time

import numpy as np

import kestrum
import marlux


def median_time(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def rounds(calls, repeats, inner=3):
    """Median time of each call, measured in alternating rounds."""
    times = {name: [] for name in calls}
    for _ in range(repeats):
        for name, call in calls.items():
            times[name].append(median_time(call, inner))
    return {name: float(np.median(value)) for name, value in times.items()}


def status_field(name):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return -1


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--elements", type=int, default=200_000, help="elements of the position batches")
    parser.add_argument("--spectra", type=int, default=5_000, help="elements of the spectrum batches")
    parser.add_argument("--chunked", type=int, default=17_520_000, help="elements of the chunked batch")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--threads-only", action="store_true", help="only the threads around a batch")
    args = parser.parse_args()
    cpus = sorted(os.sched_getaffinity(0))
    print(f"load: {load()} on {os.cpu_count()} CPUs")
    if args.threads_only:
        threads_after_a_batch(cpus)
        return

    rng = np.random.default_rng(1)
    minutes = np.datetime64("2026-01-01T00:00") + rng.integers(0, 525_600, args.elements).astype("timedelta64[m]")
    latitude = rng.uniform(-60, 60, args.elements).astype(np.float32)
    longitude = rng.uniform(-180, 180, args.elements).astype(np.float32)
    zone = np.round(longitude / 15).astype(np.float32)
    os.sched_setaffinity(0, cpus[-1:])
    t = rounds({"kestrum": lambda: kestrum.sun_position(latitude, longitude, zone, minutes, threads=1),
                "single_axis": lambda: marlux.single_axis(latitude, longitude, zone, minutes, gcr=0.4, threads=1)},
               args.repeats)
    n = args.elements
    print(f"single_axis   {t['single_axis'] / n * 1e9:8.1f} ns per element, kestrum {t['kestrum'] / n * 1e9:8.1f} ns:"
          f" ratio {t['single_axis'] / t['kestrum']:.2f}")

    m = args.spectra
    part = slice(0, m)
    t = rounds({"fixed": lambda: marlux.spectrum(latitude[part], longitude[part], zone[part], minutes[part],
                                                 tilt=30.0, aspect=180.0, threads=1),
                "tracked": lambda: marlux.spectrum(latitude[part], longitude[part], zone[part], minutes[part],
                                                   tracking="single-axis", gcr=0.4, threads=1)},
               args.repeats, inner=1)
    print(f"spectrum      {t['tracked'] / m * 1e6:8.2f} us tracked, {t['fixed'] / m * 1e6:8.2f} us fixed plane:"
          f" ratio {t['tracked'] / t['fixed']:.3f}")
    os.sched_setaffinity(0, cpus)

    # A year of half hours at 1,000 sites (17.5 M elements): the first chunk.
    sites = args.chunked // 17_520
    halves = np.arange("2026-01-01T00:00", "2027-01-01T00:00", 30, dtype="datetime64[m]")
    lat = np.linspace(-50, 50, sites, dtype=np.float32)[:, None]
    start = time.perf_counter()
    chunks = marlux.spectrum_chunks(lat, 10.0, 1.0, halves, tracking="single-axis", gcr=0.4)
    index, first = next(iter(chunks))
    first_time = time.perf_counter() - start
    rows = first.global_.shape[0] if first.global_.ndim > 2 else 1
    alone = median_time(lambda: marlux.spectrum(lat[index[0]] if len(index) > 1 else lat, 10.0, 1.0,
                                                halves[index[-1]], tracking="single-axis", gcr=0.4), 3)
    print(f"first chunk   {first_time * 1e3:8.1f} ms of a batch of {sites * halves.size:,} elements "
          f"({first.global_.size // 122:,} in the chunk, {rows} row(s)), one chunk alone {alone * 1e3:.1f} ms:"
          f" ratio {first_time / alone:.2f}")
    del chunks

    threads_after_a_batch(cpus)
    print(f"load: {load()}")


def threads_after_a_batch(cpus):
    """The process's threads and address space around a batch that asks for
    4096 threads, from an idle pool."""
    many = np.arange("2026-01-01T00:00", "2030-01-01T00:00", dtype="datetime64[m]")[:2_000_000]
    # The watcher below is a Python thread with a heap and a stack of its
    # own: one like it first, so that they are there before the count.
    warm = threading.Thread(target=lambda: status_field("Threads"))
    warm.start()
    warm.join()
    time.sleep(1.0)  # the workers of the batches above end
    before = status_field("Threads")
    size_before = status_field("VmSize")
    peak = [before]
    running = threading.Event()
    running.set()

    def watch():
        while running.is_set():
            peak[0] = max(peak[0], status_field("Threads") - 1)  # less this watcher
            time.sleep(0.001)

    watcher = threading.Thread(target=watch)
    watcher.start()
    kestrum.sun_position(43.6, 3.9, 1.0, many, threads=4096)
    running.clear()
    watcher.join()
    after = status_field("Threads")
    waited = 0.0
    while status_field("Threads") > before and waited < 5.0:
        time.sleep(0.05)
        waited += 0.05
    print(f"threads       {before} before, at most {peak[0]} during a batch asking for 4096 "
          f"({len(cpus)} CPUs), {after} just after, {status_field('Threads')} after {waited:.2f} s; "
          f"address space {size_before / 1024:.0f} MB before, {status_field('VmSize') / 1024:.0f} MB after")


if __name__ == "__main__":
    main()
