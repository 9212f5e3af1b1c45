"""kestrum.sun_position against direct calls of the kestrum export."""

import subprocess
import sys

import numpy as np
import pytest

import kestrum
from conftest import command, reasons, same_bits

FIELDS = ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected", "day_of_year")

# (what, latitude, longitude, time zone, time as text, the six parts written
# out by hand, pressure, temperature)
CASES = [
    ("midsummer afternoon", 43.61, 3.88, 1.0, "2026-06-21T13:00:00", (2026, 6, 21, 13, 0, 0), 1012.0, 25.0),
    ("night, sun far below", 43.61, 3.88, 1.0, "2026-06-21T01:00:00", (2026, 6, 21, 1, 0, 0), 1012.0, 25.0),
    ("just below the horizon", 43.61, 3.88, 1.0, "2026-03-20T06:30:00", (2026, 3, 20, 6, 30, 0), 1012.0, 25.0),
    ("southern winter, west", -33.92, -70.65, -4.0, "2026-06-21T12:00:00", (2026, 6, 21, 12, 0, 0), 950.0, 5.0),
    ("polar night", 78.22, 15.65, 1.0, "2026-12-21T12:00:00", (2026, 12, 21, 12, 0, 0), 1000.0, -20.0),
    ("north pole", 90.0, 0.0, 0.0, "2026-06-21T12:00:00", (2026, 6, 21, 12, 0, 0), 1013.0, 0.0),
    ("half-hour zone", 28.61, 77.21, 5.5, "2026-04-15T09:45:30", (2026, 4, 15, 9, 45, 30), 980.0, 35.0),
    ("before 1970", 51.48, 0.0, 0.0, "1955-03-01T06:30:15", (1955, 3, 1, 6, 30, 15), 1020.0, 3.0),
    ("first year", -12.0, 130.0, 9.5, "1950-01-01T00:00:00", (1950, 1, 1, 0, 0, 0), 1005.0, 28.0),
    ("last year, leap day", 40.0, -105.0, -7.0, "2048-02-29T17:59:59", (2048, 2, 29, 17, 59, 59), 840.0, -3.0),
    ("pressure at its limit", 10.0, 10.0, 1.0, "2026-09-23T11:00:00", (2026, 9, 23, 11, 0, 0), 2000.0, 100.0),
]

# Elements the library rejects, each with the status it gives.
BAD_CASES = [
    ("year 1949", 43.61, 3.88, 1.0, (1949, 6, 21, 13, 0, 0), 1012.0, 25.0, 0x1),
    ("month 13 and minute 60", 43.61, 3.88, 1.0, (2026, 13, 21, 13, 60, 0), 1012.0, 25.0, 0x22),
    ("hour 24 with a minute", 43.61, 3.88, 1.0, (2026, 6, 21, 24, 1, 0), 1012.0, 25.0, 0x30),
    ("latitude 95", 95.0, 3.88, 1.0, (2026, 6, 21, 13, 0, 0), 1012.0, 25.0, 0x200),
    ("longitude NaN", 43.61, np.nan, 1.0, (2026, 6, 21, 13, 0, 0), 1012.0, 25.0, 0x400),
    # Within -14..14 an offset is moved by whole hours for the library; beyond, it goes as it is.
    ("time zone 14.5", 43.61, 3.88, 14.5, (2026, 6, 21, 13, 0, 0), 1012.0, 25.0, 0x80),
    ("pressure 2500, temperature -101", 43.61, 3.88, 1.0, (2026, 6, 21, 13, 0, 0), 2500.0, -101.0, 0x1800),
]

# Accepted only as integer parts: the end of a day.
HOUR_24 = ("hour 24", 43.61, 3.88, 1.0, (2026, 12, 31, 24, 0, 0), 1012.0, 25.0, 0)


def columns(rows, *picks):
    return [np.array([row[k] for row in rows]) for k in picks]


def check_against_direct(direct, result, rows):
    """Every element of `result` is the direct call of its row, bit for bit."""
    for i, (name, lat, lon, tz, parts, p, t) in enumerate(rows):
        expected = direct.kestrum((lat, lon, tz), parts, (p, t))
        assert result.status[i] == expected["status"], name
        if expected["status"] == 0:
            for field in FIELDS:
                assert same_bits(getattr(result, field)[i], expected[field]), (name, field)
        else:
            for field in FIELDS[:4]:
                assert np.isnan(getattr(result, field)[i]), (name, field)
            assert result.day_of_year[i] == -999, name


