"""Every form of instant the package takes, each against the same instant
given as UTC with time_zone=0, bit for bit on the zenith and the azimuth.
The UTC instants come from Python's own zoneinfo (the system's zone files),
not from the package."""

import datetime as dt
import subprocess
from zoneinfo import ZoneInfo

import numpy as np
import pandas as pd
import pytest

import kestrum
import marlux
from conftest import command, same_bits

pytestmark = pytest.mark.filterwarnings("error")

LAT, LON = 43.61, 3.88
UTC = dt.timezone.utc


def as_utc(aware):
    """An aware datetime as naive UTC datetime64[s]."""
    return np.datetime64(aware.astimezone(UTC).replace(tzinfo=None), "s")


def reference(utc):
    return kestrum.sun_position(LAT, LON, 0.0, utc)


def assert_same_instant(result, utc, what):
    expected = reference(utc)
    assert np.all(np.asarray(result.status) == 0), what
    shape = np.shape(result.zenith)
    assert same_bits(result.zenith, np.broadcast_to(expected.zenith, shape)), what
    assert same_bits(result.azimuth, np.broadcast_to(expected.azimuth, shape)), what


PARIS = ZoneInfo("Europe/Paris")
# A summer afternoon, just after midnight in summer (the previous day on
# standard time), a winter morning.
WALLS = [dt.datetime(2026, 6, 21, 13, 0), dt.datetime(2026, 6, 22, 0, 30), dt.datetime(2026, 1, 15, 9, 15, 30)]


