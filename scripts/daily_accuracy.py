#!/usr/bin/python3
"""Measures how far the daily totals of hourly series lie from their limit.

Usage: daily_accuracy.py [--marlux build/bin/marlux] [--step 1h] [--quick]
                         [--rule daylight] [-- EXTRA OPTIONS]

For each latitude from -60 to 70 degrees (every 10) and the 15th of each
month, it runs `marlux --daily` twice over that day: at the step asked with
the rule asked (by default 1 hour and the daylight nodes), and at 10-second
steps with the trapezoid rule on the rows, the reference. It prints, per
latitude, the largest relative difference over the months for each
component, and then the largest of all. Days whose reference is below
1 Wh/m2 (no sunrise, or a component that is zero) are left out of the
relative figures. EXTRA OPTIONS go to both runs (a surface, an atmosphere).
--quick takes three latitudes and two months.
"""

import argparse
import csv
import io
import subprocess
import sys


def day_totals(marlux, latitude, longitude, zone, day, step, rule, extra):
    command = [marlux, "--lat", str(latitude), "--lon", str(longitude), "--tz", str(zone),
               "--from", day + "T00:00", "--to", next_midnight(day), "--step", step,
               "--daily", "--daily-rule", rule, "--no-progress"] + extra
    run = subprocess.run(command, check=True, capture_output=True, text=True)
    rows = list(csv.DictReader(io.StringIO(run.stdout)))
    return {name: float(value) for name, value in rows[0].items() if name.endswith("_m2")}


def next_midnight(day):
    import datetime
    d = datetime.date.fromisoformat(day) + datetime.timedelta(days=1)
    return d.isoformat() + "T00:00"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--marlux", default="build/bin/marlux")
    parser.add_argument("--step", default="1h")
    parser.add_argument("--rule", default="daylight")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()

    latitudes = [-45, 40, 65] if args.quick else list(range(-60, 71, 10))
    months = [1, 6] if args.quick else list(range(1, 13))
    # A clock an hour ahead of the sun's (as Madrid's), so that the day's
    # midnights fall off the sun's.
    longitude, zone = -3.7, 1
    worst_all = {}
    print(f"step {args.step}, rule {args.rule}, against 10 s and the rows' trapezoid rule; "
          f"largest relative difference over the months (%)")
    names = None
    for latitude in latitudes:
        worst = {}
        for month in months:
            day = f"2026-{month:02d}-15"
            test = day_totals(args.marlux, latitude, longitude, zone, day, args.step, args.rule, args.extra)
            reference = day_totals(args.marlux, latitude, longitude, zone, day, "10s", "rows", args.extra)
            names = names or list(reference)
            for name in reference:
                if reference[name] < 1.0:
                    continue
                error = abs(test[name] / reference[name] - 1.0) * 100.0
                if error > worst.get(name, (0.0, 0))[0]:
                    worst[name] = (error, month)
        if latitude == latitudes[0]:
            print("latitude," + ",".join(n.replace("_Wh_m2", "").replace("_mol_m2", "") for n in names))
        cells = []
        for name in names:
            if name in worst:
                cells.append(f"{worst[name][0]:.4f} (month {worst[name][1]})")
                worst_all[name] = max(worst_all.get(name, 0.0), worst[name][0])
            else:
                cells.append("-")
        print(f"{latitude}," + ",".join(cells))
    print("all," + ",".join(f"{worst_all.get(n, 0.0):.4f}" for n in names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
