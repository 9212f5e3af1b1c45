"""Spectra under a weather file's measured sky in Python: the same bits as the
marlux command's --sky for the same file, on every surface and in every unit
system, and the same through Dask."""

import csv
import io
import math
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command

HEADER = ("LOCATION,Skyville,Region,Country,Made here,000001,38.72,-9.14,0.0,77.0\n"
          "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
          "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,written by the test\nCOMMENTS 2,\n"
          "DATA PERIODS,1,1,Data,Wednesday, 1/ 1,12/31\n")


def sky_file(path):
    """Two days of hours under changing clouds, with every kind of hour the
    reader and the sky meet: whole Wh/m2 in three components, a missing
    global, direct or diffuse (9999), the global alone, the direct alone (the
    clear sky stands), light before sunrise, a global that disagrees; the
    other quantities partly given."""
    lines = []
    for day in (20, 21):
        for hour in range(1, 25):
            fields = ["0"] * 35
            fields[0:6] = ["2003", "6", str(day), str(hour), "60", "A7A7"]
            fields[6] = "20.5"
            fields[9] = "101000" if hour % 2 else "999999"
            fields[28] = "15"
            fields[29] = "0.12" if hour % 5 else "0.999"
            fields[32] = "0.25" if hour % 3 else "999"
            light = max(0.0, math.sin((hour - 6.5) / 14.0 * math.pi))
            cloud = [1.0, 0.0, 0.5, 0.8][hour % 4]
            dni = round(850 * light * cloud)
            dhi = round((60 + 250 * (1 - cloud)) * light)
            ghi = round(dni * light + dhi)
            values = [ghi, dni, dhi]
            if hour == 5:
                values = [12, 0, 12]  # before sunrise
            elif hour in (9, 10, 11):
                values[hour - 9] = 9999  # one missing: derived from the other two
            elif hour == 12:
                values[1:] = [9999, 9999]  # the global alone
            elif hour == 7 and day == 21:
                values = [9999, values[1], 9999]  # the direct alone: missing
            fields[13:16] = [str(v) for v in values]
            lines.append(",".join(fields))
    path.write_text(HEADER + "\n".join(lines) + "\n")