def test_batch_of_instants_is_the_direct_calls(direct):
    rows = [(c[0], c[1], c[2], c[3], c[5], c[6], c[7]) for c in CASES]
    lat, lon, tz, text, p, t = columns(CASES, 1, 2, 3, 4, 6, 7)
    result = kestrum.sun_position(lat, lon, tz, text.astype("datetime64[s]"), p, t)
    check_against_direct(direct, result, rows)


def test_batch_of_integer_parts_with_bad_elements_is_the_direct_calls(direct):
    rows = [(c[0], c[1], c[2], c[3], c[5], c[6], c[7]) for c in CASES] + [c[:7] for c in BAD_CASES + [HOUR_24]]
    lat, lon, tz, parts, p, t = (np.array([row[k] for row in rows]) for k in range(1, 7))
    result = kestrum.sun_position(latitude=lat, longitude=lon, time_zone=tz, time=parts, pressure=p,
                                  temperature=t)
    check_against_direct(direct, result, rows)
    statuses = [c[-1] for c in BAD_CASES + [HOUR_24]]
    assert list(result.status[len(CASES):]) == statuses


def test_broadcast_shapes_pair_the_right_elements(direct):
    lat = np.array([[-40.0], [10.0], [60.0]])            # (3, 1)
    lon = np.array([-120.0, 0.0, 45.0, 170.0])           # (4,)
    hours = np.array(["2026-01-15T08:00", "2026-07-15T16:00"], dtype="datetime64[m]")
    result = kestrum.sun_position(lat[:, :, np.newaxis], lon[:, np.newaxis], 0.0, hours)   # (3, 4, 2)
    assert result.zenith.shape == (3, 4, 2)
    parts = [(2026, 1, 15, 8, 0, 0), (2026, 7, 15, 16, 0, 0)]
    for i, j, k in np.ndindex(3, 4, 2):
        expected = direct.kestrum((lat[i, 0], lon[j], 0.0), parts[k], (1012.0, 25.0))
        assert same_bits(result.zenith[i, j, k], expected["zenith"])
        assert same_bits(result.azimuth[i, j, k], expected["azimuth"])


def test_integer_parts_broadcast_on_their_leading_axes(direct):
    parts = np.array([[2026, 3, 20, h, 0, 0] for h in range(6, 11)])       # five instants, (5, 6)
    result = kestrum.sun_position(np.array([[30.0], [-30.0]]), 0.0, 0.0, parts)
    assert result.zenith.shape == (2, 5)
    expected = direct.kestrum((-30.0, 0.0, 0.0), parts[3], (1012.0, 25.0))
    assert same_bits(result.zenith[1, 3], expected["zenith"])


def test_strided_and_float64_inputs_give_the_same_bits():
    rng = np.random.default_rng(7)
    lat = rng.uniform(-89, 89, (40, 30))
    hours = np.datetime64("2026-05-01T00") + np.arange(30) * np.timedelta64(7, "h")
    plain = kestrum.sun_position(lat.astype(np.float32), 12.0, 1.0, hours)
    strided = kestrum.sun_position(np.asfortranarray(lat), np.float64(12.0), 1, hours[::-1][::-1])
    for field in kestrum.SunPosition._fields:
        assert same_bits(getattr(plain, field), getattr(strided, field)), field


def test_unpickled_arrays_are_accepted():
    """An array that went through pickle (as Dask sends arguments to its
    workers) carries a dtype object of its own; it was once refused as of the
    wrong element type."""
    import pickle

    lat = pickle.loads(pickle.dumps(np.array([10.0, 20.0], np.float32)))
    tz = pickle.loads(pickle.dumps(np.array(1.0, np.float32)))
    sun = kestrum.sun_position(lat, 0.0, tz, "2026-06-21T12:00")
    assert same_bits(sun.zenith, kestrum.sun_position([10.0, 20.0], 0.0, 1.0, "2026-06-21T12:00").zenith)


def test_scalars_give_scalars():
    sun = kestrum.sun_position(43.61, 3.88, 1.0, "2026-06-21T13:00")
    assert np.ndim(sun.zenith) == 0 and isinstance(sun.status, np.integer)
    empty = kestrum.sun_position(np.zeros((0, 3)), 0.0, 0.0, "2026-06-21T13:00")
    assert empty.zenith.shape == (0, 3)


