"""Clear-sky spectra, broadband totals and sun positions over chunked Dask
arrays, and their output to Zarr stores.

Each function takes the arguments of ``marlux.spectrum`` (or
``kestrum.sun_position``), any of them NumPy or Dask arrays, broadcasts them
together, and returns a dict of lazy Dask arrays, one per result. Every chunk
is computed by the package's own batch loop, so each element is bit for bit
what the serial call gives, on any scheduler: threads, processes, or a
``distributed`` cluster of many machines.

Example
-------
>>> import numpy as np, marlux.dask
>>> lat = np.linspace(42.0, 51.0, 37)[:, None, None]
>>> lon = np.linspace(-5.0, 8.0, 53)[None, :, None]
>>> hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[h]")
>>> totals = marlux.dask.broadband(lat, lon, 1.0, hours, tilt=30.0, chunks=(4, 53, 730))
>>> marlux.dask.to_zarr(totals, "grid.zarr")        # doctest: +SKIP
"""

import dask.array as da
import numpy as np

import kestrum
import marlux
from kestrum import _arrays

__all__ = ["spectrum", "broadband", "sun_position", "to_zarr", "SPECTRA", "POSITION"]

#: The spectra ``spectrum`` can return (``global`` is global_ of marlux.Spectrum).
SPECTRA = ("extraterrestrial", "direct", "diffuse", "global")
#: The sun's position and the status, returned by every function here.
POSITION = ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected", "day_of_year", "status")
_INTEGERS = ("day_of_year", "status")

#: Elements per chunk when ``chunks`` is not given.
DEFAULT_CHUNK_ELEMENTS = {"spectrum": 4096, "broadband": 65536, "sun_position": 1 << 20}


def _instants(time):
    """The ``time`` argument as datetime64 (NumPy or Dask) and whether it is UTC."""
    if isinstance(time, da.Array):
        if time.dtype.kind != "M":
            raise TypeError(f"time as a Dask array must hold datetime64 instants, not {time.dtype}")
        return time, False
    read = _arrays.read_time(time)
    if read.instants is None:
        raise TypeError("marlux.dask takes instants as datetime64 values (or strings, or a pandas "
                        "DatetimeIndex), not as integer parts")
    return read.instants.astype("datetime64[s]"), read.utc


def _chunk_limit(chunk_elements, kind):
    """Elements per chunk: the default of the kind, or the caller's (a whole number, at least 1)."""
    return DEFAULT_CHUNK_ELEMENTS[kind] if chunk_elements is None else _arrays.chunk_size(chunk_elements)


def _checked(name, value):
    """A real-valued argument, checked as the serial functions check it."""
    if isinstance(value, da.Array):
        if value.dtype.kind not in "iuf":
            raise TypeError(f"{name} must hold real numbers, not {value.dtype}")
        return value.astype(np.float32)
    return _arrays.real(name, value)


def _layout(arrays, chunks, chunk_elements):
    """The batch shape and chunks, the array arguments as Dask arrays chunked
    along the axes they span (and broadcast by Dask along the others, so that
    a chunk of the result costs one task, not one per argument), and the
    scalar arguments."""
    shapes = {name: tuple(a.shape) for name, a in arrays.items()}
    shape = _arrays.batch_shape(shapes)
    if not shape:
        raise ValueError("marlux.dask needs at least one argument that is an array; for one element call "
                         "marlux.spectrum or kestrum.sun_position")
    if chunks is None:
        chunks = "auto"
        limit = _arrays.chunk_size(chunk_elements) * 4
    else:
        limit = None
    chunks = da.core.normalize_chunks(chunks, shape, limit=limit, dtype=np.float32)
    laid_out, scalars = {}, {}
    for name, value in arrays.items():
        if not isinstance(value, da.Array):
            value = np.asarray(value)
            if value.ndim == 0:
                scalars[name] = value
                continue
            value = da.from_array(value, chunks=-1)
        offset = len(shape) - value.ndim
        laid_out[name] = value.rechunk(tuple(chunks[offset + k] if value.shape[k] != 1 else -1
                                             for k in range(value.ndim)))
    return shape, chunks, laid_out, scalars


