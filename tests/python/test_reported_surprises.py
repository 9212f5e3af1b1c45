"""What users met as silent surprises, each as it now behaves: the night
flag, shapes that were silently reinterpreted, the thread cap, the messages,
and the Datasets' coordinates and names."""

import csv
import io
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import kestrum
import marlux
from conftest import command, same_bits

DAY = np.arange("2026-06-21T00:00", "2026-06-22T00:00", 20, dtype="datetime64[m]")


def test_night_flag_is_the_commands_sun_far_below_column():
    """At a high and a low pressure the held zenith angle differs: the flag
    must follow each element's own weather, as the command's column does."""
    program = command("KESTRUM_COMMAND")
    for pressure, temperature in ((1012.0, 25.0), (600.0, -20.0)):
        run = subprocess.run([program, "--csv", "--from", "2026-06-21T00:00", "--to", "2026-06-21T23:40",
                              "--step", "20min", "--pressure", str(pressure), "--temperature", str(temperature),
                              "--no-progress"], capture_output=True, text=True, check=True)
        rows = list(csv.DictReader(io.StringIO(run.stdout)))
        expected = np.array([row["sun_far_below"] == "1" for row in rows])
        assert expected.any() and not expected.all()
        sun = kestrum.sun_position(43.61, 3.88, 1.0, DAY, pressure, temperature)
        sky = marlux.spectrum(43.61, 3.88, 1.0, DAY, pressure, temperature)
        assert (sun.sun_far_below == expected).all(), pressure
        assert (sky.sun_far_below == expected).all(), pressure
    # Mixed weather in one batch: each element against its own held angle.
    mixed = kestrum.sun_position(43.61, 3.88, 1.0, DAY, [[1012.0], [600.0]], [[25.0], [-20.0]])
    for row, (p, t) in enumerate(((1012.0, 25.0), (600.0, -20.0))):
        assert (mixed.sun_far_below[row] == kestrum.sun_position(43.61, 3.88, 1.0, DAY, p, t).sun_far_below).all()


def test_night_flag_is_false_for_rejected_elements_and_documented():
    sun = kestrum.sun_position([95.0, 43.61], 3.88, 1.0, "2026-06-21T01:00")
    assert list(sun.sun_far_below) == [False, True]
    for doc in (kestrum.sun_position.__doc__, marlux.spectrum.__doc__, kestrum.SunPosition.__doc__):
        assert "9 degrees below" in doc and "sun_far_below" in doc and "-1" in doc


@pytest.mark.parametrize("keywords, words", [
    (dict(reflectance=[0.1] * 6), "ambiguous"),
    (dict(reflectance=np.full((3, 6), 0.2)), "ambiguous"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, 0.7, 0.8, 0.6, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[4.0, 2.5, 1.3, 0.8, 0.7, 0.3]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, 0.3, 0.8, 1.3, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, np.nan, 0.8, 1.3, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength="default-ish"), "default"),
])
def test_six_reflectances_are_not_silently_a_batch_and_wavelengths_ascend(keywords, words):
    with pytest.raises(ValueError, match=words):
        marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", **keywords)


def test_six_reflectances_say_what_they_are(direct):
    """"all" is a batch of six elements, "default" six values at the default
    wavelengths: each the direct call with the matching ground argument."""
    values = [0.05, 0.1, 0.2, 0.3, 0.25, 0.15]
    batch = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", reflectance=values, reflectance_wavelength="all")
    assert batch.global_.shape == (6, 122)
    spectral = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", reflectance=values,
                               reflectance_wavelength="default")
    assert spectral.global_.shape == (122,)
    site = ((43.61, 3.88, 1.0), (2026, 6, 21, 12, 0, 0), (1012.0, 25.0), (0.0, 180.0),
            (-1.0, -1.0, -1.0, 0.08, 2.0))
    wavelengths = [0.3, 0.7, 0.8, 1.3, 2.5, 4.0]
    assert same_bits(spectral.global_, direct.marlux(1, *site, wavelengths + values)["global_"])
    assert same_bits(batch.global_[3], direct.marlux(1, *site, wavelengths + [values[3]] * 6)["global_"])


@pytest.mark.parametrize("threads", [0, kestrum.MAX_THREADS + 1, 10**6])
def test_threads_beyond_the_cap_are_refused(threads):
    assert kestrum.MAX_THREADS == marlux.MAX_THREADS == 4096
    with pytest.raises(ValueError, match="4096"):
        kestrum.sun_position(43.61, 3.88, 1.0, DAY, threads=threads)
    with pytest.raises(ValueError, match="4096"):
        marlux.spectrum(43.61, 3.88, 1.0, DAY, threads=threads)