def test_results_do_not_depend_on_threads_or_chunks():
    rng = np.random.default_rng(11)
    n = 20000
    lat = rng.uniform(-100, 100, n)           # some out of range
    lon = rng.uniform(-185, 185, n)
    tz = rng.integers(-13, 14, n).astype(np.float32)
    seconds = rng.integers(0, 100 * 365 * 86400, n)
    times = np.datetime64("1950-01-01T00:00:00") + seconds.astype("timedelta64[s]")
    whole = kestrum.sun_position(lat, lon, tz, times, threads=1)
    assert 0 < np.count_nonzero(whole.status) < n
    for threads in (2, 5, None):
        again = kestrum.sun_position(lat, lon, tz, times, threads=threads)
        for field in kestrum.SunPosition._fields:
            assert same_bits(getattr(whole, field), getattr(again, field)), (threads, field)
    pieces = {field: np.empty(n, getattr(whole, field).dtype) for field in kestrum.SunPosition._fields}
    for index, part in kestrum.sun_position_chunks(lat, lon, tz, times, chunk_elements=777, threads=3):
        for field in pieces:
            pieces[field][index] = getattr(part, field)
    for field in pieces:
        assert same_bits(getattr(whole, field), pieces[field]), field


def test_results_written_into_given_arrays():
    hours = np.arange("2026-06-21T00", "2026-06-22T00", dtype="datetime64[h]")
    first = kestrum.sun_position(43.61, 3.88, 1.0, hours)
    again = kestrum.sun_position(-20.0, 3.88, 1.0, hours, out=first)
    assert again is first
    expected = kestrum.sun_position(-20.0, 3.88, 1.0, hours)
    for field in kestrum.SunPosition._fields:
        assert same_bits(getattr(again, field), getattr(expected, field)), field
    strided = kestrum.SunPosition(*(np.empty(48, a.dtype)[::2] for a in first))
    with pytest.raises(ValueError):
        kestrum.sun_position(43.61, 3.88, 1.0, hours, out=strided)         # not contiguous


def test_batches_from_several_python_threads_at_once():
    """The interpreter lock is released during a batch, so batches of other
    Python threads run meanwhile; they share the worker threads and must get
    their own results."""
    from concurrent.futures import ThreadPoolExecutor

    lats = [np.linspace(-60 + k, 60 - k, 30000) for k in range(6)]
    alone = [kestrum.sun_position(lat, 5.0, 1.0, "2026-04-01T09:00", threads=1).zenith for lat in lats]
    with ThreadPoolExecutor(max_workers=6) as pool:
        together = list(pool.map(lambda lat: kestrum.sun_position(lat, 5.0, 1.0, "2026-04-01T09:00",
                                                                  threads=3).zenith, lats))
    for k in range(6):
        assert same_bits(alone[k], together[k]), k


