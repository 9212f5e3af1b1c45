"""marlux.dask on a local cluster of two worker processes: every chunk lands
where it belongs and holds the serial package call's bits."""

import time

import numpy as np
import pytest

import kestrum
import marlux

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import marlux.dask as marlux_dask  # noqa: E402  (needs dask)

from conftest import same_bits  # noqa: E402

# The installed distributed warns about its own use of tornado's event loop.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

LAT = np.linspace(38.0, 52.0, 5)[:, np.newaxis, np.newaxis]
LON = np.linspace(-6.0, 9.0, 3)[np.newaxis, :, np.newaxis]
HOURS = np.arange("2026-03-19T00", "2026-03-21T00", dtype="datetime64[h]")    # 48 hours, nights included
CHUNKS = (2, 2, 10)                                                            # uneven on every axis


@pytest.fixture(scope="module")
def client():
    started = time.monotonic()
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None, memory_limit="1GiB", silence_logs=40)
    with distributed.Client(cluster) as connected:
        print(f"cluster of 2 workers up in {time.monotonic() - started:.1f} s")
        yield connected
    cluster.close()


def test_spectra_on_two_workers_are_the_serial_call(client):
    aerosol = np.array([0.05, 0.1, -1.0])[np.newaxis, :, np.newaxis]     # one column of rejected elements
    lazy = marlux_dask.spectrum(LAT, LON, 1.0, HOURS, tilt=30.0, aerosol_depth=aerosol, chunks=CHUNKS)
    started = time.monotonic()
    computed = client.compute(lazy, sync=True)
    print(f"{LAT.size * LON.size * HOURS.size} spectra in {time.monotonic() - started:.2f} s")
    serial = marlux.spectrum(LAT, LON, 1.0, HOURS, tilt=30.0, aerosol_depth=aerosol)
    assert (serial.status[:, 2] == -2).all() and (serial.status[:, :2] == 0).all()
    for name, value in computed.items():
        assert same_bits(value, getattr(serial, name)), name


def test_broadband_and_zarr_store_on_two_workers(client, tmp_path):
    zarr = pytest.importorskip("zarr")
    xarray = pytest.importorskip("xarray")
    lazy = marlux_dask.broadband(LAT, LON, 1.0, HOURS, tracking=True, horizontal_global=True, chunks=CHUNKS)
    store = tmp_path / "grid.zarr"
    marlux_dask.to_zarr(lazy, store, dims=("lat", "lon", "time"), units={"global_": "W m-2"}, client=client,
                        coords={"latitude": ("lat", LAT.ravel()), "longitude": ("lon", LON.ravel()),
                                "time": HOURS})
    serial = marlux.spectrum(LAT, LON, 1.0, HOURS, tracking=True, horizontal_global=True)
    totals = marlux.broadband(serial)
    opened = xarray.open_zarr(store)
    assert opened.attrs["complete"] and opened["global_"].dims == ("lat", "lon", "time")
    assert (opened.time.values == HOURS).all() and opened.time.attrs["clock"] == "local standard time"
    assert opened.latitude.attrs["units"] == "degrees_north"
    for name in ("extraterrestrial", "direct", "diffuse", "global_", "global_horizontal"):
        assert np.array_equal(opened[name].values, getattr(totals, name)), name
        assert opened[name].attrs["units"] == "W m-2", name
    for name in marlux_dask.POSITION:
        assert same_bits(opened[name].values, getattr(serial, name)), name
    # An array derived from the results is added to the store.
    marlux_dask.to_zarr({"global_kw": lazy["global_"] / 1000.0}, store, dims=("lat", "lon", "time"), mode="a")
    added = xarray.open_zarr(store)
    assert np.array_equal(added.global_kw.values, totals.global_ / 1000.0) and "zenith" in added
    assert zarr.open_group(str(store), mode="r").attrs["complete"]


def test_spectra_store_opens_with_its_wavelengths(tmp_path):
    xarray = pytest.importorskip("xarray")
    pytest.importorskip("zarr")
    lazy = marlux_dask.spectrum(LAT, LON, 1.0, HOURS[:12], spectra=("global_",), units="photons",
                                chunks=(2, 3, 5))
    marlux_dask.to_zarr(lazy, tmp_path / "spectra.zarr", dims=("lat", "lon", "time"), workers=2)
    opened = xarray.open_zarr(tmp_path / "spectra.zarr")
    serial = marlux.spectrum(LAT, LON, 1.0, HOURS[:12], units="photons")
    assert opened.global_.dims == ("lat", "lon", "time", "wavelength")
    assert opened.global_.attrs["units"] == "photons cm-2 s-1 um-1"
    assert same_bits(opened.global_.values, serial.global_)
    assert same_bits(opened.wavelength.values, marlux.wavelengths())


def _fails_on_one_chunk(block, block_info=None):
    """Slow chunks around one that fails at once: the run must wait for the
    slow ones before it returns."""
    if block_info[0]["chunk-location"] == (1, 0, 1):
        raise RuntimeError("this chunk fails")
    time.sleep(0.3)
    return block