def _run_python(code):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          env=dict(os.environ), timeout=240)


def test_threads_are_shared_and_a_refused_thread_is_not_a_failure():
    """Batches share one pool (two batches on 8 threads leave 7 workers), and
    where the system refuses threads (an address-space limit) the batch
    still completes on those it got, with the same bits."""
    run = _run_python("""
        import os, resource
        import numpy as np, kestrum
        def threads():
            return len(os.listdir("/proc/self/task"))
        hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[m]")[:400_000]
        alone = kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=1)
        before = threads()
        for _ in range(2):
            kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=8)
        print("pool", threads() - before)
        size = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        resource.setrlimit(resource.RLIMIT_AS, (size + (160 << 20), resource.RLIM_INFINITY))
        many = kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=390)
        print("limited", threads() - before < 389)
        print("same", all(np.array_equal(np.asarray(getattr(alone, f)).view(np.uint8),
                                         np.asarray(getattr(many, f)).view(np.uint8)) for f in alone._fields))
    """)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["pool", "7", "limited", "True", "same", "True"]


def test_a_result_too_large_for_memory_says_so_with_its_size():
    big = np.zeros(10**7)
    with pytest.raises(MemoryError, match=r"shape \(10000000, 10000000, 10000000\).*bytes.*sun_position_chunks"):
        kestrum.sun_position(big[:, None, None], big[None, :, None], 1.0,
                             np.zeros((1, 1, 10**7), "datetime64[s]"))
    with pytest.raises(MemoryError, match=r"TB .*spectrum_chunks"):
        marlux.spectrum(np.zeros((10**5, 1)), np.zeros(10**5), 1.0, "2026-06-21T12:00")
    # Inputs that really do not broadcast are still told apart.
    with pytest.raises(ValueError, match="do not broadcast"):
        kestrum.sun_position(np.zeros(3), np.zeros(4), 1.0, "2026-06-21T12:00")


@pytest.mark.parametrize("record, units", [
    (kestrum.SunPosition, {"zenith": "degrees", "azimuth": "degrees", "air_mass": "dimensionless",
                           "day_of_year": "1 January", "sun_far_below": "bool"}),
    (marlux.Spectrum, {"global_": "unit system", "extraterrestrial": "W m-2 um-1", "spectral_axis": "eV",
                       "global_horizontal": "horizontal", "units": "photon-energy"}),
    (marlux.BroadbandTotals, {"direct": "W m-2"}),
])
def test_result_fields_are_documented_with_their_units(record, units):
    for field in record._fields:
        assert "Alias for field" not in getattr(record, field).__doc__, field
    for field, words in units.items():
        assert words in getattr(record, field).__doc__, field


def test_messages_name_the_python_argument():
    assert kestrum.status_message(0x200, latitude=95) == "latitude=95 is outside the accepted range -90..90 degrees"
    assert marlux.status_message(-3, water=200.0) == "water=200 is outside the accepted range 0..100 cm"


def test_one_spectral_axis_per_unit_system_not_a_copy_per_element():
    hours = np.arange("2026-01-01", "2026-02-01", dtype="datetime64[h]")
    sky = marlux.spectrum(43.61, 3.88, 1.0, hours)
    assert sky.spectral_axis.shape == (hours.size, 122) and sky.spectral_axis.strides[0] == 0
    assert not sky.spectral_axis.flags.writeable
    assert same_bits(sky.spectral_axis[0], marlux.wavelengths())
    mixed = marlux.spectrum(43.61, 3.88, 1.0, hours[:2], units=["energy", "photon-energy"])
    assert mixed.spectral_axis.strides[0] != 0 and mixed.spectral_axis[1, 0] > mixed.spectral_axis[1, -1]


def test_horizontal_global_beside_the_planes_is_a_second_call_with_tilt_0():
    tilted = marlux.spectrum(43.61, 3.88, 1.0, DAY, tilt=35.0, aspect=160.0, horizontal_global=True)
    level = marlux.spectrum(43.61, 3.88, 1.0, DAY, tilt=0.0, aspect=160.0)
    assert same_bits(tilted.global_horizontal, level.global_)
    assert not same_bits(tilted.global_, level.global_)
    assert marlux.spectrum(43.61, 3.88, 1.0, DAY).global_horizontal is None
    rejected = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", tilt=[30.0, 200.0], horizontal_global=True)
    assert rejected.status[1] != 0 and np.isnan(rejected.global_horizontal[1]).all()
    assert same_bits(rejected.global_horizontal[0], level.global_[36])          # 12:00 is the 37th step
    totals = marlux.broadband(tilted)
    assert np.array_equal(totals.global_horizontal, marlux.broadband(level).global_)


