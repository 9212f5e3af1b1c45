"""The form of the results: the night flag and the night's values, the
units of each field, the messages' names, one spectral axis per unit system,
the horizontal plane beside a tilted one, and the Datasets' coordinates and
names."""

import csv
import io
import subprocess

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


def test_night_flag_marks_the_held_sun_alone_and_never_a_rejected_element():
    """What the flag and the night's values mean: flagged elements all hold
    one zenith angle, that of a sun 9 degrees below the horizon (above 99
    degrees refracted, the refraction of a sun below the horizon being
    small), unflagged ones each their own and less; the air mass is -1 for
    any sun below the horizon (refracted zenith angle above 93 degrees); a
    rejected element is never flagged."""
    minutes = np.arange("2026-06-21T00:00", "2026-06-22T00:00", 5, dtype="datetime64[m]")
    for module in (kestrum.sun_position, marlux.spectrum):
        sun = module(43.61, 3.88, 1.0, minutes)
        held = np.unique(sun.zenith[sun.sun_far_below])
        assert held.size == 1 and 98.9 < held[0] < 99.2, held
        assert (sun.zenith[~sun.sun_far_below] < held[0]).all()
        below = sun.zenith > 93.0
        assert below.any() and (sun.air_mass[below] == -1.0).all() and (sun.air_mass[~below] >= 1.0).all()
        rejected = module([95.0, 43.61], 3.88, 1.0, "2026-06-21T01:00")
        assert list(rejected.sun_far_below) == [False, True] and rejected.status[0] != 0


def test_result_fields_hold_what_their_units_say():
    """The units the fields are given in, by what the values do: angles in
    degrees, the day counted from 1 January, an extraterrestrial spectrum in
    W m-2 um-1 whatever the unit system, photon energies in eV (h c / e over
    the wavelength), photon fluxes that are the energy over the photon's
    energy, broadband totals in W m-2 (the solar constant within the sun's
    distance)."""
    new_year = kestrum.sun_position(0.0, 0.0, 0.0, ["2026-01-01T12:00", "2026-12-31T12:00"])
    assert list(new_year.day_of_year) == [1, 365]
    assert 0.0 < new_year.zenith[0] < 90.0 and 150.0 < new_year.azimuth[0] < 210.0      # noon, sun due south
    when = "2026-06-21T12:00"
    energy, photons, electron_volts = (marlux.spectrum(43.61, 3.88, 1.0, when, units=u)
                                       for u in ("energy", "photons", "photon-energy"))
    assert same_bits(energy.extraterrestrial, photons.extraterrestrial)
    assert same_bits(energy.extraterrestrial, electron_volts.extraterrestrial)
    wavelength = energy.spectral_axis.astype(np.float64)
    planck, light, charge = 6.62607015e-34, 299792458.0, 1.602176634e-19        # exact, SI
    np.testing.assert_allclose(electron_volts.spectral_axis, planck * light / charge / (wavelength * 1e-6),
                               rtol=1e-3)
    lit = energy.global_ > 1.0
    photon_energy = planck * light / (wavelength * 1e-6)                          # J per photon
    np.testing.assert_allclose(photons.global_[lit], (energy.global_ / photon_energy * 1e-4)[lit], rtol=1e-3)
    totals = marlux.broadband(energy)
    # June 21, the sun at 1.016 AU: the solar constant over its square, less
    # the few per cent of sunlight outside 0.3..4 um; December 21 at 0.984 AU.
    assert 0.94 * 1361.0 / 1.016**2 < totals.extraterrestrial < 1361.0 / 1.016**2
    december = marlux.broadband(marlux.spectrum(43.61, 3.88, 1.0, "2026-12-21T12:00"))
    assert 1.060 < december.extraterrestrial / totals.extraterrestrial < 1.075
    assert 0.0 < totals.global_ < totals.extraterrestrial and np.isnan(marlux.broadband(photons).global_)
    assert totals.global_horizontal is None
    # Every field has its own documentation, none the named tuple's default.
    for record in (kestrum.SunPosition, marlux.Spectrum, marlux.BroadbandTotals):
        for field in record._fields:
            assert "Alias for field" not in getattr(record, field).__doc__, field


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