def aware_forms(wall):
    """The wall-clock time of Paris in every form that carries its own offset or zone."""
    aware = wall.replace(tzinfo=PARIS)
    offset = aware.utcoffset()
    hours, minutes = divmod(int(offset.total_seconds()) // 60, 60)
    text = wall.isoformat() + f"+{hours:02d}:{minutes:02d}"
    utc_text = aware.astimezone(UTC).replace(tzinfo=None).isoformat() + "Z"
    stamp = pd.Timestamp(wall).tz_localize("Europe/Paris")
    return {
        "ISO text with +hh:mm": text,
        "ISO text with Z": utc_text,
        "ISO text with +hhmm": text[:-3] + text[-2:],
        "array of byte strings": np.array([text.encode()]),
        "aware datetime": aware,
        "aware Timestamp scalar": stamp,
        "list of aware Timestamps": [stamp, stamp],
        "aware DatetimeIndex": pd.DatetimeIndex([stamp]),
        "aware Series": pd.Series([stamp]),
        "array of aware datetimes": np.array([aware, aware], dtype=object),
        "Timestamp in another zone": stamp.tz_convert("Asia/Tokyo"),
    }


@pytest.mark.parametrize("wall", WALLS, ids=str)
def test_values_with_their_own_offset_are_that_instant_whatever_time_zone(wall):
    utc = as_utc(wall.replace(tzinfo=PARIS))
    for what, form in aware_forms(wall).items():
        for time_zone in (0.0, 7.0, "America/New_York"):
            result = kestrum.sun_position(LAT, LON, time_zone, form)
            assert_same_instant(result, utc, f"{what} with time_zone={time_zone}")


# Zones of the table: half-hour and 45-minute offsets, Lord Howe's half-hour
# saving, offsets beyond +-12 h, a southern summer; dates on both sides of a
# change of clocks.
ZONE_WALLS = [
    ("Europe/Madrid", [dt.datetime(2026, 3, 29, 1, 59), dt.datetime(2026, 3, 29, 3, 0), dt.datetime(2026, 7, 1, 12)]),
    ("America/New_York", [dt.datetime(2026, 11, 1, 0, 59), dt.datetime(2026, 11, 1, 2, 0), dt.datetime(2026, 7, 4, 9)]),
    ("Australia/Lord_Howe", [dt.datetime(2026, 4, 5, 1, 29), dt.datetime(2026, 4, 5, 2, 30), dt.datetime(2026, 1, 1, 12)]),
    ("Asia/Kathmandu", [dt.datetime(2026, 6, 21, 12, 0)]),
    ("Asia/Kolkata", [dt.datetime(2026, 6, 21, 12, 0)]),
    ("Pacific/Chatham", [dt.datetime(2026, 1, 15, 12, 0), dt.datetime(2026, 7, 15, 12, 0)]),
    ("Pacific/Kiritimati", [dt.datetime(2026, 1, 1, 0, 30), dt.datetime(2026, 1, 1, 12, 0)]),
    ("Pacific/Tongatapu", [dt.datetime(2026, 1, 1, 0, 30)]),
    ("Australia/Adelaide", [dt.datetime(2026, 1, 15, 0, 15), dt.datetime(2026, 7, 15, 12, 0)]),
    ("America/St_Johns", [dt.datetime(2026, 7, 15, 23, 45)]),
    ("Pacific/Marquesas", [dt.datetime(2026, 3, 1, 6, 0)]),
    ("Europe/Paris", [dt.datetime(2045, 7, 1, 12, 0), dt.datetime(2045, 12, 1, 12, 0)]),
]


@pytest.mark.parametrize("zone,walls", ZONE_WALLS, ids=[z for z, _ in ZONE_WALLS])
def test_naive_values_with_a_zone_name_are_its_wall_clock(zone, walls):
    info = ZoneInfo(zone)
    for wall in walls:
        utc = as_utc(wall.replace(tzinfo=info))
        naive = np.datetime64(wall, "s")
        assert_same_instant(kestrum.sun_position(LAT, LON, zone, naive), utc, f"{zone} {wall}")
        # Arrays of instants, and the zone name as a NumPy string.
        pair = kestrum.sun_position(LAT, LON, np.str_(zone), np.array([naive, naive]))
        assert same_bits(pair.zenith, np.repeat(reference(utc).zenith, 2)), (zone, wall)


@pytest.mark.parametrize("hours", [-12.0, -9.5, -3.5, 0.0, 1.0, 5.75, 12.0, 12.75, 13.0, 14.0])
def test_naive_values_with_hours_are_local_standard_time(hours):
    wall = np.datetime64("2026-01-01T00:30:00")
    utc = wall - np.timedelta64(int(round(hours * 3600)), "s")
    result = kestrum.sun_position(LAT, LON, hours, [wall, wall + np.timedelta64(12, "h")])
    expected = reference(np.array([utc, utc + np.timedelta64(12, "h")]))
    assert np.all(result.status == 0)
    assert same_bits(result.zenith, expected.zenith)
    assert same_bits(result.azimuth, expected.azimuth)


def test_time_zone_beyond_fourteen_hours_is_a_rejected_element():
    result = kestrum.sun_position(LAT, LON, [14.0, 14.5, -15.0, np.nan], "2026-06-21T12:00")
    assert list(result.status) == [0, 0x80, 0x80, 0x80]
    assert "-14..14 hours" in kestrum.status_message(result.status[1], time_zone=14.5)


@pytest.mark.parametrize("form", [pd.DatetimeIndex, pd.Series, lambda index: np.array(index, dtype=object)],
                         ids=["DatetimeIndex", "Series", "Timestamps"])
def test_fixed_offsets_beyond_fourteen_hours_are_refused_as_the_commands_refuse_them(form):
    hour, minute = dt.timedelta(hours=1), dt.timedelta(minutes=1)
    for offset, accepted in [(14 * hour, True), (-14 * hour, True), (15 * hour, False), (-14 * hour - 30 * minute, False),
                             (14 * hour + minute, False)]:
        hours = offset / hour
        zone = dt.timezone(offset)
        index = pd.DatetimeIndex([pd.NaT]).tz_localize(zone).append(
            pd.date_range("2026-06-21T12:00", periods=2, freq="h", tz=zone))
        if accepted:
            # The same instants as in UTC (the NaT aside).
            result = kestrum.sun_position(LAT, LON, 1.0, form(index))
            utc = index[1:].tz_convert("UTC").tz_localize(None).to_numpy()
            assert list(result.status) == [0x40000000, 0, 0], hours
            assert same_bits(result.zenith[1:], reference(utc).zenith), hours
            continue
        # An offset east or west of any zone on Earth: refused, in the words of
        # the commands (kestrum --time 2026-06-21T12:00+15:00).
        with pytest.raises(ValueError, match=r"within -14:00\.\.\+14:00"):
            kestrum.sun_position(LAT, LON, 1.0, form(index))


def test_aware_timestamp_scalar_with_scalar_arguments():
    stamp = pd.Timestamp("2026-06-21T13:00", tz="Europe/Paris")
    result = kestrum.sun_position(LAT, LON, 1.0, stamp)
    assert np.ndim(result.zenith) == 0
    assert_same_instant(result, np.datetime64("2026-06-21T11:00"), "Timestamp")


def test_period_index_is_each_periods_start():
    periods = pd.period_range("2026-06-21T10:00", periods=3, freq="h")
    result = kestrum.sun_position(LAT, LON, 1.0, periods)
    starts = np.array(["2026-06-21T09:00", "2026-06-21T10:00", "2026-06-21T11:00"], dtype="datetime64[s]")
    assert_same_instant(result, starts, "PeriodIndex")
    daily = kestrum.sun_position(LAT, LON, 0.0, pd.Series(pd.period_range("2026-06-21", periods=2, freq="D")))
    assert_same_instant(daily, np.array(["2026-06-21", "2026-06-22"], dtype="datetime64[s]"), "Series of periods")


MISSING = [np.datetime64("NaT"), None, pd.NaT, "NaT"]


@pytest.mark.parametrize("missing", MISSING, ids=repr)
def test_missing_instant_has_a_status_and_message_of_its_own(missing):
    present = "2026-06-21T12:00" if isinstance(missing, str) else np.datetime64("2026-06-21T12:00")
    result = kestrum.sun_position(LAT, LON, 1.0, np.array([present, missing], dtype=object))
    assert result.status[0] == 0
    assert result.status[1] == 0x40000000
    assert np.isnan(result.zenith[1]) and result.day_of_year[1] == -999
    message = kestrum.status_message(result.status[1])
    assert message.splitlines() == ["time is missing (NaT): there is no instant to compute for"]
    sky = marlux.spectrum(LAT, LON, 1.0, [np.datetime64("NaT")])
    assert sky.status[0] == 0x40000000 and "missing" in marlux.status_message(sky.status[0])


def test_a_zones_skipped_or_repeated_wall_clock_time_has_a_status_of_its_own():
    walls = np.array(["2026-03-29T02:30", "2026-10-25T02:30", "2026-10-25T03:30"], dtype="datetime64[s]")
    result = kestrum.sun_position(LAT, LON, "Europe/Paris", walls)
    assert list(result.status) == [0x20000000, 0x20000000, 0]
    # The words of every front end (the JavaScript package's tests expect the same line).
    message = kestrum.status_message(result.status[0], time_zone="Europe/Paris", time="2026-03-29T02:30")
    assert message.splitlines() == [
        "time=2026-03-29T02:30 is a wall-clock time that time zone Europe/Paris skips or repeats when its clocks "
        "change: give the instant with its offset (such as +02:00) or in UTC"]


@pytest.mark.parametrize("time", [
    ["2026-06-21T13:00+02:00", "2026-06-21T13:00"],
    [pd.Timestamp("2026-06-21T13:00", tz="UTC"), pd.Timestamp("2026-06-21T13:00")],
    np.array([dt.datetime(2026, 6, 21, 13, tzinfo=UTC), np.datetime64("2026-06-21T13:00")], dtype=object),
], ids=["strings", "Timestamps", "datetimes"])
def test_mixing_values_with_and_without_an_offset_is_refused(time):
    with pytest.raises(ValueError, match="^time: mixes instants"):
        kestrum.sun_position(LAT, LON, 1.0, time)


def test_unknown_zone_name_is_refused_by_name():
    with pytest.raises(ValueError) as refused:
        kestrum.sun_position(LAT, LON, "Europe/Atlantis", "2026-06-21T12:00")
    # The words of every front end (the JavaScript package's tests expect the same start).
    assert str(refused.value) == ("time_zone: 'Europe/Atlantis' is not a time-zone name of the database (such as "
                                  "Europe/Zurich or America/New_York); give hours east of Greenwich as a number")
    # A huge name is quoted by a short prefix, not echoed whole.
    with pytest.raises(ValueError) as refused:
        kestrum.sun_position(LAT, LON, "Z" * 1_000_000, "2026-06-21T12:00")
    assert "ZZZZ" in str(refused.value) and len(str(refused.value)) < 400


def test_integer_parts_with_a_zone_name_are_its_wall_clock():
    result = kestrum.sun_position(LAT, LON, "Europe/Paris", [[2026, 6, 21, 13, 0, 0], [2026, 13, 1, 0, 0, 0]])
    expected = reference(np.datetime64("2026-06-21T11:00"))
    assert same_bits(result.zenith[0], expected.zenith)
    assert result.status[1] == 0x2   # the month, as the library names it


def test_dask_takes_zone_names_and_aware_instants():
    dask_marlux = pytest.importorskip("marlux.dask")
    stamps = pd.date_range("2026-06-21T10:00", periods=4, freq="h", tz="Europe/Paris")
    aware = dask_marlux.sun_position(LAT, LON, 5.0, stamps)
    by_zone = dask_marlux.sun_position(LAT, LON, "Europe/Paris", stamps.tz_localize(None).to_numpy())
    utc = stamps.tz_convert("UTC").tz_localize(None).to_numpy()
    for result in (aware, by_zone):
        assert same_bits(np.asarray(result["zenith"].compute()), reference(utc).zenith)


def command_row(arguments):
    program = command("KESTRUM_COMMAND")
    run = subprocess.run([program, *arguments, "--lat", str(LAT), "--lon", str(LON), "--csv"], capture_output=True,
                         text=True, check=True)
    fields = run.stdout.splitlines()[1].split(",")
    return np.float32(fields[1]), np.float32(fields[2])


@pytest.mark.parametrize("arguments,time_zone,time", [
    (["--tz", "Europe/Paris", "--time", "2026-06-22T00:30"], "Europe/Paris", "2026-06-22T00:30"),
    (["--tz", "Australia/Lord_Howe", "--time", "2026-01-15T12:00"], "Australia/Lord_Howe", "2026-01-15T12:00"),
    (["--tz", "13", "--time", "2026-01-01T00:30"], 13.0, "2026-01-01T00:30"),
    (["--tz", "12.75", "--time", "2026-01-01T00:30"], 12.75, "2026-01-01T00:30"),
    (["--utc", "--time", "2026-06-21T11:00"], 5.0, "2026-06-21T11:00Z"),
    (["--tz", "1", "--time", "2050-12-31T24:00"], 1.0, "2050-12-31T24:00"),
    (["--tz", "13", "--time", "2050-12-31T24:00"], 13.0, "2050-12-31T24:00"),
    (["--tz", "Europe/Paris", "--time", "2026-06-21 24:00:00"], "Europe/Paris", "2026-06-21 24:00:00"),
], ids=["Paris", "Lord Howe", "UTC+13", "UTC+12:45", "UTC", "end of 2050", "end of 2050 at UTC+13",
        "end of a summer day in Paris"])
def test_the_command_and_the_package_give_the_same_bits(arguments, time_zone, time):
    zenith, azimuth = command_row(arguments)
    result = kestrum.sun_position(LAT, LON, time_zone, time)
    assert same_bits(result.zenith, zenith) and same_bits(result.azimuth, azimuth)


@pytest.mark.parametrize("time_zone", [1.0, 13.0, "Europe/Paris"])
def test_hour_24_is_the_end_of_the_day_written(time_zone):
    # 24:00 is the day's end, the form the libraries take as six parts: the
    # end of 2050 lies within their years and the end of 1949 does not, as
    # the first instant of 1950 does and that of 2051 does not.
    texts = ["2050-12-31T24:00", "1949-12-31T24:00", "2026-06-21T24:00:00"]
    parts = [[2050, 12, 31, 24, 0, 0], [1949, 12, 31, 24, 0, 0], [2026, 6, 21, 24, 0, 0]]
    by_text = kestrum.sun_position(LAT, LON, time_zone, texts)
    by_parts = kestrum.sun_position(LAT, LON, time_zone, np.array(parts))
    assert list(by_text.status) == list(by_parts.status)
    assert by_text.status[0] == 0 and by_text.status[1] != 0 and by_text.day_of_year[0] == 365
    assert same_bits(by_text.zenith, by_parts.zenith) and same_bits(by_text.azimuth, by_parts.azimuth)
    # One text at a time, and among objects, read the same.
    for k, text in enumerate(texts):
        assert same_bits(kestrum.sun_position(LAT, LON, time_zone, text).azimuth, by_parts.azimuth[k])
    mixed = kestrum.sun_position(LAT, LON, time_zone, np.array([texts[0], None], dtype=object))
    assert same_bits(mixed.azimuth[:1], by_parts.azimuth[:1]) and mixed.status[1] != 0