def _block_inputs(names, blocks, scalars, utc):
    inputs = dict(zip(names, blocks))
    inputs.update(scalars)
    if isinstance(inputs["time_zone"], np.ndarray) and inputs["time_zone"].dtype == object:
        inputs["time_zone"] = inputs["time_zone"][()]  # a zone name
    shape = np.broadcast_shapes(*(np.shape(value) for name, value in inputs.items() if name != "time_zone"),
                                np.shape(inputs["time_zone"]) if not isinstance(inputs["time_zone"],
                                                                                _arrays.ZoneName) else ())
    # The instants as given; the serial functions hand them to the libraries.
    time = np.broadcast_to(np.asarray(inputs["time"]), shape)
    inputs["time"] = _arrays.UtcInstants(time) if utc else time
    return inputs


def _spectrum_block(*blocks, names, scalars, constants, keep, utc, threads):
    inputs = _block_inputs(names, blocks, scalars, utc)
    result = marlux.spectrum(**inputs, **constants, threads=threads)
    shape = inputs["time"].shape
    columns = [np.asarray(getattr(result, "global_" if name == "global" else name), np.float32).reshape(
        shape + (-1,)) for name in keep]
    columns += [np.asarray(getattr(result, name)).astype(np.float32).reshape(shape + (1,)) for name in POSITION]
    return np.concatenate(columns, axis=-1)


def _broadband_block(*blocks, names, scalars, constants, utc, threads):
    inputs = _block_inputs(names, blocks, scalars, utc)
    packed = np.empty(inputs["time"].shape + (len(SPECTRA) + len(POSITION),), np.float64)
    # The spectra of a few thousand elements at a time: only the totals of the
    # whole block are ever held.
    for index, part in marlux.spectrum_chunks(**inputs, **constants, chunk_elements=4096, threads=threads):
        columns = [np.asarray(t, np.float64) for t in marlux.broadband(part)]
        columns += [np.asarray(getattr(part, name)).astype(np.float64) for name in POSITION]
        packed[index] = np.stack(columns, axis=-1)
    return packed


def _position_block(*blocks, names, scalars, utc, threads):
    inputs = _block_inputs(names, blocks, scalars, utc)
    result = kestrum.sun_position(**inputs, threads=threads)
    return np.stack([np.asarray(getattr(result, name)).astype(np.float64) for name in POSITION], axis=-1)


def _unpack(packed, widths, dtypes):
    """Slices the packed trailing axis (every result of an element side by
    side) back into one array per result. Each slice remembers where it came
    from, so that ``to_zarr`` can write all of them in one task per chunk."""
    out = {}
    start = 0
    for name, width in widths.items():
        dtype = np.dtype(dtypes.get(name, packed.dtype))
        if width == 1:
            out[name] = packed[..., start].astype(dtype)
        else:
            out[name] = packed[..., start:start + width]
        out[name]._marlux_packed = (packed, start, width, dtype)
        start += width
    return out


def _array_arguments(latitude, longitude, time_zone, time, pressure, temperature, **more):
    time, utc = _instants(time)
    arrays = {"latitude": latitude, "longitude": longitude, "time_zone": time_zone, "pressure": pressure,
              "temperature": temperature, **more}
    arrays = {name: _checked(name, value) for name, value in arrays.items() if name != "time_zone"}
    zone = time_zone if isinstance(time_zone, da.Array) else _arrays.time_zone(time_zone)
    arrays["time_zone"] = _checked("time_zone", zone) if not isinstance(zone, _arrays.ZoneName) else zone
    arrays["time"] = time
    return arrays, utc


def _spectral_arguments(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect, tracking,
                        aerosol_depth, angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength,
                        units, tracker=None):
    more = dict(tilt=tilt, aspect=aspect, aerosol_depth=aerosol_depth, water=water)
    for name, value in (("angstrom", angstrom), ("asymmetry", asymmetry), ("ozone", ozone)):
        if value is not None:
            more[name] = value
    arrays, utc = _array_arguments(latitude, longitude, time_zone, time, pressure, temperature, **more)
    # Rows turning about one axis: each task turns them itself, the tracker's
    # settings going with the constants.
    single_axis = not isinstance(tracking, da.Array) and marlux._pv.is_single_axis(tracking, tracker or {})
    if isinstance(tracking, da.Array):
        if tracking.dtype.kind not in "biu":
            raise TypeError("tracking must be True, False or an array of booleans, "
                            f"not a Dask array of {tracking.dtype}")
        arrays["tracking"] = tracking.astype(bool)
    elif not single_axis:
        arrays["tracking"] = _arrays.flag("tracking", tracking)
    # The reflectance and the unit system hold for the whole batch; checked here
    # by the serial code's own rules, before any chunk is computed.
    marlux._ground(reflectance, reflectance_wavelength)
    code = marlux._units(units)
    if np.ndim(code) != 0:
        raise ValueError("marlux.dask takes one unit system for the whole batch")
    constants = {"reflectance": reflectance, "reflectance_wavelength": reflectance_wavelength, "units": int(code)}
    if single_axis:
        constants.update(tracking=tracking, **marlux._pv.tracker_keywords(tracker))
    return arrays, utc, constants


