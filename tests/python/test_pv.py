"""Single-axis trackers, weather files and the mismatch factor in Python: the
same surfaces, hours and factors as the marlux command, and the definitions
checked on cases worked by hand."""

import csv
import io
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command, same_bits

SITE = dict(latitude=30.0, longitude=15.0, time_zone=1.0)
DAY = np.arange("2026-03-20T06:30", "2026-03-20T18:01", 90, dtype="datetime64[m]")


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text)))


def test_tracker_surfaces_and_totals_are_the_commands():
    program = command("MARLUX_COMMAND")
    run = subprocess.run([program, "--from", "2026-03-20T06:30", "--to", "2026-03-20T18:00", "--step", "90min",
                          "--lat", "30", "--lon", "15", "--tz", "1", "--single-axis", "--gcr", "0.45",
                          "--axis-tilt", "5", "--stow-angle", "-10"],
                         capture_output=True, text=True, check=True)
    rows = rows_of(run.stdout)
    assert len(rows) == len(DAY)
    aimed = marlux.single_axis(time=DAY, gcr=0.45, axis_tilt=5.0, stow_angle=-10.0, **SITE)
    sky = marlux.spectrum(time=DAY, tracking="single-axis", gcr=0.45, axis_tilt=5.0, stow_angle=-10.0, **SITE)
    totals = marlux.broadband(sky)
    for k, row in enumerate(rows):
        assert np.float32(row["tracker_rotation_deg"]) == np.float32(aimed.rotation[k])
        assert np.float32(row["surface_tilt_deg"]) == np.float32(aimed.surface_tilt[k])
        assert np.float32(row["surface_aspect_deg"]) == np.float32(aimed.surface_aspect[k])
        assert np.float32(row["global_surface_W_m2"]) == np.float32(totals.global_[k])
    assert aimed.stowed[0] == (float(rows[0]["zenith_deg"]) >= 90.0)


def test_orientation_follows_the_sun_and_backtracks():
    # The equator at an equinox: the rows turn with the hour angle; beyond
    # the limit they stop; with a ratio they turn back near the horizon.
    hour_angle = np.array([-75.0, -30.0, 0.0, 30.0, 75.0])
    h = np.radians(hour_angle)
    zenith = np.degrees(np.arccos(np.cos(h)))
    azimuth = np.where(hour_angle < 0, 90.0, 270.0)
    turned = marlux._pv.orient(zenith, azimuth, max_angle=90.0)
    np.testing.assert_allclose(turned.rotation, hour_angle, atol=1e-9)
    limited = marlux._pv.orient(zenith, azimuth)
    np.testing.assert_allclose(limited.rotation, np.clip(hour_angle, -60, 60), atol=1e-9)
    back = marlux._pv.orient(zenith, azimuth, max_angle=90.0, gcr=0.5)
    # Backtracking where |cos(rotation)| < gcr: cos(75 deg) = 0.26; the rows
    # turn to arccos(0.26 / 0.5) short of the sun.
    expected = np.sign(hour_angle) * (75.0 - np.degrees(np.arccos(np.cos(np.radians(75.0)) / 0.5)))
    np.testing.assert_allclose(back.rotation[[0, 4]], expected[[0, 4]], atol=1e-9)
    assert list(back.backtracking) == [True, False, False, False, True]


