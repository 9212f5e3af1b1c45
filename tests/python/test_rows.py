"""Bifacial rows in Python: the rear, its ground part and the front the
marlux command gives for the same rows, bit for bit, through spectrum and
spectrum_chunks, under a skyline and a weather file's measured sky too; the
settings refused before any work."""

import csv
import io
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command

SITE = dict(latitude=35.0, longitude=-106.6, time_zone=-7.0)
HOURS = np.arange("2026-06-21T05:30", "2026-06-21T19:00", 150, dtype="datetime64[m]")


@pytest.mark.parametrize("surface, rows, options", [
    (dict(tilt=25.0, aspect=170.0), True, ["--tilt", "25", "--aspect", "170"]),
    (dict(tracking="single-axis", gcr=0.35), dict(width=1.2, height=1.1),
     ["--single-axis", "--gcr", "0.35", "--row-width", "1.2", "--row-height", "1.1"]),
    (dict(tracking="single-axis", gcr=0.5), dict(front_ground="rows"),
     ["--single-axis", "--gcr", "0.5", "--front-ground", "rows"]),
])
@pytest.mark.parametrize("units", ["energy", "photon-energy"])
def test_rear_and_front_are_the_commands(surface, rows, options, units):
    program = command("MARLUX_COMMAND")
    sky = marlux.spectrum(time=HOURS, units=units, rows=rows, **surface, **SITE)
    parts = list(marlux.spectrum_chunks(time=HOURS, units=units, rows=rows, chunk_elements=2, **surface, **SITE))
    for k, when in enumerate(HOURS):
        run = subprocess.run([program, "--lat", "35", "--lon", "-106.6", "--tz", "-7", "--time", str(when),
                              "--units", units, "--format", "csv", "--rows", *options],
                             capture_output=True, text=True, check=True)
        bands = np.array([[np.float32(v) for v in row] for row in list(csv.reader(io.StringIO(run.stdout)))[1:]])
        for column, field in ((3, "diffuse"), (4, "global_"), (5, "rear"), (6, "rear_ground")):
            assert np.array_equal(bands[:, column].view(np.uint32),
                                  getattr(sky, field)[k].astype(np.float32).view(np.uint32)), (field, str(when))
    chunked = np.concatenate([part.rear for _, part in parts])
    assert np.array_equal(chunked.view(np.uint32), sky.rear.view(np.uint32))


RIDGE = ([0.0, 90.0, 200.0, 280.0], [25.0, 12.0, 4.0, 30.0])


@pytest.mark.parametrize("surface, rows, options", [
    (dict(tilt=25.0, aspect=170.0), True, ["--tilt", "25", "--aspect", "170"]),
    (dict(tracking="single-axis", gcr=0.35), dict(front_ground="rows"),
     ["--single-axis", "--gcr", "0.35", "--front-ground", "rows"]),
])
def test_rows_under_a_skyline_are_the_commands(tmp_path, surface, rows, options):
    ridge = tmp_path / "ridge.csv"
    ridge.write_text("".join(f"{a},{e}\n" for a, e in zip(*RIDGE)))
    sky = marlux.spectrum(time=HOURS, rows=rows, horizon=RIDGE, **surface, **SITE)
    # Both sides of the skyline: hours with the sun behind it and above it.
    assert sky.horizon_blocked.any() and not sky.horizon_blocked[sky.status == 0].all()
    for k, when in enumerate(HOURS):
        run = subprocess.run([command("MARLUX_COMMAND"), "--lat", "35", "--lon", "-106.6", "--tz", "-7", "--time",
                              str(when), "--format", "csv", "--horizon", str(ridge), "--rows", *options],
                             capture_output=True, text=True, check=True)
        bands = np.array([[np.float32(v) for v in row] for row in list(csv.reader(io.StringIO(run.stdout)))[1:]])
        for column, field in ((2, "direct"), (3, "diffuse"), (4, "global_"), (5, "rear"), (6, "rear_ground")):
            assert np.array_equal(bands[:, column].view(np.uint32),
                                  getattr(sky, field)[k].astype(np.float32).view(np.uint32)), (field, str(when))


