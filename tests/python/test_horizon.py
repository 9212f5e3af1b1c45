"""The horizon profile in Python: the marlux command's spectra under the same
skyline bit for bit, a skyline that hides nothing changing no bit, the sun
flagged behind the skyline where it is, and the keyword's forms and checks,
through spectrum, spectrum_chunks and marlux.dask alike."""

import csv
import io
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command

SITE = dict(latitude=47.5, longitude=8.75, time_zone=1.0)
HOURS = np.arange("2026-05-01T04:30", "2026-05-01T21:00", 45, dtype="datetime64[m]")
RIDGE = ([40.0, 100.0, 180.0, 260.0, 300.0], [3.0, 25.0, 8.0, 30.0, 2.0])


def skyline(azimuth):
    """The ridge's elevation, straight between its points and wrapping at 360."""
    az, el = RIDGE
    return np.interp(np.asarray(azimuth, float), np.r_[az[-1] - 360.0, az, az[0] + 360.0],
                     np.r_[el[-1], el, el[0]])


@pytest.mark.parametrize("surface, options", [
    (dict(), []),
    (dict(tilt=30.0, aspect=200.0), ["--tilt", "30", "--aspect", "200"]),
    (dict(tracking=True), ["--track"]),
    (dict(tracking="single-axis", gcr=0.4), ["--single-axis", "--gcr", "0.4"]),
])
@pytest.mark.parametrize("units", ["energy", "photons"])
def test_spectra_are_the_commands_under_the_same_skyline(tmp_path, surface, options, units):
    program = command("MARLUX_COMMAND")
    path = tmp_path / "ridge.csv"
    path.write_text("azimuth,elevation\n" + "".join(f"{a},{e}\n" for a, e in zip(*RIDGE)))
    sky = marlux.spectrum(time=HOURS, horizon=RIDGE, units=units, **surface, **SITE)
    for k, when in enumerate(HOURS):
        run = subprocess.run([program, "--lat", "47.5", "--lon", "8.75", "--tz", "1", "--time", str(when),
                              "--units", units, "--format", "csv", "--horizon", str(path), *options],
                             capture_output=True, text=True, check=True)
        bands = np.array([[np.float32(v) for v in row] for row in list(csv.reader(io.StringIO(run.stdout)))[1:]])
        for column, name in ((2, "direct"), (3, "diffuse"), (4, "global_")):
            assert np.array_equal(bands[:, column].view(np.uint32),
                                  getattr(sky, name)[k].astype(np.float32).view(np.uint32)), (name, str(when))


def test_a_skyline_that_hides_nothing_changes_no_bit():
    plain = marlux.spectrum(time=HOURS, tilt=[[0.0], [35.0], [-1.0]], units="photon-energy", **SITE)
    for flat in (([0.0], [0.0]), np.array([[0.0, 0.0], [120.0, -2.0], [240.0, 0.0]])):
        under = marlux.spectrum(time=HOURS, tilt=[[0.0], [35.0], [-1.0]], units="photon-energy", horizon=flat,
                                **SITE)
        for name in ("direct", "diffuse", "global_", "extraterrestrial", "zenith", "azimuth"):
            assert np.array_equal(getattr(under, name).view(np.uint32), getattr(plain, name).view(np.uint32))
        assert not under.horizon_blocked.any()
    assert plain.horizon_blocked is None


def test_the_sun_behind_the_skyline_is_flagged_and_loses_its_beam():
    minutes = np.arange("2026-05-01T03:00", "2026-05-01T22:00", 5, dtype="datetime64[m]")
    sky = marlux.spectrum(time=minutes, tilt=25.0, horizon=RIDGE, **SITE)
    above = (90.0 - sky.zenith.astype(float)) - skyline(sky.azimuth)
    clear_of_line = np.abs(above) > 1e-6
    behind = (sky.zenith < 90.0) & (above < 0.0)
    assert np.array_equal(sky.horizon_blocked[clear_of_line], behind[clear_of_line])
    assert behind.sum() > 10 and (~behind & (sky.zenith < 90.0)).sum() > 10
    assert (sky.direct[behind] == 0.0).all()
    # Behind the ridge the plane has only sky and ground: less than without it.
    open_sky = marlux.spectrum(time=minutes, tilt=25.0, **SITE)
    assert (sky.global_[behind] <= open_sky.global_[behind]).all()
    assert (sky.global_[behind].sum(axis=-1) < open_sky.global_[behind].sum(axis=-1)).all()


def test_chunks_and_dask_take_the_keyword_as_spectrum_does():
    import marlux.dask

    whole = marlux.spectrum(time=HOURS, tilt=20.0, horizon=RIDGE, **SITE)
    for index, part in marlux.spectrum_chunks(time=HOURS, tilt=20.0, horizon=RIDGE, chunk_elements=7, **SITE):
        assert np.array_equal(part.global_, whole.global_[index])
        assert np.array_equal(part.horizon_blocked, whole.horizon_blocked[index])
    lazy = marlux.dask.spectrum(time=HOURS.astype("datetime64[s]"), tilt=20.0, horizon=np.column_stack(RIDGE),
                                chunks=(9,), **SITE)
    assert np.array_equal(lazy["global_"].compute(), whole.global_)
    totals = marlux.dask.broadband(time=HOURS.astype("datetime64[s]"), tilt=20.0, horizon=RIDGE, **SITE)
    assert np.array_equal(totals["global_"].compute(), marlux.broadband(whole).global_)


@pytest.mark.parametrize("horizon, message", [
    (([0.0, 400.0], [1.0, 2.0]), "horizon: point 2: azimuth 400 is outside 0..360"),
    (([10.0, 5.0], [1.0, 2.0]), "horizon: point 2: azimuth 5 does not follow 10: azimuths must rise"),
    (([0.0], [95.0]), "horizon: point 1: elevation 95 is outside -90..90"),
    (([0.0, np.nan], [1.0, 2.0]), "horizon: point 2: azimuth nan is outside 0..360"),
    (([], []), "horizon: a horizon profile needs at least one point"),
    (np.zeros((3, 3)), "horizon must be two arrays (azimuth, elevation) or an array of shape (n, 2)"),
    (([0.0, 90.0], [1.0]), "horizon: azimuth and elevation must be two one-dimensional arrays of one length"),
])
def test_a_bad_profile_raises_before_any_work(horizon, message):
    with pytest.raises(ValueError) as raised:
        marlux.spectrum(time=HOURS, horizon=horizon, **SITE)
    assert str(raised.value).startswith(message)