def test_tracked_spectra_are_the_export_on_the_surface_of_the_kestrum_sun(direct):
    """The rows face where the kestrum export puts the sun; the spectrum is
    then one marlux call on that surface. Rejected sites and instants give
    the export's status for them alone (no surface was given to reject), and
    the orientation there is unknown."""
    tracker = dict(gcr=0.4, axis_azimuth=170.0, axis_tilt=3.0, max_angle=55.0, stow_angle=-5.0)
    latitude = np.array([30.0, -35.0, 95.0, 60.0, 10.0, 30.0], np.float32)
    longitude = np.array([15.0, 150.0, 0.0, -120.0, 200.0, 15.0], np.float32)
    times = np.array(["2026-03-20T07:15", "2026-12-21T13:00", "2026-06-21T12:00", "2026-06-21T04:00",
                      "2026-01-01T00:00", "2026-09-01T18:45"], "datetime64[m]")
    zone = np.float32(1.0)
    pressure = np.array([1012.0, 900.0, 1012.0, 1012.0, 1012.0, -3.0], np.float32)
    sky = marlux.spectrum(latitude, longitude, zone, times, pressure, aerosol_depth=0.2, tracking="single-axis",
                          **tracker)
    aimed = marlux.single_axis(latitude, longitude, zone, times, pressure, **tracker)
    atmosphere = (-1.0, -1.0, -1.0, 0.2, 2.0)
    ground = [-1.0] + [0.0] * 11
    for k in range(latitude.size):
        civil = times[k].astype(object)
        parts = (civil.year, civil.month, civil.day, civil.hour, civil.minute, 0)
        site = (latitude[k], longitude[k], zone)
        sun = direct.kestrum(site, parts, (pressure[k], 25.0))
        if sun["status"] != 0:
            assert np.isnan(aimed.rotation[k]) and np.isnan(aimed.surface_tilt[k]) and not aimed.stowed[k], k
            assert sky.status[k] == sun["status"], k
            assert np.isnan(sky.global_[k]).all(), k
            continue
        expected = marlux._pv.orient(np.float64(sun["zenith"]), np.float64(sun["azimuth"]), **tracker)
        for field in expected._fields:
            assert same_bits(np.float32(getattr(aimed, field)[k]), np.float32(getattr(expected, field))), (k, field)
        call = direct.marlux(1, site, parts, (pressure[k], 25.0),
                             (np.float32(expected.surface_tilt), np.float32(expected.surface_aspect)), atmosphere,
                             ground)
        assert sky.status[k] == call["status"] == 0, k
        for field in ("global_", "diffuse", "direct", "zenith", "azimuth", "air_mass"):
            assert same_bits(getattr(sky, field)[k], call[field]), (k, field)
    assert {2, 4, 5} == {k for k in range(latitude.size) if sky.status[k] != 0}


def test_tracked_chunks_start_without_the_whole_batch():
    """A year of half hours at 1,000 sites (17.5 M elements): the first chunk
    of tracked spectra comes without the batch's sun positions worked out (and
    held) first, and is the same as that chunk computed alone."""
    import tracemalloc

    halves = np.arange("2026-01-01T00:00", "2027-01-01T00:00", 30, dtype="datetime64[m]")
    latitude = np.linspace(-50.0, 50.0, 1000)[:, np.newaxis]
    tracemalloc.start()
    try:
        chunks = marlux.spectrum_chunks(latitude, 10.0, 1.0, halves, tracking="single-axis", gcr=0.4,
                                        chunk_elements=4000)
        index, first = next(iter(chunks))
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < 30e6, peak
    alone = marlux.spectrum(latitude[index[0]], 10.0, 1.0, halves[index[1]], tracking="single-axis", gcr=0.4)
    assert same_bits(first.global_, alone.global_)


@pytest.mark.parametrize("keywords, error, text", [
    (dict(tracking="single-axis", gcr=0.0), ValueError, "gcr 0"),
    (dict(tracking="single-axis", max_angle=95.0, axis_tilt=-1.0), ValueError, "axis_tilt -1: .*; max_angle 95"),
    (dict(tracking="single-axis", tilt=20.0), ValueError, "give no tilt or aspect"),
    (dict(tracking="one-axis"), TypeError, "single-axis"),
    (dict(gcr=0.4), TypeError, "tracking='single-axis'"),
    (dict(tracking="single-axis", axis_slope=3.0), TypeError, "axis_slope"),
])
def test_tracker_settings_that_cannot_be_are_refused(keywords, error, text):
    with pytest.raises(error, match=text):
        marlux.spectrum(time="2026-03-20T12:00", **SITE, **keywords)


EPW_HEADER = ("LOCATION,Testville,Region,Country,Made here,000001,-33.95,18.60,2.0,42.0\n"
              "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
              "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,test\nCOMMENTS 2,\n"
              "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n")


def epw_hour(year, month, day, hour, temperature, pressure, water, aod, albedo):
    fields = ["0"] * 35
    fields[:6] = [str(year), str(month), str(day), str(hour), "60", "A7"]
    fields[6], fields[9], fields[28], fields[29], fields[32] = temperature, pressure, water, aod, albedo
    return ",".join(fields) + "\n"


