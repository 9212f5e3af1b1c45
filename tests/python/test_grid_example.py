"""examples/national_grid.py as a user runs it: bad arguments refused at once,
an existing store kept unless --overwrite, a grid of rejected elements a
failure, and a store that xarray opens."""

import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

pytest.importorskip("distributed")
xarray = pytest.importorskip("xarray")
pytest.importorskip("zarr")

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "national_grid.py"
SMALL = ["--latitudes", "44", "45", "--longitudes", "0", "1", "--spacing", "0.5", "--days", "2",
         "--workers", "1", "--hours-per-chunk", "12"]


def run(tmp_path, *arguments, timeout=120):
    # Standard error is a pipe here, not a terminal: no progress bar at all.
    return subprocess.run([sys.executable, str(EXAMPLE), *arguments], cwd=tmp_path, capture_output=True,
                          text=True, timeout=timeout, env=dict(os.environ))


@pytest.mark.parametrize("arguments, words", [
    (["--workers", "0"], "--workers must be at least 1"),
    (["--days", "400"], "runs past the end of 2026"),
    (["--days", "366", "--year", "2026"], "runs past the end of 2026"),
    (["--days", "0"], "--days must be at least 1"),
    (["--day-step", "0"], "--day-step"),
    (["--hours-per-chunk", "0"], "--hours-per-chunk"),
    (["--latitudes", "51", "42"], "south edge first"),
])
def test_bad_arguments_are_refused_before_any_work(tmp_path, arguments, words):
    done = run(tmp_path, *arguments, timeout=30)
    assert done.returncode == 2 and words in done.stderr
    assert list(tmp_path.iterdir()) == []


def test_a_store_is_written_kept_and_replaced_only_when_asked(tmp_path):
    first = run(tmp_path, *SMALL, "--output", "grid.zarr")
    assert first.returncode == 0, first.stderr
    assert "\r" not in first.stdout + first.stderr
    opened = xarray.open_zarr(tmp_path / "grid.zarr")
    assert opened.global_.dims == ("lat", "lon", "time") and opened.attrs["complete"]
    assert opened.time.size == 48 and np.array_equal(opened.latitude.values, [44.0, 44.5, 45.0])
    assert int(opened.status.max()) == 0
    stamp = (tmp_path / "grid.zarr" / ".zattrs").stat().st_mtime_ns
    again = run(tmp_path, *SMALL, "--output", "grid.zarr", timeout=30)
    assert again.returncode == 2 and "--overwrite" in again.stderr
    assert (tmp_path / "grid.zarr" / ".zattrs").stat().st_mtime_ns == stamp
    replaced = run(tmp_path, *SMALL, "--days", "1", "--output", "grid.zarr", "--overwrite")
    assert replaced.returncode == 0, replaced.stderr
    assert xarray.open_zarr(tmp_path / "grid.zarr").time.size == 24
    assert sorted(p.name for p in tmp_path.iterdir()) == ["grid.zarr"]


def test_a_grid_whose_every_element_is_rejected_fails(tmp_path):
    done = run(tmp_path, *SMALL, "--year", "2060", "--output", "rejected.zarr")
    assert done.returncode == 1
    assert "every element was rejected" in done.stderr and "1950..2050" in done.stderr