def test_rows_under_a_measured_sky_are_the_commands(tmp_path):
    from test_measured_sky import sky_file

    path = tmp_path / "sky.epw"
    sky_file(path)
    rows_csv, spectra_csv = tmp_path / "rows.csv", tmp_path / "spectra.csv"
    subprocess.run([command("MARLUX_COMMAND"), "--weather", str(path), "--sky", "measured", "--single-axis",
                    "--gcr", "0.4", "--rows", "--front-ground", "rows", "--output", str(rows_csv), "--spectra",
                    str(spectra_csv)], capture_output=True, text=True, check=True)
    table = list(csv.DictReader(io.StringIO(rows_csv.read_text())))
    bands = list(csv.reader(io.StringIO(spectra_csv.read_text())))[1:]
    front = np.array([np.float32(b[5]) for b in bands]).reshape(len(table), marlux.BANDS)
    result = marlux.read_weather(path).spectrum("measured", tracking="single-axis", gcr=0.4,
                                                rows=dict(front_ground="rows"))
    assert result.sky_measured.any()
    assert np.array_equal(result.global_.view(np.uint32), front.view(np.uint32))
    rear = marlux._marlux.broadband_totals(result.spectral_axis, result.rear)
    for k, row in enumerate(table):
        assert np.float32(row["rear_W_m2"]) == np.float32(rear[k]), (k, row["local_standard_time"])


def test_without_rows_nothing_is_added_and_the_front_stays():
    plain = marlux.spectrum(time=HOURS, tilt=25.0, **SITE)
    assert plain.rear is None and plain.rear_ground is None
    rows = marlux.spectrum(time=HOURS, tilt=25.0, rows=True, **SITE)
    assert np.array_equal(rows.global_.view(np.uint32), plain.global_.view(np.uint32))


@pytest.mark.parametrize("keywords, error, words", [
    (dict(tilt=95.0, rows=True), ValueError, "outside 0..90"),
    (dict(tracking=True, rows=True), ValueError, "sun-following"),
    (dict(rows=dict(gcr=1.0)), ValueError, "gcr 1"),
    (dict(rows=dict(height=0.5), tilt=60.0), ValueError, "row_height 0.5: the rows reach the ground"),
    (dict(rows=dict(front_ground="sky")), ValueError, "front_ground=sky"),
    (dict(rows=dict(depth=2.0)), TypeError, "depth"),
    (dict(rows="yes"), TypeError, "mapping"),
])
def test_settings_are_refused_before_any_work(keywords, error, words):
    with pytest.raises(error, match=words):
        marlux.spectrum(time=HOURS, **keywords, **SITE)


def test_dask_passes_the_rows_through():
    da = pytest.importorskip("dask.array")
    import marlux.dask

    surface = dict(tracking="single-axis", gcr=0.4)
    sky = marlux.spectrum(time=HOURS, rows=dict(front_ground="rows"), **surface, **SITE)
    lazy = marlux.dask.spectrum(time=da.from_array(HOURS, chunks=3), rows=dict(front_ground="rows"),
                                spectra=("global_", "rear", "rear_ground"), **surface, **SITE)
    for name in ("global_", "rear", "rear_ground"):
        assert np.array_equal(lazy[name].compute().view(np.uint32), getattr(sky, name).view(np.uint32)), name
    with pytest.raises(ValueError, match="need rows"):
        marlux.dask.spectrum(time=HOURS, spectra=("rear",), **SITE)

    # Under a measured sky of half the clear beam and twice its diffuse.
    totals = marlux.broadband(marlux.spectrum(time=HOURS, **SITE))
    measured = dict(dni=totals.direct * 0.5, dhi=totals.diffuse * 2.0)
    cloudy = marlux.spectrum(time=HOURS, rows=True, sky="measured", **measured, **surface, **SITE)
    assert not np.array_equal(cloudy.rear, marlux.spectrum(time=HOURS, rows=True, **surface, **SITE).rear)
    lazy = marlux.dask.spectrum(time=da.from_array(HOURS, chunks=3), rows=True, sky="measured",
                                dni=da.from_array(measured["dni"], chunks=3), dhi=measured["dhi"],
                                spectra=("global_", "rear"), **surface, **SITE)
    for name in ("global_", "rear"):
        assert np.array_equal(lazy[name].compute().view(np.uint32), getattr(cloudy, name).view(np.uint32)), name