def test_weather_file_hours_are_the_commands(tmp_path):
    path = tmp_path / "site.epw"
    path.write_text(EPW_HEADER + epw_hour(2001, 1, 15, 13, "24.5", "101100", "21", "0.123", "0.18")
                    + epw_hour(2004, 2, 29, 10, "99.9", "999999", "999", "0.999", "999")
                    + "2001,1,15,14,60\n")
    weather = marlux.read_weather(path)
    assert weather.site["latitude"] == -33.95 and weather.site["time_zone"] == 2.0
    assert list(weather.time) == [np.datetime64("2001-01-15T12:30"), np.datetime64("2004-02-29T09:30")]
    assert weather.pressure[0] == 1011.0 and weather.water[0] == 2.1 and weather.albedo[0] == 0.18
    assert np.isnan(weather.pressure[1]) and weather.filled("pressure", 1000.0)[1] == 1000.0
    assert [line for line, _ in weather.problems] == [11]
    assert "field 6 is missing" in weather.problems[0][1]
    # In a common year February 29 is left out.
    assert len(marlux.read_weather(path, year=2026).time) == 1
    broken = tmp_path / "broken.epw"
    broken.write_text("LOCATION,A,B,C,D,1,95.0,18.6,2.0,42\n")
    with pytest.raises(ValueError, match=r"broken.epw:1: LOCATION field 7 \(latitude\)"):
        marlux.read_weather(broken)
    with pytest.raises(OSError):
        marlux.read_weather(tmp_path / "absent.epw")

    program = command("MARLUX_COMMAND")
    run = subprocess.run([program, "--weather", str(path)], capture_output=True, text=True)
    assert run.returncode == 1 and f"{path}:11:" in run.stderr
    row = rows_of(run.stdout)[0]
    site = weather.site
    sky = marlux.spectrum(site["latitude"], site["longitude"], site["time_zone"], weather.time[0],
                          weather.pressure[0], weather.temperature[0], water=weather.water[0],
                          aerosol_depth=weather.aerosol_depth[0], reflectance=weather.albedo[0])
    assert np.float32(row["global_horizontal_W_m2"]) == np.float32(marlux.broadband(sky).global_)


def test_mismatch_is_one_for_the_own_spectrum_and_a_flat_response():
    hours = np.arange("2026-06-21T08", "2026-06-21T17", 2, dtype="datetime64[h]")
    sky = marlux.spectrum(43.61, 3.88, 1.0, hours)
    response = ([0.3, 0.6, 0.9, 1.15], [0.0, 0.5, 1.0, 0.0])
    # The reference as the command writes a spectrum: the shortest decimals.
    noon = [float(str(v)) for v in sky.spectral_axis[2]], [float(str(v)) for v in sky.global_[2]]
    m = marlux.mismatch(sky, response, noon)
    assert m.factor[2] == 1.0
    assert np.all(m.factor[[0, 1, 3, 4]] != 1.0)
    assert m.first[2] == 0.3 and m.last[2] == 1.15 and m.rule == "trapezoid"
    flat = marlux.mismatch(sky, ([0.2, 5.0], [0.7, 0.7]), noon)
    assert np.all(flat.factor == 1.0)


def test_mismatch_against_a_plain_trapezoid_sum():
    # A flat spectrum E = 2 on 0..2 um, a response rising as x / 2, a
    # reference rising as x: by calculus int E R = 2, int Eref R = 4/3,
    # int Eref = 2, int E = 4, so M = 3/4; on the band nodes, the trapezoid
    # sums written out here.
    axis = np.linspace(0.0, 2.0, 122, dtype=np.float32)
    e = np.full(122, 2.0, np.float32)
    m = marlux.mismatch((axis, e), ([0.0, 2.0], [0.0, 1.0]), ([0.0, 2.0], [0.0, 2.0]))
    x = np.array([float(str(v)) for v in axis])
    r, ref = x / 2.0, x
    integral = lambda y: np.sum((y[1:] + y[:-1]) * 0.5 * np.diff(x))  # noqa: E731
    expected = (integral(2.0 * r) / integral(ref * r)) * (integral(ref) / integral(np.full_like(x, 2.0)))
    assert m.factor == pytest.approx(expected, rel=1e-14)
    assert m.factor == pytest.approx(0.75, rel=1e-4)


def test_single_axis_through_chunks_and_dask_is_the_same():
    dask_module = pytest.importorskip("marlux.dask")
    hours = np.arange("2026-03-20T05", "2026-03-20T20", dtype="datetime64[h]")
    keywords = dict(tracking="single-axis", gcr=0.35, axis_azimuth=0.0, max_angle=55.0)
    whole = marlux.spectrum(time=hours, **SITE, **keywords)
    pieces = np.empty_like(whole.global_)
    for index, part in marlux.spectrum_chunks(time=hours, chunk_elements=4, **SITE, **keywords):
        pieces[index] = part.global_
    assert np.array_equal(pieces, whole.global_)
    lazy = dask_module.broadband(time=hours, chunks=(5,), **SITE, **keywords)
    assert np.array_equal(lazy["global_"].compute(), marlux.broadband(whole).global_)