@pytest.mark.parametrize("mode", ["w", "a"])
def test_a_failing_chunk_leaves_the_old_store_as_it_was(tmp_path, mode):
    xarray = pytest.importorskip("xarray")
    pytest.importorskip("zarr")
    store = tmp_path / "grid.zarr"
    lazy = marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunks=CHUNKS)
    marlux_dask.to_zarr(lazy, store, dims=("lat", "lon", "time"))
    before = {path.relative_to(store): path.read_bytes() for path in store.rglob("*") if path.is_file()}
    failing = {"zenith_again": lazy["zenith"].map_blocks(_fails_on_one_chunk, dtype=np.float32)}
    if mode == "w":
        failing.update(lazy)
    with pytest.raises(RuntimeError, match="this chunk fails"):
        marlux_dask.to_zarr(failing, store, dims=("lat", "lon", "time"), mode=mode, workers=4)
    time.sleep(0.5)                     # a write still running would land now
    after = {path.relative_to(store): path.read_bytes() for path in store.rglob("*") if path.is_file()}
    assert after == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["grid.zarr"]
    assert xarray.open_zarr(store).attrs["complete"]


def test_a_failing_chunk_on_the_cluster_leaves_no_store(client, tmp_path):
    pytest.importorskip("zarr")

    def fails_on_one_chunk(block, block_info=None):          # sent by value to the workers
        import time as clock
        if block_info[0]["chunk-location"] == (0, 0, 0):
            raise RuntimeError("this chunk fails")
        clock.sleep(0.2)
        return block

    lazy = marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunks=CHUNKS)
    lazy["zenith"] = lazy["zenith"].map_blocks(fails_on_one_chunk, dtype=np.float32)
    with pytest.raises(RuntimeError, match="this chunk fails"):
        marlux_dask.to_zarr(lazy, tmp_path / "grid.zarr", dims=("lat", "lon", "time"), client=client)
    time.sleep(0.5)
    assert list(tmp_path.iterdir()) == []


def test_a_killed_run_leaves_no_store_that_reads_as_complete(tmp_path):
    """A run killed part-way cannot clean up: its partial store stays beside
    the target, hidden, and says it is not complete; the target is untouched."""
    zarr = pytest.importorskip("zarr")
    import os
    import signal
    import subprocess
    import sys
    import textwrap

    (tmp_path / "grid.zarr").mkdir()
    (tmp_path / "grid.zarr" / "old").write_text("the old store")
    script = textwrap.dedent(f"""
        import time, numpy as np, marlux.dask as md
        def slow(block):
            time.sleep(0.2)
            return block
        lazy = md.sun_position(np.linspace(40, 50, 8)[:, None], 3.0, 1.0,
                               np.arange("2026-01-01", "2026-01-03", dtype="datetime64[h]"), chunks=(1, 12))
        lazy["zenith"] = lazy["zenith"].map_blocks(slow, dtype=np.float32)
        md.to_zarr(lazy, {str(tmp_path / "grid.zarr")!r}, dims=("site", "time"), mode="w", workers=2)
    """)
    run = subprocess.Popen([sys.executable, "-c", script], env=dict(os.environ))
    deadline = time.monotonic() + 60
    partial = []
    while time.monotonic() < deadline and run.poll() is None:
        partial = [p for p in tmp_path.iterdir() if p.name.startswith(".grid.zarr.partial-")]
        if partial and list(partial[0].glob("written/*/0*")):
            break
        time.sleep(0.02)
    run.send_signal(signal.SIGKILL)
    run.wait()
    assert partial, "the run never started writing"
    assert (tmp_path / "grid.zarr" / "old").read_text() == "the old store"
    assert zarr.open_group(str(partial[0]), mode="r").attrs["complete"] is False


def test_a_deferred_store_appears_only_when_computed(tmp_path):
    pytest.importorskip("zarr")
    lazy = marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunks=CHUNKS)
    deferred = marlux_dask.to_zarr(lazy, tmp_path / "grid.zarr", dims=("lat", "lon", "time"), compute=False)
    assert not (tmp_path / "grid.zarr").exists()
    deferred.compute()
    import xarray
    assert same_bits(xarray.open_zarr(tmp_path / "grid.zarr").zenith.values,
                     kestrum.sun_position(LAT, LON, 1.0, HOURS).zenith)


def test_an_existing_store_is_refused_unless_replaced(tmp_path):
    pytest.importorskip("zarr")
    store = tmp_path / "grid.zarr"
    lazy = marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunks=CHUNKS)
    marlux_dask.to_zarr(lazy, store, dims=("lat", "lon", "time"))
    with pytest.raises(FileExistsError):
        marlux_dask.to_zarr(lazy, store, dims=("lat", "lon", "time"))
    marlux_dask.to_zarr({"zenith": lazy["zenith"]}, store, dims=("lat", "lon", "time"), mode="w")
    import xarray
    assert list(xarray.open_zarr(store).data_vars) == ["zenith"]


