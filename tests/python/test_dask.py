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
        assert same_bits(value, getattr(serial, "global_" if name == "global" else name)), name


def test_broadband_and_zarr_store_on_two_workers(client, tmp_path):
    zarr = pytest.importorskip("zarr")
    lazy = marlux_dask.broadband(LAT, LON, 1.0, HOURS, tracking=True, chunks=CHUNKS)
    store = tmp_path / "grid.zarr"
    client.compute(marlux_dask.to_zarr(lazy, str(store), units={"global": "W m-2"}, compute=False), sync=True)
    serial = marlux.spectrum(LAT, LON, 1.0, HOURS, tracking=True)
    totals = marlux.broadband(serial)
    written = zarr.open_group(str(store), mode="r")
    assert written["global"].attrs["units"] == "W m-2" and written.attrs["time"] == "local standard time"
    for name, field in (("extraterrestrial", "extraterrestrial"), ("direct", "direct"), ("diffuse", "diffuse"),
                        ("global", "global_")):
        assert np.array_equal(written[name][...], getattr(totals, field)), name
    for name in marlux_dask.POSITION:
        assert same_bits(written[name][...], getattr(serial, name)), name
    # An array derived from the results is written by Dask's own store.
    marlux_dask.to_zarr({"global_kw": lazy["global"] / 1000.0}, str(store), overwrite=False)
    assert np.array_equal(zarr.open_group(str(store), mode="r")["global_kw"][...], totals.global_ / 1000.0)
    assert "zenith" in zarr.open_group(str(store), mode="r")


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
    with pytest.raises(ValueError):
        marlux_dask.spectrum(LAT, LON, 1.0, HOURS, spectra=("global", "albedo"))
    # As the serial functions: no chunk of zero elements, no tracking by a float.
    with pytest.raises(ValueError):
        marlux_dask.broadband(LAT, LON, 1.0, HOURS, chunk_elements=0)
    with pytest.raises(ValueError):
        marlux_dask.sun_position(LAT, LON, 1.0, HOURS, chunk_elements=0)
    with pytest.raises(TypeError):
        marlux_dask.spectrum(LAT, LON, 1.0, HOURS, tracking=dask.array.from_array(np.array([0.5, 0.0])))
