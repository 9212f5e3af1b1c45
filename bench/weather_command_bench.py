#!/usr/bin/env python3
"""A year from a weather file against the same hours as a regular series.

Writes an EPW file of 8,760 hours (made up here), then times, in this one
run and pinned to one core, `marlux --weather` (one thread: the hours are
computed in file order), the same hours as a regular series on one thread
(`--from ... --step 1h --threads 1`), and `--weather` with single-axis rows
that backtrack beside a series on a fixed tilted plane (two export calls
an hour, as the rows take). Prints the median times and the ratios to the series: the
cost of reading the file and of the rows' geometry. Each process's start-up
is part of what is timed.

    /usr/bin/python3 bench/weather_command_bench.py [--tool build/bin/marlux] [--runs 11]
"""
import argparse
import datetime
import os
import statistics
import subprocess
import tempfile
import time

HEADER = ("LOCATION,Benchville,-,-,made up,000000,-33.95,18.60,2.0,42.0\n"
          "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
          "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,\nCOMMENTS 2,\nDATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n")


def write_year(path):
    lines = [HEADER]
    first = datetime.date(2026, 1, 1)
    for k in range(365):
        day = first + datetime.timedelta(days=k)
        for hour in range(1, 25):
            fields = ["2026", str(day.month), str(day.day), str(hour), "60", "A7"] + ["0"] * 29
            fields[6], fields[9], fields[28], fields[29], fields[32] = "20", "101000", "15", "0.1", "0.2"
            lines.append(",".join(fields) + "\n")
    with open(path, "w") as f:
        f.write("".join(lines))


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default="build/bin/marlux")
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    core = sorted(os.sched_getaffinity(0))[0]
    pin = ["taskset", "-c", str(core)]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "year.epw")
        write_year(path)
        commands = {
            "series": pin + [args.tool, "--from", "2026-01-01T00:30", "--to", "2026-12-31T23:30", "--step", "1h",
                             "--lat", "-33.95", "--lon", "18.6", "--tz", "2", "--pressure", "1010",
                             "--temperature", "20", "--water", "1.5", "--aod", "0.1", "--reflectance", "0.2",
                             "--threads", "1", "--no-progress"],
            "series, tilted 30": None,
            "weather": pin + [args.tool, "--weather", path],
            "weather, single-axis": pin + [args.tool, "--weather", path, "--single-axis", "--gcr", "0.4"],
        }
        commands["series, tilted 30"] = commands["series"] + ["--tilt", "30"]
        for command in commands.values():
            timed(command)  # warm the page cache and the libraries
        times = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                times[name].append(timed(command))
    base = statistics.median(times["series"])
    print(f"load: {os.getloadavg()[0]:.2f}; core {core}; 8760 hours")
    for name, values in times.items():
        median = statistics.median(values)
        print(f"{name:22s} median {median * 1e3:7.1f} ms (min {min(values) * 1e3:.1f}); "
              f"ratio to the series {median / base:.3f}")


if __name__ == "__main__":
    main()
