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
>>> marlux.dask.to_zarr(totals, "grid.zarr", dims=("lat", "lon", "time"),
...                     coords={"time": hours})              # doctest: +SKIP

The results' names are those of ``marlux.Spectrum``: the plane's global
irradiance is ``global_`` here too.
"""

import os
import sys
import time as _time
import uuid

import dask.array as da
import numpy as np

import marlux
from kestrum._common import _arrays, _datasets

__all__ = ["spectrum", "broadband", "sun_position", "to_zarr", "average_photon_energy", "period_measures", "SPECTRA",
           "POSITION", "DEFAULT_CHUNK_ELEMENTS"]


def __dir__():
    # The interface, not the names the module works with (np, da, os).
    return sorted(__all__)

#: The spectra ``spectrum`` can return, by the names of ``marlux.Spectrum``
#: (``global_horizontal``: the global irradiance on the horizontal plane, at
#: the cost of a second call of the export per element).
SPECTRA = ("extraterrestrial", "direct", "diffuse", "global_")
_ALL_SPECTRA = SPECTRA + ("global_horizontal", "rear", "rear_ground")
#: The sun's position, the status and the night flag, returned by every function here.
POSITION = ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected", "day_of_year", "status",
            "sun_far_below")
_INTEGERS = ("day_of_year", "status")
_DTYPES = {**{name: np.float32 for name in POSITION}, **{name: np.int32 for name in _INTEGERS},
           "sun_far_below": np.bool_}
# The fields of each element beside its spectra that a measured sky (sky=) and
# a horizon profile (horizon=) add, as marlux.Spectrum holds them. They travel
# in a float64 pack of their own, which holds every value of their dtypes.
_SKY_FIELDS = ("sky_measured", "clearness", "sky_flags")
_FLAG_DTYPES = {"sky_measured": np.bool_, "clearness": np.float64, "sky_flags": np.uint32,
                "horizon_blocked": np.bool_}
_FLAG_ATTRS = {
    "sky_measured": {"long_name": "1: the spectra carry the measured sky; 0: the clear sky"},
    "clearness": {"units": "1",
                  "long_name": "clearness index: measured global / extraterrestrial on the horizontal"},
    "sky_flags": {"long_name": "what the measured sky of the element has",
                  "flag_masks": list(marlux.SKY_FLAGS.values()), "flag_meanings": " ".join(marlux.SKY_FLAGS)},
    "horizon_blocked": {"long_name": "1: the sun up behind the horizon profile, its beam and circumsolar "
                                     "light blocked; 0: not"},
}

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


def _spectrum_block(*blocks, names, scalars, constants, keep, flags, utc, threads):
    """The chunk's spectra and position as one float32 pack; with ``flags``,
    the pair of it and a float64 pack of those fields."""
    inputs = _block_inputs(names, blocks, scalars, utc)
    result = marlux.spectrum(**inputs, **constants, horizontal_global="global_horizontal" in keep,
                             threads=threads)
    shape = inputs["time"].shape
    columns = [np.asarray(getattr(result, name), np.float32).reshape(shape + (-1,)) for name in keep]
    columns += [np.asarray(getattr(result, name)).astype(np.float32).reshape(shape + (1,)) for name in POSITION]
    packed = np.concatenate(columns, axis=-1)
    if not flags:
        return packed
    fields = [np.asarray(getattr(result, name)).astype(np.float64).reshape(shape + (1,)) for name in flags]
    return packed, np.concatenate(fields, axis=-1)


def _part(pair, index):
    return pair[index]


def _broadband_block(*blocks, names, scalars, constants, horizontal, utc, threads):
    inputs = _block_inputs(names, blocks, scalars, utc)
    packed = np.empty(inputs["time"].shape + (len(SPECTRA) + horizontal + len(POSITION),), np.float64)
    # The spectra of a few thousand elements at a time: only the totals of the
    # whole block are ever held.
    for index, part in marlux.spectrum_chunks(**inputs, **constants, horizontal_global=horizontal,
                                              chunk_elements=4096, threads=threads):
        columns = [np.asarray(t, np.float64) for t in marlux.broadband(part) if t is not None]
        columns += [np.asarray(getattr(part, name)).astype(np.float64) for name in POSITION]
        packed[index] = np.stack(columns, axis=-1)
    return packed


def _position_block(*blocks, names, scalars, utc, threads):
    import kestrum

    inputs = _block_inputs(names, blocks, scalars, utc)
    result = kestrum.sun_position(**inputs, threads=threads)
    return np.stack([np.asarray(getattr(result, name)).astype(np.float64) for name in POSITION], axis=-1)


def _unpack(packed, widths, dtypes, attrs):
    """Slices the packed trailing axis (every result of an element side by
    side) back into one array per result. Each slice remembers where it came
    from, so that ``to_zarr`` can write all of them in one task per chunk, and
    its CF attributes (units, long name)."""
    out = {}
    start = 0
    for name, width in widths.items():
        dtype = np.dtype(dtypes.get(name, packed.dtype))
        if width == 1:
            out[name] = packed[..., start].astype(dtype)
        else:
            out[name] = packed[..., start:start + width]
        out[name]._marlux_packed = (packed, start, width, dtype)
        out[name]._marlux_attrs = attrs.get(name, {})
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
                        units, tracker=None, horizon=None, rows=None):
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
    if horizon is not None:
        # Checked here; each task reads the points again (they travel as arrays).
        profile = marlux._horizon(horizon)
        constants["horizon"] = (np.asarray(profile.azimuth), np.asarray(profile.elevation))
    if single_axis:
        constants.update(tracking=tracking, **marlux._pv.tracker_keywords(tracker))
    if rows is not None and rows is not False:
        # Checked here where the surface is known; each task checks its own part again.
        if not any(isinstance(a, da.Array) for a in (tilt, tracking)):
            marlux._rows(rows, tilt, tracking, tracker or {}, horizon)
        constants["rows"] = rows
    return arrays, utc, constants


def spectrum(latitude, longitude, time_zone, time, pressure=marlux.DEFAULT_PRESSURE,
             temperature=marlux.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
             aerosol_depth=marlux.DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
             water=marlux.DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
             spectra=None, horizon=None, rows=None, chunks=None, chunk_elements=None, threads=1, sky=None,
             ghi=None, dni=None, dhi=None, sky_precision=None, **tracker):
    """Clear-sky spectra and the sun's position as lazy Dask arrays.

    Takes the arguments of ``marlux.spectrum`` (``tracking="single-axis"`` with
    its tracker keywords included); the site, time, weather,
    surface and atmosphere arguments may be Dask arrays (time as datetime64),
    ``reflectance``, ``reflectance_wavelength``, ``units`` and ``horizon``
    hold for the whole batch (the spectra are those under the horizon
    profile, and ``horizon_blocked`` is among the results). With ``sky`` the
    spectra are those of the measured sky of ``ghi``, ``dni`` and ``dhi``
    (which may be Dask arrays; ``sky_precision`` holds for the whole batch),
    as ``marlux.spectrum`` gives them, and ``sky_measured``, ``clearness``
    and ``sky_flags`` are among the results.

    Parameters
    ----------
    spectra : sequence of str, optional
        Which of "extraterrestrial", "direct", "diffuse" and "global_" to
        return (all four by default, and with ``rows`` "rear" and
        "rear_ground" too), and "global_horizontal" for the global
        irradiance on the horizontal plane beside the plane's (a second call
        of the export per element).
    rows : bool or mapping, optional
        Bifacial rows, as ``marlux.spectrum`` takes them (for the whole batch).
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
        (float32), ``day_of_year`` and ``status`` (int32) and ``sun_far_below``
        (bool), of the batch shape; with ``sky``, ``sky_measured`` (bool),
        ``clearness`` (float64) and ``sky_flags`` (uint32), and with
        ``horizon``, ``horizon_blocked`` (bool), of the batch shape too. Every
        element is bit for bit ``marlux.spectrum``'s.
    """
    with_rows = rows is not None and rows is not False
    keep = tuple(spectra) if spectra is not None else SPECTRA + (("rear", "rear_ground") if with_rows else ())
    unknown = [s for s in keep if s not in _ALL_SPECTRA]
    if unknown:
        hint = " (the global irradiance is global_, as in marlux.Spectrum)" if "global" in unknown else ""
        raise ValueError(f"spectra must be among {', '.join(_ALL_SPECTRA)}, not {unknown[0]!r}{hint}")
    if not with_rows and ("rear" in keep or "rear_ground" in keep):
        raise ValueError("the rear spectra need rows=")
    threads = _arrays.thread_count(threads)
    arrays, utc, constants = _spectral_arguments(latitude, longitude, time_zone, time, pressure, temperature,
                                                 tilt, aspect, tracking, aerosol_depth, angstrom, asymmetry,
                                                 ozone, water, reflectance, reflectance_wavelength, units,
                                                 tracker, horizon, rows)
    marlux._measured(sky, *(None if v is None else np.zeros(()) for v in (ghi, dni, dhi)), sky_precision)
    for name, value in (("ghi", ghi), ("dni", dni), ("dhi", dhi)):
        if value is not None:
            # The measured sky in double precision, as the command reads it.
            arrays[name] = value.astype(np.float64) if isinstance(value, da.Array) else np.asarray(value, np.float64)
    if sky is not None:
        constants.update(sky=sky, sky_precision=sky_precision)
    limit = _chunk_limit(chunk_elements, "spectrum")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    widths = {**{name: marlux.BANDS for name in keep}, **{name: 1 for name in POSITION}}
    flags = (_SKY_FIELDS if sky is not None else ()) + (("horizon_blocked",) if horizon is not None else ())
    meta = np.empty((0,) * (len(shape) + 1), np.float32)
    packed = da.map_blocks(_spectrum_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars,
                           constants=constants, keep=keep, flags=flags, utc=utc, threads=threads,
                           new_axis=len(shape), chunks=chunks + ((sum(widths.values()),),), dtype=np.float32,
                           meta=meta, name="marlux-spectrum")
    spectral = marlux.SPECTRUM_UNITS[constants["units"]]
    attrs = {name: {"units": "W m-2 um-1" if name == "extraterrestrial" else spectral,
                    "long_name": marlux._SPECTRUM_LONG_NAMES[name]} for name in keep}
    if not flags:
        return _unpack(packed, widths, _DTYPES, {**_datasets.POSITION_ATTRS, **attrs})
    # Each task gives both packs; the two arrays below take their part of it,
    # so a chunk is computed once for both.
    both = packed
    packed = da.map_blocks(_part, both, 0, chunks=both.chunks, dtype=np.float32, meta=meta,
                           name="marlux-spectrum-spectra")
    fields = da.map_blocks(_part, both, 1, chunks=chunks + ((len(flags),),), dtype=np.float64,
                           meta=np.empty((0,) * (len(shape) + 1), np.float64), name="marlux-spectrum-flags")
    out = _unpack(packed, widths, _DTYPES, {**_datasets.POSITION_ATTRS, **attrs})
    out.update(_unpack(fields, {name: 1 for name in flags}, _FLAG_DTYPES, _FLAG_ATTRS))
    return out


def broadband(latitude, longitude, time_zone, time, pressure=marlux.DEFAULT_PRESSURE,
              temperature=marlux.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
              aerosol_depth=marlux.DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
              water=marlux.DEFAULT_WATER, reflectance=None, reflectance_wavelength=None,
              horizontal_global=False, horizon=None, chunks=None, chunk_elements=None, threads=1, **tracker):
    """Broadband totals (W/m2) and the sun's position as lazy Dask arrays.

    Takes the arguments of ``spectrum`` (in energy units). The spectra are
    computed chunk by chunk and integrated as ``marlux.broadband`` does; only
    the totals leave the task.

    Returns
    -------
    dict of dask.array.Array
        ``extraterrestrial``, ``direct``, ``diffuse`` and ``global_`` (float64,
        W/m2), with ``horizontal_global=True`` also ``global_horizontal`` (a
        second call of the export per element), and the fields of
        ``POSITION``, all of the batch shape.
    """
    threads = _arrays.thread_count(threads)
    arrays, utc, constants = _spectral_arguments(latitude, longitude, time_zone, time, pressure, temperature,
                                                 tilt, aspect, tracking, aerosol_depth, angstrom, asymmetry,
                                                 ozone, water, reflectance, reflectance_wavelength, "energy",
                                                 tracker, horizon)
    limit = _chunk_limit(chunk_elements, "broadband")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    horizontal = bool(horizontal_global)
    totals = SPECTRA + (("global_horizontal",) if horizontal else ())
    widths = {**{name: 1 for name in totals}, **{name: 1 for name in POSITION}}
    dtypes = {**{name: np.float64 for name in totals}, **_DTYPES}
    packed = da.map_blocks(_broadband_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars,
                           constants=constants, horizontal=horizontal,
                           utc=utc, threads=threads, new_axis=len(shape), chunks=chunks + ((len(widths),),),
                           dtype=np.float64, meta=np.empty((0,) * (len(shape) + 1), np.float64),
                           name="marlux-broadband")
    attrs = {name: {"units": "W m-2", "long_name": marlux._SPECTRUM_LONG_NAMES[name].replace(" spectral", "")}
             for name in totals}
    return _unpack(packed, widths, dtypes, {**_datasets.POSITION_ATTRS, **attrs})


def sun_position(latitude, longitude, time_zone, time, pressure=marlux.DEFAULT_PRESSURE,
                 temperature=marlux.DEFAULT_TEMPERATURE, *, chunks=None, chunk_elements=None, threads=1):
    """``kestrum.sun_position`` as lazy Dask arrays (a dict of the fields of ``POSITION``)."""
    threads = _arrays.thread_count(threads)
    arrays, utc = _array_arguments(latitude, longitude, time_zone, time, pressure, temperature)
    limit = _chunk_limit(chunk_elements, "sun_position")
    shape, chunks, laid_out, scalars = _layout(arrays, chunks, limit)
    widths = {name: 1 for name in POSITION}
    packed = da.map_blocks(_position_block, *laid_out.values(), names=tuple(laid_out), scalars=scalars, utc=utc,
                           threads=threads, new_axis=len(shape), chunks=chunks + ((len(widths),),), dtype=np.float64,
                           meta=np.empty((0,) * (len(shape) + 1), np.float64), name="kestrum-position")
    return _unpack(packed, widths, _DTYPES, _datasets.POSITION_ATTRS)


# Writing to Zarr. A store is written under a temporary name beside its target
# and moved into place only when every chunk has been written; each chunk's
# task records, after its data, that it was written (in the store's
# "written" group, which xarray does not read), and the store says whether it
# is complete in its "complete" attribute.

_WRITTEN = "written"


def _photon_energy_block(block, photon_range):
    return marlux.average_photon_energy((marlux.wavelengths(), block), photon_range)


def average_photon_energy(global_, photon_range=(0.3, 4.0)):
    """The average photon energy (eV) of each lazy spectrum, as ``marlux.average_photon_energy``.

    ``global_`` is a Dask array of energy spectra (W/m2/um) whose last axis is
    the 122 bands, such as ``spectrum(...)["global_"]``; the result has its
    other axes, chunk for chunk, and each value is the NumPy call's bits.
    """
    if global_.shape[-1] != marlux.BANDS or global_.chunks[-1] != (marlux.BANDS,):
        global_ = global_.rechunk({global_.ndim - 1: marlux.BANDS})
    return da.map_blocks(_photon_energy_block, global_, photon_range=tuple(photon_range), drop_axis=global_.ndim - 1,
                         dtype=np.float64, meta=np.empty((0,) * (global_.ndim - 1), np.float64),
                         name="marlux-photon-energy")


_PERIOD_FIELDS = ("average_photon_energy", "light_integral", "energy", "mismatch")


def _period_block(block, seconds, photon_range, response, reference):
    # block: (..., time, 122); one period per element of the other axes.
    cells = block.shape[:-2]
    out = np.empty(cells + (len(_PERIOD_FIELDS),), np.float64)
    axis = marlux.wavelengths()
    for index in np.ndindex(*cells):
        m = marlux.period_measures((axis, block[index]), seconds, photon_range, response, reference)
        out[index] = tuple(m)
    return out


def period_measures(global_, seconds, photon_range=(0.3, 4.0), response=None, reference=None):
    """The measures of a period for each element of a lazy grid of spectra.

    ``global_`` is a Dask array of energy spectra whose last two axes are the
    period's instants and the 122 bands (``spectrum(...)["global_"]`` over a
    grid whose last input axis is time); ``seconds`` is the time each instant
    stands for (a scalar, or one value per instant). Each element of the
    other axes gets ``marlux.period_measures`` of its instants, the NumPy
    call's bits: the time axis is brought into one chunk so that its sums run
    in order. Returns a dict of Dask arrays of those axes:
    ``average_photon_energy`` (eV), ``light_integral`` (mol/m2, 400-700 nm),
    ``energy`` (Wh/m2 over the range) and ``mismatch`` (NaN without a response
    and a reference).
    """
    if global_.ndim < 2 or global_.shape[-1] != marlux.BANDS:
        raise ValueError("global_ must end in a time axis and the 122 bands")
    seconds = np.asarray(seconds, np.float64)
    if seconds.ndim not in (0, 1) or (seconds.ndim == 1 and seconds.size != global_.shape[-2]):
        raise ValueError("seconds: a scalar, or one value per instant")
    whole = global_.rechunk({global_.ndim - 2: -1, global_.ndim - 1: marlux.BANDS})
    packed = da.map_blocks(_period_block, whole, seconds=seconds, photon_range=tuple(photon_range),
                           response=response, reference=reference, drop_axis=[whole.ndim - 2, whole.ndim - 1],
                           new_axis=whole.ndim - 2, chunks=whole.chunks[:-2] + ((len(_PERIOD_FIELDS),),),
                           dtype=np.float64, meta=np.empty((0,) * (whole.ndim - 1), np.float64),
                           name="marlux-period")
    return {name: packed[..., k] for k, name in enumerate(_PERIOD_FIELDS)}


def _write_packed(block, targets, layout, marker, live, block_info=None):
    """Writes one chunk of a packed array into the Zarr arrays at its place."""
    if not os.path.exists(live):
        raise RuntimeError("the store is no longer being written (the run failed)")
    where = tuple(slice(start, stop) for start, stop in block_info[0]["array-location"][:-1])
    for name, target in targets.items():
        start, width, dtype = layout[name]
        part = block[..., start] if width == 1 else block[..., start:start + width]
        target[where] = part.astype(dtype)
    marker[tuple(block_info[0]["chunk-location"][:-1])] = 1
    return np.zeros((1,) * block.ndim, np.int8)


def _write_plain(block, target, marker, live, block_info=None):
    """Writes one chunk of an array into its Zarr array."""
    if not os.path.exists(live):
        raise RuntimeError("the store is no longer being written (the run failed)")
    where = tuple(slice(start, stop) for start, stop in block_info[0]["array-location"])
    target[where] = block
    marker[tuple(block_info[0]["chunk-location"])] = 1
    return np.zeros((1,) * block.ndim, np.int8)


def _finish(path, target, replace, names, *written):
    """Checks that every chunk was written, marks the store complete and moves
    it into place (the old store, if replaced, is removed only then)."""
    import zarr

    group = zarr.open_group(path, mode="r+")
    markers = group[_WRITTEN]
    for name in names:
        if not np.all(markers[name][...] == 1):
            raise RuntimeError(f"the store's array {name} has chunks that were not written")
    group.attrs["complete"] = True
    zarr.consolidate_metadata(path)
    os.remove(os.path.join(path, ".writing"))
    if target is None:
        return path
    if os.path.exists(target):
        if not replace:
            raise FileExistsError(f"{target} appeared while it was being written")
        aside = f"{target}.replaced-{uuid.uuid4().hex[:8]}"
        os.rename(target, aside)
        os.rename(path, target)
        import shutil

        shutil.rmtree(aside, ignore_errors=True)
    else:
        os.rename(path, target)
    return target


def _array_dims(array, dims):
    if array.ndim == len(dims):
        return tuple(dims)
    if array.ndim == len(dims) + 1 and array.shape[-1] == marlux.BANDS:
        return tuple(dims) + ("wavelength",)
    raise ValueError(f"an array of shape {array.shape} does not lie on the dimensions {tuple(dims)}")


def _dataset(arrays, dims, coords, units, attrs):
    """The arrays, regularly chunked, as a Dataset with dimensions, coordinates
    and CF attributes (the layout xarray writes)."""
    import xarray

    variables = {}
    for name, array in arrays.items():
        regular = array.rechunk(array.chunksize)   # Zarr needs regular chunks
        meta = dict(getattr(array, "_marlux_attrs", {}))
        if name in (units or {}):
            meta["units"] = units[name]
        variables[name] = xarray.Variable(_array_dims(regular, dims), regular, meta)
    coords = dict(coords or {})
    if any("wavelength" in v.dims for v in variables.values()) and "wavelength" not in coords:
        coords["wavelength"] = ("wavelength", marlux.wavelengths(),
                                {"units": "um", "standard_name": "radiation_wavelength",
                                 "long_name": "band wavelength"})
    for name, value in list(coords.items()):
        if isinstance(value, tuple) and len(value) == 2:
            coords[name] = value + (dict(_datasets.SITE_ATTRS.get(name, {})),)
        elif not isinstance(value, (tuple, xarray.Variable, xarray.DataArray)):
            values = np.asarray(value)
            meta = dict(_datasets.SITE_ATTRS.get(name, {}))
            if values.dtype.kind == "M":
                meta = {"standard_name": "time", "clock": (attrs or {}).get("time", "local standard time")}
            coords[name] = (name, values, meta)
    return xarray.Dataset(variables, coords=coords, attrs=attrs)


def _writes(data, arrays, path, live):
    """One Dask array of write tasks per source of chunks: a packed source
    (every result of a model chunk) once for all its results."""
    import zarr

    group = zarr.open_group(path, mode="r+")
    markers = group.require_group(_WRITTEN)
    packed = {}
    writes, names = [], []
    for name, array in arrays.items():
        regular = data[name].data
        target = group[name]
        origin = getattr(array, "_marlux_packed", None)
        # A chunk of the packed source may fill Zarr chunks only if the chunks
        # are the same: two tasks never write one Zarr chunk.
        if origin is not None and origin[0].chunks[:-1] == regular.chunks[:origin[0].ndim - 1]:
            source, start, width, dtype = origin
            entry = packed.setdefault(source.name, (source, {}, {}))
            entry[1][name] = target
            entry[2][name] = (start, width, dtype if dtype != np.bool_ else np.dtype(target.dtype))
            continue
        marker = markers.zeros(name, shape=regular.numblocks, chunks=(1,) * regular.ndim, dtype=np.int8)
        names.append(name)
        writes.append(da.map_blocks(_write_plain, regular, target=target, marker=marker, live=live,
                                    chunks=tuple((1,) * len(c) for c in regular.chunks), dtype=np.int8,
                                    meta=np.empty((0,) * regular.ndim, np.int8), name="marlux-zarr-write"))
    for source, targets, layout in packed.values():
        marker_name = f"packed-{uuid.uuid4().hex[:8]}"
        marker = markers.zeros(marker_name, shape=source.numblocks[:-1], chunks=(1,) * (source.ndim - 1),
                               dtype=np.int8)
        names.append(marker_name)
        writes.append(da.map_blocks(_write_packed, source, targets=targets, layout=layout, marker=marker,
                                    live=live, chunks=tuple((1,) * len(c) for c in source.chunks), dtype=np.int8,
                                    meta=np.empty((0,) * source.ndim, np.int8), name="marlux-zarr-write"))
    return writes, names


def _wait_for_writes(client, futures, prefix, timeout=600.0):
    """After a failure: cancels what has not started and waits until no task
    of this run is running on any worker."""
    client.cancel(futures)
    deadline = _time.monotonic() + timeout
    while _time.monotonic() < deadline:
        running = [key for keys in client.processing().values() for key in keys
                   if prefix in str(key)]
        if not running:
            return
        _time.sleep(0.05)


def _run_local(graph, workers):
    """Computes on a pool of threads of this process; on a failure waits for
    the tasks already running before it raises."""
    import concurrent.futures

    import dask

    pool = concurrent.futures.ThreadPoolExecutor(workers)
    try:
        return dask.compute(graph, scheduler="threads", pool=pool)[0]
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def _show_progress(futures):
    """The distributed progress bar, on standard error and only on a terminal."""
    if not sys.stderr.isatty():
        return
    import contextlib

    from distributed import progress

    with contextlib.redirect_stdout(sys.stderr):
        progress(futures)
        print()


def to_zarr(arrays, store, *, dims=None, coords=None, units=None, attrs=None, mode="w-", compute=True,
            client=None, progress=False, workers=None):
    """Writes a dict of Dask arrays (as these functions return) to a Zarr store
    that ``xarray.open_zarr`` opens.

    Each array becomes a variable of the same name, chunked as the Dask array,
    over the dimensions ``dims`` (the batch axes; by default ``dim_0``, ...)
    and, for spectra, ``wavelength``. ``coords`` maps coordinate names to
    their values (one axis each, along the dimension of that name) or to
    ``(dims, values, attrs)``; instants are stored with CF time units, and the
    spectra's ``wavelength`` coordinate is added. The variables carry CF-style
    ``units`` and ``long_name`` attributes (``units`` overrides them by name);
    ``attrs`` are stored on the store. Results of one function call are written
    in one pass, one task per chunk of the model.

    The store is written under a temporary name beside ``store`` and moved
    into place only when every chunk has been written, so a run that fails
    leaves an existing store as it was. ``mode`` is "w-" (refuse an existing
    store: FileExistsError), "w" (replace it) or "a" (add the arrays to it:
    on a failure the arrays added so far are removed). The store's
    ``complete`` attribute is True once it is whole; its ``written`` group
    records the chunks written.

    With ``compute=True`` (the default) the writes run here, on ``client`` (a
    ``distributed.Client``) when given, else on ``workers`` threads; a failed
    chunk raises once every write that had started has stopped. With
    ``progress=True`` and a client, a progress bar is shown on standard error
    when it is a terminal. With ``compute=False`` nothing is computed: the
    returned Dask object does it (and moves the store into place at its end).
    """
    import dask
    import zarr

    if mode not in ("w-", "w", "a"):
        raise ValueError(f'mode must be "w-", "w" or "a", not {mode!r}')
    if not arrays:
        raise ValueError("to_zarr needs at least one array")
    first = next(iter(arrays.values()))
    batch_rank = first.ndim - (1 if first.ndim and first.shape[-1] == marlux.BANDS and
                               any(a.ndim < first.ndim for a in arrays.values()) else 0)
    dims = tuple(dims) if dims is not None else tuple(f"dim_{k}" for k in range(batch_rank))
    target = os.fspath(store)
    exists = os.path.exists(target)
    if exists and mode == "w-":
        raise FileExistsError(f"{target} exists (mode='w' replaces it, mode='a' adds to it)")
    adding = exists and mode == "a"
    data = _dataset(arrays, dims, coords, units, {"time": "local standard time", **(attrs or {}),
                                                  "complete": False})
    if adding:
        existing = zarr.open_group(target, mode="r")
        taken = [name for name in arrays if name in existing]
        if taken:
            raise ValueError(f"{target} already holds {', '.join(taken)}")
        path = target
        data = data.drop_vars([name for name in data.coords if name in existing])
    else:
        parent = os.path.dirname(os.path.abspath(target))
        path = os.path.join(parent, f".{os.path.basename(target)}.partial-{uuid.uuid4().hex[:8]}")
    encoding = {name: {"_FillValue": np.nan if np.dtype(var.dtype).kind == "f" else None}
                for name, var in data.data_vars.items()}
    names = []
    try:
        data.to_zarr(path, mode="a" if adding else "w-", compute=False, consolidated=False, encoding=encoding)
        live = os.path.join(path, ".writing")
        open(live, "w").close()
        if adding:
            zarr.open_group(path, mode="r+").attrs["complete"] = False
        writes, names = _writes(data, arrays, path, live)
        finish = dask.delayed(_finish)(path, None if adding else target, mode == "w", names, *writes,
                                       dask_key_name=f"marlux-zarr-finish-{uuid.uuid4().hex}")
    except BaseException:
        _abandon(path, adding, list(arrays), names)
        raise
    if not compute:
        return finish
    try:
        if client is not None:
            future = client.compute(finish)
            if progress:
                _show_progress(future)
            try:
                return future.result()
            except BaseException:
                _wait_for_writes(client, [future], "marlux-zarr-write")
                raise
        return _run_local(finish, workers or max(1, len(os.sched_getaffinity(0))))
    except BaseException:
        _abandon(path, adding, list(arrays), names)
        raise


def _abandon(path, adding, names, markers):
    """Removes what a failed run wrote: the temporary store, or the arrays it
    added to an existing one."""
    import shutil

    if not adding:
        shutil.rmtree(path, ignore_errors=True)
        return
    for name in names + [os.path.join(_WRITTEN, marker) for marker in markers]:
        shutil.rmtree(os.path.join(path, name), ignore_errors=True)
    try:
        os.remove(os.path.join(path, ".writing"))
    except FileNotFoundError:
        pass
    import zarr

    try:
        group = zarr.open_group(path, mode="r+")
        group.attrs["complete"] = True
        zarr.consolidate_metadata(path)
    except Exception:  # noqa: BLE001  (the store's own arrays are what matters)
        pass