def command_run(path, tmp_path, more):
    rows = tmp_path / "rows.csv"
    spectra = tmp_path / "spectra.csv"
    run = subprocess.run([command("MARLUX_COMMAND"), "--weather", str(path), "--sky", "measured", "--output",
                          str(rows), "--spectra", str(spectra), *more], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    table = list(csv.DictReader(io.StringIO(rows.read_text())))
    bands = list(csv.reader(io.StringIO(spectra.read_text())))[1:]
    columns = {name: np.array([np.float32(b[k]) for b in bands]).reshape(len(table), marlux.BANDS)
               for k, name in ((3, "direct"), (4, "diffuse"), (5, "global_"))}
    return table, columns


@pytest.mark.parametrize("surface, more", [
    ({}, []),
    ({"tilt": 30.0, "aspect": 160.0, "units": "photons"}, ["--tilt", "30", "--aspect", "160", "--units", "photons"]),
    ({"tracking": True, "units": "photon-energy"}, ["--track", "--units", "photon-energy"]),
    ({"tracking": "single-axis", "gcr": 0.4}, ["--single-axis", "--gcr", "0.4"]),
])
def test_weather_year_under_its_measured_sky_is_the_commands(tmp_path, surface, more):
    path = tmp_path / "sky.epw"
    sky_file(path)
    table, columns = command_run(path, tmp_path, more)
    weather = marlux.read_weather(path)
    result = weather.spectrum("measured", **surface)
    for name, values in columns.items():
        assert np.array_equal(getattr(result, name), values), name
    flags = {name: code for name, code in marlux.SKY_FLAGS.items()}
    for k, row in enumerate(table):
        assert result.sky_measured[k] == (row["sky"] == "measured"), k
        expected = sum(flags[f] for f in row["sky_flags"].split("+") if f != "none")
        assert result.sky_flags[k] == expected, (k, row["sky_flags"])
        if row["clearness"]:
            assert result.clearness[k] == float(row["clearness"]), k
        else:
            assert np.isnan(result.clearness[k]), k
    # The file has each kind of hour the test means it to.
    kinds = {f for row in table for f in row["sky_flags"].split("+")}
    assert {"none", "derived", "decomposed", "light_sun_down", "components_disagree"} <= kinds


def test_measured_sky_from_arrays_and_through_dask():
    hours = np.arange("2026-06-21T06:30", "2026-06-21T20:00", 60, dtype="datetime64[m]")
    site = dict(latitude=43.61, longitude=3.88, time_zone=1.0)
    clear = marlux.spectrum(time=hours, **site)
    totals = marlux.broadband(clear)
    # Half the beam and twice the diffuse, the global left to be derived.
    measured = dict(dni=totals.direct * 0.5, dhi=totals.diffuse * 2.0)
    serial = marlux.spectrum(time=hours, sky="measured", **site, **measured)
    assert np.allclose(marlux.broadband(serial).direct, measured["dni"], rtol=1e-6)
    assert np.allclose(marlux.broadband(serial).diffuse, measured["dhi"], rtol=1e-6, atol=1e-9)
    assert set(np.unique(serial.sky_flags)) <= {marlux.SKY_FLAGS["derived"]}
    # "clear" keeps the clear spectra and gives the clearness of the global.
    kept = marlux.spectrum(time=hours, sky="clear", ghi=totals.global_, **site)
    assert np.array_equal(kept.global_, clear.global_)
    assert not kept.sky_measured.any()
    with pytest.raises(ValueError, match="sky must be"):
        marlux.spectrum(time=hours, sky="cloudy", **site)
    with pytest.raises(ValueError, match="need sky="):
        marlux.spectrum(time=hours, ghi=totals.global_, **site)

    dask_module = pytest.importorskip("marlux.dask")
    da = pytest.importorskip("dask.array")
    lazy = dask_module.spectrum(time=hours, sky="measured", chunks=(5,), **site,
                                dni=da.from_array(measured["dni"], chunks=5), dhi=measured["dhi"])
    assert np.array_equal(lazy["global_"].compute(), serial.global_)
    assert np.array_equal(lazy["diffuse"].compute(), serial.diffuse)


RIDGE = ([40.0, 100.0, 180.0, 260.0, 300.0], [3.0, 25.0, 8.0, 30.0, 2.0])


@pytest.mark.parametrize("surface, more", [
    ({}, []),
    ({"tilt": 30.0, "aspect": 160.0, "units": "photons"}, ["--tilt", "30", "--aspect", "160", "--units", "photons"]),
    ({"tracking": True}, ["--track"]),
    ({"tracking": "single-axis", "gcr": 0.4}, ["--single-axis", "--gcr", "0.4"]),
])
def test_measured_sky_under_a_skyline_is_the_commands(tmp_path, surface, more):
    path = tmp_path / "sky.epw"
    sky_file(path)
    ridge = tmp_path / "ridge.csv"
    ridge.write_text("azimuth,elevation\n" + "".join(f"{a},{e}\n" for a, e in zip(*RIDGE)))
    table, columns = command_run(path, tmp_path, more + ["--horizon", str(ridge)])
    result = marlux.read_weather(path).spectrum("measured", horizon=RIDGE, horizontal_global=True, **surface)
    for name, values in columns.items():
        assert np.array_equal(getattr(result, name).view(np.uint32), values.view(np.uint32)), name
    blocked = np.array([row["horizon_blocked"] == "1" for row in table])
    assert np.array_equal(result.horizon_blocked, blocked)
    measured = np.array([row["sky"] == "measured" for row in table])
    assert np.array_equal(result.sky_measured, measured)
    # Hours of the measured sky behind the ridge and above it, and an hour
    # whose clear sky stands with the sun up behind the ridge.
    assert (blocked & measured).sum() >= 3 and (~blocked & measured).sum() >= 10
    assert [row["sky_flags"] for row in table if row["sky"] == "clear" and row["horizon_blocked"] == "1"] == ["missing"]
    assert (result.direct[blocked] == 0).all()
    if not surface.get("units"):
        # The level plane under the ridge, as the command's horizontal columns.
        totals = marlux.broadband(result)
        expected = np.array([np.float32(row["global_horizontal_W_m2"]) for row in table])
        assert np.array_equal(totals.global_horizontal.astype(np.float32), expected)


def test_dask_takes_a_measured_sky_and_a_skyline_together():
    dask_module = pytest.importorskip("marlux.dask")
    da = pytest.importorskip("dask.array")
    hours = np.arange("2026-06-21T04:30", "2026-06-21T21:00", 60, dtype="datetime64[m]")
    site = dict(latitude=43.61, longitude=3.88, time_zone=1.0, tilt=25.0)
    totals = marlux.broadband(marlux.spectrum(time=hours, **site))
    measured = dict(dni=totals.direct * 0.7, dhi=totals.diffuse * 1.4)
    serial = marlux.spectrum(time=hours, sky="measured", horizon=RIDGE, **site, **measured)
    assert serial.horizon_blocked.any() and serial.sky_measured.all()
    lazy = dask_module.spectrum(time=hours, sky="measured", horizon=RIDGE, chunks=(4,), **site,
                                dni=da.from_array(measured["dni"], chunks=4), dhi=measured["dhi"])
    for name in ("direct", "diffuse", "global_"):
        assert np.array_equal(lazy[name].compute(), getattr(serial, name)), name