def spectrum(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
             temperature=kestrum.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
             aerosol_depth=marlux.DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
             water=marlux.DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
             spectra=SPECTRA, chunks=None, chunk_elements=None, threads=1, **tracker):
    """Clear-sky spectra and the sun's position as lazy Dask arrays.

    Takes the arguments of ``marlux.spectrum`` (``tracking="single-axis"`` with
    its tracker keywords included); the site, time, weather,
    surface and atmosphere arguments may be Dask arrays (time as datetime64),
    ``reflectance``, ``reflectance_wavelength`` and ``units`` hold for the
    whole batch.

    Parameters
    ----------
    spectra : sequence of str, optional
        Which of "extraterrestrial", "direct", "diffuse" and "global" to
        return (all four by default).
    chunks : optional
        Chunks of the batch axes, as Dask takes them; by default chunks of
        about ``chunk_elements`` elements (4096).
    threads : int, optional
        Threads of the batch loop inside each task (1 by default: the
        scheduler runs tasks side by side).

    Returns
    -------
    dict of dask.array.Array
        The chosen spectra (batch shape plus 122 bands, float32) and
        ``zenith``, ``azimuth``, ``air_mass``, ``air_mass_pressure_corrected``
        (float32), ``day_of_year`` and ``status`` (int32), of the batch shape.
    """
    keep = tuple(spectra)
    unknown = [s for s in keep if s not in SPECTRA]
    if unknown:
        raise ValueError(f"spectra must be among {', '.join(SPECTRA)}, not {unknown[0]!r}")
    threads = _arrays.thread_count(threads)
    arrays, utc, constants = _spectral_arguments(latitude, longitude, time_zone, time, pressure, temperature,
                                                 tilt, aspect, tracking, aerosol_depth, angstrom, asymmetry,
                                                 ozone, water, reflectance, reflectance_wavelength, units,
                                                 tracker)
    limit = _chunk_limit(chunk_elements, "spectrum")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    widths = {**{name: marlux.BANDS for name in keep}, **{name: 1 for name in POSITION}}
    packed = da.map_blocks(_spectrum_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars,
                           constants=constants, keep=keep, utc=utc, threads=threads, new_axis=len(shape),
                           chunks=chunks + ((sum(widths.values()),),), dtype=np.float32,
                           meta=np.empty((0,) * (len(shape) + 1), np.float32), name="marlux-spectrum")
    return _unpack(packed, widths, {name: np.int32 for name in _INTEGERS})


def broadband(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
              temperature=kestrum.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
              aerosol_depth=marlux.DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
              water=marlux.DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, chunks=None,
              chunk_elements=None, threads=1, **tracker):
    """Broadband totals (W/m2) and the sun's position as lazy Dask arrays.

    Takes the arguments of ``spectrum`` (in energy units). The spectra are
    computed chunk by chunk and integrated as ``marlux.broadband`` does; only
    the totals leave the task.

    Returns
    -------
    dict of dask.array.Array
        ``extraterrestrial``, ``direct``, ``diffuse`` and ``global`` (float64,
        W/m2) and the fields of ``POSITION``, all of the batch shape.
    """
    threads = _arrays.thread_count(threads)
    arrays, utc, constants = _spectral_arguments(latitude, longitude, time_zone, time, pressure, temperature,
                                                 tilt, aspect, tracking, aerosol_depth, angstrom, asymmetry,
                                                 ozone, water, reflectance, reflectance_wavelength, "energy",
                                                 tracker)
    limit = _chunk_limit(chunk_elements, "broadband")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    widths = {**{name: 1 for name in SPECTRA}, **{name: 1 for name in POSITION}}
    dtypes = {**{name: np.float64 for name in SPECTRA}, **{name: np.float32 for name in POSITION},
              **{name: np.int32 for name in _INTEGERS}}
    packed = da.map_blocks(_broadband_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars,
                           constants=constants,
                           utc=utc, threads=threads, new_axis=len(shape), chunks=chunks + ((len(widths),),),
                           dtype=np.float64, meta=np.empty((0,) * (len(shape) + 1), np.float64),
                           name="marlux-broadband")
    return _unpack(packed, widths, dtypes)