@pytest.fixture
def xarray():
    return pytest.importorskip("xarray")


def test_dataarrays_broadcast_by_dimension_name_with_their_coordinates(xarray):
    """Labelled inputs in an order NumPy would pair wrongly (time first, the
    latitude over 'lat' given last)."""
    lat = xarray.DataArray([40.0, 45.0, 50.0], dims="lat", coords={"lat": [40.0, 45.0, 50.0]})
    lon = xarray.DataArray([-2.0, 7.0], dims="lon", coords={"lon": [-2.0, 7.0]})
    times = xarray.DataArray(DAY[:5], dims="time", coords={"time": DAY[:5]})
    tilt = xarray.DataArray([[10.0, 20.0], [30.0, 40.0], [50.0, 60.0]], dims=("lat", "lon"))
    sky = marlux.spectrum_dataset(lat, lon, 1.0, times, tilt=tilt.T)
    plain = marlux.spectrum(lat.values[:, None, None], lon.values[None, :, None], 1.0, DAY[:5],
                            tilt=tilt.values[:, :, None])
    assert sky.global_.dims == ("lat", "lon", "time", "wavelength")
    assert same_bits(sky.global_.values, plain.global_)
    assert (sky.lat.values == lat.values).all() and (sky.time.values == DAY[:5]).all()
    assert sky.latitude.dims == ("lat",) and sky.latitude.attrs["units"] == "degrees_north"
    pressure = xarray.DataArray([1000.0, 800.0], dims="p")
    sun = kestrum.sun_position_dataset(lat, 3.88, 1.0, times, pressure=pressure)
    assert sun.zenith.dims == ("lat", "time", "p")
    assert same_bits(sun.zenith.values, kestrum.sun_position(lat.values[:, None, None], 3.88, 1.0,
                                                             DAY[None, :5, None], pressure.values).zenith)
    # Plain instants beside a labelled input over "time" lie along it and are its coordinate.
    zones = xarray.DataArray(np.ones(5), dims="time")
    beside = kestrum.sun_position_dataset(lat, 3.88, zones, DAY[:5])
    assert beside.zenith.dims == ("lat", "time") and (beside.time.values == DAY[:5]).all()
    one = kestrum.sun_position_dataset(lat, 3.88, 1.0, (2026, 6, 21, 12, 0, 0))      # the parts of one instant
    assert one.zenith.dims == ("lat",)
    with pytest.raises(ValueError, match="coordinates"):
        kestrum.sun_position_dataset(lat, lat.assign_coords(lat=[1.0, 2.0, 3.0]), 1.0, DAY[:5])


def test_aware_and_naive_indexes_keep_the_time_coordinate_with_its_clock(xarray):
    pandas = pytest.importorskip("pandas")
    naive = pandas.date_range("2026-06-21", periods=24, freq="h")
    aware = naive.tz_localize("UTC")
    local = kestrum.sun_position_dataset(43.61, 3.88, 0.0, naive)
    utc = kestrum.sun_position_dataset(43.61, 3.88, 0.0, aware)
    assert local.time.attrs["clock"] == "local standard time" and utc.time.attrs["clock"] == "UTC"
    assert (local.time.values == utc.time.values).all()
    assert same_bits(local.zenith.values, utc.zenith.values)


def test_one_name_for_the_global_irradiance_everywhere(xarray):
    sky = marlux.spectrum_dataset(43.61, 3.88, 1.0, DAY, tilt=30.0, horizontal_global=True)
    assert "global_" in sky and "global_horizontal" in sky and "global" not in sky
    assert sky.global_.attrs["units"] == "W m-2 um-1" and "long_name" in sky.global_.attrs
    assert sky.wavelength.shape == (122,) and "spectral_axis" not in sky
    pytest.importorskip("dask")
    import marlux.dask as marlux_dask

    lazy = marlux_dask.spectrum(43.61, 3.88, 1.0, DAY, tilt=30.0, spectra=("global_", "global_horizontal"))
    assert same_bits(lazy["global_"].compute(), sky.global_.values)
    assert same_bits(lazy["global_horizontal"].compute(), sky.global_horizontal.values)