def test_a_forked_process_computes_on_its_own_threads():
    """A process made by fork() has none of its parent's worker threads; a
    batch there must start its own rather than wait for threads that are not
    there."""
    import os
    import signal

    lat = np.linspace(-80, 80, 5000)
    parent = kestrum.sun_position(lat, 10.0, 1.0, "2026-06-21T13:00", threads=4)
    child = os.fork()
    if child == 0:
        signal.alarm(20)                      # a child that hangs dies instead
        again = kestrum.sun_position(lat, 10.0, 1.0, "2026-06-21T13:00", threads=4)
        os._exit(0 if same_bits(again.zenith, parent.zenith) else 1)
    _, status = os.waitpid(child, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status


def test_chunks_cover_a_grid_in_bounded_pieces():
    hours = np.arange("2026-01-01", "2026-01-11", dtype="datetime64[h]")     # 240
    lat = np.linspace(-60, 60, 7)[:, np.newaxis]
    whole = kestrum.sun_position(lat, 5.0, 0.0, hours)
    seen = np.zeros(whole.zenith.shape, int)
    for limit in (1, 100, 240, 1000, 10**6):
        seen[:] = 0
        for index, part in kestrum.sun_position_chunks(lat, 5.0, 0.0, hours, chunk_elements=limit):
            assert part.zenith.size <= limit
            assert same_bits(whole.zenith[index], part.zenith)
            seen[index] += 1
        assert (seen == 1).all(), limit


@pytest.mark.parametrize("time, parts", [
    (np.datetime64("1969-12-31T23:59:59.900", "ms"), (1969, 12, 31, 23, 59, 59)),   # floored, not rounded
    (np.datetime64("1950-01-01T00:00:00.5", "ms"), (1950, 1, 1, 0, 0, 0)),
    (np.datetime64("2026-03-01", "D"), (2026, 3, 1, 0, 0, 0)),
    ("2024-02-29T23:00:01", (2024, 2, 29, 23, 0, 1)),
])
def test_instants_become_their_civil_parts(direct, time, parts):
    sun = kestrum.sun_position(51.5, 0.0, 0.0, time)
    expected = direct.kestrum((51.5, 0.0, 0.0), parts, (1012.0, 25.0))
    assert same_bits(sun.zenith, expected["zenith"]) and sun.day_of_year == expected["day_of_year"]


def test_instants_and_their_parts_agree_over_two_centuries():
    """The loop turns datetime64 seconds into civil parts itself; the parts
    NumPy's own calendar gives must lead to the same results everywhere,
    across leap years, century years and out-of-range years."""
    rng = np.random.default_rng(3)
    seconds = rng.integers(-40 * 365 * 86400, 90 * 365 * 86400, 20000)      # 1930 .. 2060
    seconds[:4] = [-631152000, -631152001, 951782400, 4107542399]            # 1950-01-01, its eve, 2000-02-29, 2100
    instants = seconds.astype("datetime64[s]")
    parts = np.stack([instants.astype("datetime64[Y]").astype(int) + 1970,
                      instants.astype("datetime64[M]").astype(int) % 12 + 1,
                      (instants.astype("datetime64[D]") - instants.astype("datetime64[M]")).astype(int) + 1,
                      (instants - instants.astype("datetime64[D]")).astype(int) // 3600,
                      (instants - instants.astype("datetime64[D]")).astype(int) // 60 % 60,
                      (instants - instants.astype("datetime64[D]")).astype(int) % 60], axis=-1)
    lat = rng.uniform(-70, 70, seconds.size)
    by_instant = kestrum.sun_position(lat, 0.0, 0.0, instants)
    by_parts = kestrum.sun_position(lat, 0.0, 0.0, parts)
    assert by_instant.status[1] == 0x1 and by_instant.status[0] == 0
    for field in kestrum.SunPosition._fields:
        assert same_bits(getattr(by_instant, field), getattr(by_parts, field)), field


def test_missing_instant_is_a_rejected_element():
    times = np.array(["2026-06-21T12:00", "NaT"], dtype="datetime64[s]")
    sun = kestrum.sun_position(43.61, 3.88, 1.0, times)
    assert sun.status[0] == 0
    assert sun.status[1] == 0x40000000 and np.isnan(sun.zenith[1])    # a status of its own


def test_numpy_instants_do_not_import_pandas():
    # Importing pandas takes a quarter of a second; a caller who passes no pandas object need not pay it.
    code = ("import sys, kestrum; kestrum.sun_position(40.0, 0.0, 0.0, '2026-01-01T12:00'); "
            "print('pandas' in sys.modules)")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert run.stdout.strip() == "False"


def test_pandas_index_naive_and_with_a_time_zone():
    pandas = pytest.importorskip("pandas")
    naive = pandas.date_range("2026-06-21 06:00", periods=12, freq="h")
    reference = kestrum.sun_position(48.85, 2.35, 1.0, naive.to_numpy())
    for field in FIELDS:
        assert same_bits(getattr(kestrum.sun_position(48.85, 2.35, 1.0, naive), field), getattr(reference, field))
    # 07:00 summer time in Paris is 06:00 standard time, UTC+1.
    paris = pandas.date_range("2026-06-21 07:00", periods=12, freq="h", tz="Europe/Paris")
    moved = kestrum.sun_position(48.85, 2.35, 1.0, paris)
    assert same_bits(moved.zenith, reference.zenith)
    # The same instants read in UTC+2 are an hour later on the local clock.
    later = kestrum.sun_position(48.85, 2.35, 2.0, paris)
    assert same_bits(later.zenith, kestrum.sun_position(48.85, 2.35, 2.0, naive + pandas.Timedelta("1h")).zenith)
    series = kestrum.sun_position(48.85, 2.35, 1.0, pandas.Series(naive))
    assert same_bits(series.azimuth, reference.azimuth)


@pytest.mark.parametrize("arguments, error, words", [
    (dict(latitude="north"), TypeError, "latitude"),
    (dict(latitude=1 + 2j), TypeError, "latitude"),
    (dict(pressure=[None, 1000.0]), TypeError, "pressure"),
    (dict(latitude=[1.0, 2.0], longitude=[1.0, 2.0, 3.0]), ValueError, "broadcast"),
    (dict(latitude=np.zeros(3), time=np.array(["2026-01-01T00", "2026-01-02T00"], "datetime64[h]")), ValueError,
     "time (2,)"),
    (dict(time=[2026, 6, 21]), ValueError, "length 6"),
    (dict(time=np.zeros((4, 5), int)), ValueError, "length 6"),
    (dict(time=2026.5), TypeError, "time"),
    (dict(time="21 June"), ValueError, "time"),
    (dict(threads=0), ValueError, "threads"),
    (dict(threads=2.0), TypeError, "threads"),
])
def test_bad_arguments_raise_before_computing(arguments, error, words):
    call = dict(latitude=43.61, longitude=3.88, time_zone=1.0, time="2026-06-21T13:00")
    call.update(arguments)
    with pytest.raises(error) as raised:
        kestrum.sun_position(**call)
    assert words in str(raised.value)
    # The chunked form checks everything when called, before the first chunk.
    with pytest.raises(error):
        kestrum.sun_position_chunks(**call)


def test_dataset_has_units_and_a_time_coordinate():
    pytest.importorskip("xarray")
    hours = np.arange("2026-06-21T00", "2026-06-22T00", dtype="datetime64[h]")
    data = kestrum.sun_position_dataset(43.61, 3.88, 1.0, hours)
    assert data.zenith.dims == ("time",) and data.zenith.attrs["units"] == "degree"
    assert (data.time.values == hours).all()
    assert same_bits(data.zenith.values, kestrum.sun_position(43.61, 3.88, 1.0, hours).zenith)


# (command-line arguments, the same inputs as keywords of status_message)
MESSAGE_CASES = [
    (["--lat", "95", "--pressure", "2500"], dict(latitude=95.0, pressure=2500.0)),
    (["--time", "1949-06-01T12:00", "--temperature", "-100.5"],
     dict(time="1949-06-01T12:00", temperature=-100.5)),
    (["--time", "2051-01-01T00:00:00", "--pressure", "2000.5"],
     dict(time=np.datetime64("2051-01-01T00:00"), pressure=2000.5)),
    (["--lon", "-180.25", "--lat", "-90.001"], dict(longitude=-180.25, latitude=-90.001)),
]


@pytest.mark.parametrize("arguments, inputs", MESSAGE_CASES)
def test_status_message_names_the_arguments_and_the_commands_ranges(arguments, inputs):
    program = command("KESTRUM_COMMAND")
    run = subprocess.run([program, "--summary", *arguments], capture_output=True, text=True)
    assert run.returncode == 1
    printed = [line.removeprefix("kestrum: ") for line in run.stderr.splitlines()]
    call = dict(latitude=43.61, longitude=3.88, time_zone=1.0, time="2026-06-21T13:00", pressure=1012.0,
                temperature=25.0)
    call.update(inputs)
    status = kestrum.sun_position(**call).status
    lines = kestrum.status_message(status, **call).splitlines()
    assert reasons(lines) == reasons(printed)
    assert not any("--" in line for line in lines), lines


def test_status_message_without_values_and_for_success():
    assert kestrum.status_message(0) == ""
    assert kestrum.status_message(np.int32(0x201)).splitlines() == [
        "year of time is outside the accepted range 1950..2050",
        "latitude is outside the accepted range -90..90 degrees"]
    assert kestrum.status_message(0x200, latitude=95).splitlines() == [
        "latitude=95 is outside the accepted range -90..90 degrees"]
    assert kestrum.status_message(0x2, time=(2026, 13, 1, 0, 0, 0)).splitlines() == [
        "month 13 of time=2026-13-01T00:00:00 is outside the accepted range 1..12"]
    with pytest.raises(TypeError):
        kestrum.status_message(np.array([0, 1]))