def sun_position(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
                 temperature=kestrum.DEFAULT_TEMPERATURE, *, chunks=None, chunk_elements=None, threads=1):
    """``kestrum.sun_position`` as lazy Dask arrays (a dict of the fields of ``POSITION``)."""
    threads = _arrays.thread_count(threads)
    arrays, utc = _array_arguments(latitude, longitude, time_zone, time, pressure, temperature)
    limit = _chunk_limit(chunk_elements, "sun_position")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    widths = {name: 1 for name in POSITION}
    packed = da.map_blocks(_position_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars, utc=utc,
                           threads=threads, new_axis=len(shape), chunks=chunks + ((len(widths),),), dtype=np.float64,
                           meta=np.empty((0,) * (len(shape) + 1), np.float64), name="kestrum-position")
    return _unpack(packed, widths, {**{name: np.float32 for name in POSITION},
                                    **{name: np.int32 for name in _INTEGERS}})


_UNITS = {"zenith": "degree", "azimuth": "degree", "air_mass": "1", "air_mass_pressure_corrected": "1",
          "day_of_year": "1", "status": "1"}


def _write_block(block, targets, layout, block_info=None):
    """Writes one chunk of a packed array into the Zarr arrays at its place."""
    where = tuple(slice(start, stop) for start, stop in block_info[0]["array-location"][:-1])
    for name, target in targets.items():
        start, width, dtype = layout[name]
        part = block[..., start] if width == 1 else block[..., start:start + width]
        target[where] = part.astype(dtype)
    return np.zeros((1,) * block.ndim, np.int8)


def to_zarr(arrays, store, *, units=None, attrs=None, compute=True, overwrite=True):
    """Writes a dict of Dask arrays (as these functions return) to a Zarr group.

    Each array becomes a Zarr array of the same name, chunked as the Dask
    array. Results of one function call are written in one pass, one task per
    chunk of the model (which computes the chunk once for all its results).
    ``units`` maps names to the ``units`` attribute of their Zarr array (the
    sun's position has its own already); ``attrs`` are stored on the group.
    With ``overwrite=False`` the arrays are added to an existing group. With
    ``compute=False`` nothing is computed: the returned Dask object (or list
    of them) does it, for instance through a distributed Client, to show
    progress.
    """
    import zarr

    units = {**_UNITS, **(units or {})}
    group = zarr.open_group(store, mode="w" if overwrite else "a")
    group.attrs.update({"time": "local standard time", **(attrs or {})})
    packed = {}  # the name of a packed source: (source, {name: target}, {name: layout})
    sources, targets = [], []
    for name, array in arrays.items():
        regular = array.rechunk(array.chunksize)   # Zarr needs regular chunks
        target = group.create_dataset(name, shape=regular.shape, chunks=regular.chunksize, dtype=regular.dtype,
                                      overwrite=True)
        if name in units:
            target.attrs["units"] = units[name]
        # A chunk of the packed source may fill Zarr chunks only if the chunks
        # are the same: two tasks never write one Zarr chunk.
        origin = getattr(array, "_marlux_packed", None)
        if origin is not None and origin[0].chunks[:-1] == regular.chunks[:origin[0].ndim - 1]:
            source, start, width, dtype = origin
            entry = packed.setdefault(source.name, (source, {}, {}))
            entry[1][name] = target
            entry[2][name] = (start, width, dtype)
        else:
            sources.append(regular)
            targets.append(target)
    writes = [da.map_blocks(_write_block, source, targets=to, layout=layout,
                            chunks=tuple((1,) * len(c) for c in source.chunks), dtype=np.int8,
                            meta=np.empty((0,) * source.ndim, np.int8), name="marlux-zarr-write")
              for source, to, layout in packed.values()]
    if sources:
        writes.append(da.store(sources, targets, lock=False, compute=False, return_stored=False))
    import dask

    if compute:
        dask.compute(*writes)
        return None
    return writes[0] if len(writes) == 1 else writes
