#!/usr/bin/python3
"""Writes the expected offsets of a table of zones, from Python's zoneinfo
(the system's zone files), for zone_offsets_test to read.

Lines:
  O zone utc offset standard      the offsets in effect at UTC second `utc`
  W zone wall kind utc            a wall-clock time (seconds on the wall clock
                                  since 1970) and its UTC second; kind is
                                  unique, skipped or repeated (utc 0 then)
  D zone year month day start length
                                  a calendar day of the zone: the UTC second it
                                  starts and its length in seconds
Offsets in seconds east of Greenwich; the standard offset is the offset less
zoneinfo's daylight saving time.
"""

import datetime as dt
import sys
from zoneinfo import ZoneInfo

ZONES = [
    "Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "Asia/Kathmandu",
    "Pacific/Chatham", "Australia/Adelaide", "America/Sao_Paulo", "Pacific/Kiritimati", "Pacific/Apia",
    "Pacific/Tongatapu", "America/St_Johns", "Asia/Tehran", "Europe/Moscow", "Australia/Eucla",
    "Pacific/Marquesas", "America/Santiago", "Europe/London", "Africa/Johannesburg", "Pacific/Auckland",
    "America/Havana", "Asia/Tokyo", "Etc/GMT-14", "Etc/GMT+12", "Europe/Dublin", "America/Nuuk",
]
UTC = dt.timezone.utc
EPOCH = dt.datetime(1970, 1, 1, tzinfo=UTC)
FIRST, LAST = 1950, 2050


def offsets(zone, seconds):
    t = (EPOCH + dt.timedelta(seconds=seconds)).astimezone(zone)
    offset = t.utcoffset()
    return int(offset.total_seconds()), int((offset - t.dst()).total_seconds())


def transitions(zone):
    """The UTC seconds at which the offset in effect or the standard offset changes."""
    found = []
    start = int((dt.datetime(FIRST, 1, 1, tzinfo=UTC) - EPOCH).total_seconds())
    end = int((dt.datetime(LAST, 12, 31, tzinfo=UTC) - EPOCH).total_seconds())
    step = 86400 * 3
    before = offsets(zone, start)
    t = start
    while t < end:
        after = offsets(zone, t + step)
        if after != before:
            low, high = t, t + step  # offsets(low) == before, offsets(high) != before
            while high - low > 1:
                mid = (low + high) // 2
                if offsets(zone, mid) == before:
                    low = mid
                else:
                    high = mid
            found.append(high)
        before = after
        t += step
    return found


def wall_kind(zone, wall):
    """unique/skipped/repeated and the UTC second of a naive wall-clock time."""
    naive = dt.datetime(1970, 1, 1) + dt.timedelta(seconds=wall)
    early = naive.replace(tzinfo=zone, fold=0)
    late = naive.replace(tzinfo=zone, fold=1)
    back = early.astimezone(UTC).astimezone(zone).replace(tzinfo=None)
    if back != naive:
        return "skipped", 0
    if early.utcoffset() != late.utcoffset():
        return "repeated", 0
    return "unique", int((early.astimezone(UTC) - EPOCH).total_seconds())


def day_span(zone, day):
    def start(d):
        wall = dt.datetime(d.year, d.month, d.day)
        kind, utc = wall_kind(zone, int((wall - dt.datetime(1970, 1, 1)).total_seconds()))
        if kind == "skipped":  # the day starts when the clocks have jumped
            t = wall
            while wall_kind(zone, int((t - dt.datetime(1970, 1, 1)).total_seconds()))[0] == "skipped":
                t += dt.timedelta(minutes=1)
            return wall_kind(zone, int((t - dt.datetime(1970, 1, 1)).total_seconds()))[1]
        return utc if kind == "unique" else int((wall.replace(tzinfo=zone, fold=0) - EPOCH).total_seconds())
    return start(day), start(day + dt.timedelta(days=1)) - start(day)


def main(path):
    lines = []
    for name in ZONES:
        zone = ZoneInfo(name)
        samples = []
        for year in range(FIRST, LAST + 1, 5):
            for month in (1, 7):
                samples.append(int((dt.datetime(year, month, 15, 12, tzinfo=UTC) - EPOCH).total_seconds()))
        changes = transitions(zone)
        for t in changes:
            samples += [t - 1, t]
        for t in sorted(set(samples)):
            offset, standard = offsets(zone, t)
            lines.append(f"O {name} {t} {offset} {standard}")
        for t in changes:
            before, _ = offsets(zone, t - 1)
            after, _ = offsets(zone, t)
            low, high = t + min(before, after), t + max(before, after)
            for wall in sorted({low - 1, low, high - 1, high}):
                kind, utc = wall_kind(zone, wall)
                lines.append(f"W {name} {wall} {kind} {utc}")
            if after != before:
                local = (EPOCH + dt.timedelta(seconds=t)).astimezone(zone).replace(tzinfo=None)
                for day in (local.date() - dt.timedelta(days=1), local.date()):
                    begin, length = day_span(zone, day)
                    lines.append(f"D {name} {day.year} {day.month} {day.day} {begin} {length}")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