RIDGE = ([40.0, 100.0, 180.0, 260.0, 300.0], [3.0, 25.0, 8.0, 30.0, 2.0])


def test_measured_sky_skyline_and_rows_on_two_workers_are_the_serial_call(client, tmp_path):
    # A measured sky of less beam and more diffuse than the clear one, with an
    # hour of light at night and an hour without its beam, behind a ridge,
    # on bifacial rows: every field beside the spectra (float64, uint32 and
    # bool) comes back with the serial call's bits.
    clear = marlux.broadband(marlux.spectrum(LAT, LON, 1.0, HOURS, tilt=30.0))
    dni, dhi = clear.direct * 0.6, clear.diffuse * 1.5
    dhi[0, 0, 5] = 40.0
    dni[1, 1, 12] = np.nan
    settings = dict(tilt=30.0, sky="measured", dhi=dhi, horizon=RIDGE, rows=True)
    serial = marlux.spectrum(LAT, LON, 1.0, HOURS, dni=dni, **settings)
    flags = marlux.SKY_FLAGS
    assert {flags["missing"], flags["light_sun_down"], flags["derived"]} <= set(np.unique(serial.sky_flags))
    assert serial.horizon_blocked.any() and serial.sky_measured.any() and np.isnan(serial.clearness).any()
    lazy = marlux_dask.spectrum(LAT, LON, 1.0, HOURS, dni=dask.array.from_array(dni, chunks=CHUNKS),
                                chunks=CHUNKS, **settings)
    assert {"rear", "rear_ground", "sky_measured", "clearness", "sky_flags", "horizon_blocked"} <= set(lazy)
    computed = client.compute(lazy, sync=True)
    for name, value in computed.items():
        expected = getattr(serial, name)
        assert value.dtype == expected.dtype and value.shape == expected.shape, name
        assert np.array_equal(value.view(np.uint8), np.ascontiguousarray(expected).view(np.uint8)), name

    # Through a store and back, with their dtypes and meanings.
    xarray = pytest.importorskip("xarray")
    pytest.importorskip("zarr")
    chosen = {name: lazy[name] for name in ("global_", "rear", "sky_measured", "clearness", "sky_flags",
                                            "horizon_blocked")}
    marlux_dask.to_zarr(chosen, tmp_path / "sky.zarr", dims=("lat", "lon", "time"), client=client)
    opened = xarray.open_zarr(tmp_path / "sky.zarr")
    for name in chosen:
        expected = np.ascontiguousarray(getattr(serial, name))
        assert opened[name].dtype == expected.dtype, name
        assert np.array_equal(opened[name].values.view(np.uint8), expected.view(np.uint8)), name
    assert list(opened.sky_flags.attrs["flag_masks"]) == list(flags.values())
    assert opened.sky_flags.attrs["flag_meanings"].split() == list(flags)


def test_without_a_sky_or_skyline_the_results_are_as_before():
    lazy = marlux_dask.spectrum(LAT, LON, 1.0, HOURS[:6], chunks=(5, 3, 6))
    assert set(lazy) == set(marlux_dask.SPECTRA + marlux_dask.POSITION)


def test_sun_positions_with_dask_inputs(client):
    da = pytest.importorskip("dask.array")
    lat = da.from_array(np.linspace(-80, 80, 9), chunks=4)[:, np.newaxis]
    times = da.from_array(HOURS, chunks=16)
    computed = client.compute(marlux_dask.sun_position(lat, 20.0, 2.0, times), sync=True)
    serial = kestrum.sun_position(np.linspace(-80, 80, 9)[:, np.newaxis], 20.0, 2.0, HOURS)
    for name in marlux_dask.POSITION:
        assert same_bits(computed[name], getattr(serial, name)), name


def test_bad_arguments_raise_when_the_graph_is_built():
    with pytest.raises(ValueError):
        marlux_dask.spectrum(LAT, np.zeros(4), 1.0, HOURS)          # (5,1,1), (4,), (48,)
    with pytest.raises(ValueError):
        marlux_dask.spectrum(LAT, LON, 1.0, HOURS, units="lumens")
    with pytest.raises(TypeError):
        marlux_dask.spectrum(LAT, LON, 1.0, np.zeros((2, 6), int))
    with pytest.raises(ValueError, match="global_"):
        marlux_dask.spectrum(LAT, LON, 1.0, HOURS, spectra=("global",))
    # As the serial functions: no chunk of zero elements, no tracking by a float.
    with pytest.raises(ValueError):
        marlux_dask.broadband(LAT, LON, 1.0, HOURS, chunk_elements=0)
    with pytest.raises(ValueError):
        marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunk_elements=0)
    with pytest.raises(TypeError):
        marlux_dask.spectrum(LAT, LON, 1.0, HOURS, tracking=dask.array.from_array(np.array([0.5, 0.0])))
