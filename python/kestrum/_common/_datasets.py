"""Results as xarray Datasets: labelled inputs (DataArrays) broadcast by the
names of their dimensions, their coordinates carried to the result, the
instants as the ``time`` coordinate, and units and long names after the CF
conventions."""

import sys

import numpy as np

from . import _arrays

#: Attributes of the sun's position variables.
POSITION_ATTRS = {
    "zenith": {"units": "degree", "standard_name": "solar_zenith_angle",
               "long_name": "refraction-corrected solar zenith angle"},
    "azimuth": {"units": "degree", "standard_name": "solar_azimuth_angle",
                "long_name": "solar azimuth angle, clockwise from north"},
    "air_mass": {"units": "1", "long_name": "relative optical air mass (-1: sun below the horizon)"},
    "air_mass_pressure_corrected": {"units": "1", "long_name": "air mass corrected for the site pressure"},
    "day_of_year": {"units": "1", "long_name": "day of the year (1: 1 January)"},
    "status": {"units": "1", "long_name": "status of the library call (0: computed)"},
    "sun_far_below": {"long_name": "sun more than 9 degrees below the horizon (held there: angles not true)"},
}

SITE_ATTRS = {
    "latitude": {"units": "degrees_north", "standard_name": "latitude", "long_name": "site latitude"},
    "longitude": {"units": "degrees_east", "standard_name": "longitude", "long_name": "site longitude"},
}


def _is_labelled(value):
    xarray = sys.modules.get("xarray")
    return xarray is not None and isinstance(value, xarray.DataArray)


def unlabel(arguments, time_name="time"):
    """The arguments with every DataArray replaced by its values, laid out on
    the dimensions of all of them (in order of first appearance, a size of 1
    where an argument lacks one), and those dimensions and coordinates.

    DataArrays must agree on the coordinates of the dimensions they share
    (ValueError otherwise). A one-axis ``time`` that is not labelled takes the
    dimension ``time`` when other arguments are labelled. Without any
    DataArray, returns the arguments unchanged and no dimensions."""
    labelled = {name: value for name, value in arguments.items() if _is_labelled(value)}
    if not labelled:
        return arguments, None, {}
    import xarray

    try:
        aligned = xarray.align(*labelled.values(), join="exact")
    except ValueError as error:
        raise ValueError(f"the labelled inputs ({', '.join(labelled)}) have different coordinates along a "
                         f"dimension they share: {error}") from None
    aligned = dict(zip(labelled, aligned))
    dims = []
    for value in aligned.values():
        dims += [d for d in value.dims if d not in dims]
    time = arguments.get(time_name)
    # Plain one-axis instants (not the six integer parts of one instant).
    plain_time = time_name not in labelled and time is not None and np.ndim(time) == 1 \
        and _time_index(_arrays.read_time(time)) is not None
    if plain_time and "time" not in dims:
        dims.append("time")
    coords = {}
    for value in aligned.values():
        for name, coordinate in value.coords.items():
            coords.setdefault(name, coordinate.variable)
    instants = aligned.get(time_name)
    if instants is not None and instants.ndim == 1 and instants.dims[0] not in coords \
            and instants.dtype.kind == "M":
        # Labelled instants without a coordinate are their dimension's coordinate.
        coords[instants.dims[0]] = xarray.Variable(instants.dims, instants.values)
    out = dict(arguments)
    for name, value in aligned.items():
        own = [d for d in dims if d in value.dims]
        data = value.transpose(*own).values
        out[name] = data.reshape([value.sizes[d] if d in value.dims else 1 for d in dims])
    if plain_time:
        # The plain instants along their dimension, as a column of the others,
        # and that dimension's coordinate where it has none.
        out[time_name] = _along(time, dims.index("time"), len(dims))
        if "time" not in coords:
            coords["time"] = xarray.Variable("time", _time_index(_arrays.read_time(time)))
    return out, tuple(dims), coords


def _along(time, axis, rank):
    pandas = sys.modules.get("pandas")
    if pandas is not None and isinstance(time, (pandas.DatetimeIndex, pandas.Series)):
        # Kept as given (an aware index keeps its zone) when it is the last axis.
        if axis == rank - 1:
            return time
        time = pandas.DatetimeIndex(time)
        if time.tz is not None:
            raise ValueError("an aware time index must lie along the last dimension")
        time = time.to_numpy()
    array = np.asarray(time)
    return array.reshape([array.size if k == axis else 1 for k in range(rank)])


def _time_index(instants):
    """The instants as one axis of datetime64 values (naive ones as given,
    aware ones in UTC), or None."""
    if instants.index is not None:
        return instants.index
    if instants.instants is not None and instants.instants.ndim == 1:
        return instants.instants
    return None


def batch_dims(shape, instants, dims, labelled_dims):
    """The names of the batch axes: the caller's, the labelled inputs', or by
    default ``time`` for a one-axis batch of instants and ``dim_0``, ... else."""
    if dims is None:
        if labelled_dims is not None and len(labelled_dims) == len(shape):
            return labelled_dims
        index = _time_index(instants)
        if len(shape) == 1 and index is not None and index.shape == shape:
            return ("time",)
        return tuple(f"dim_{k}" for k in range(len(shape)))
    dims = tuple(dims)
    if len(dims) != len(shape):
        raise ValueError(f"dims names {len(dims)} axes but the batch has shape {shape}")
    return dims


def coordinates(shape, dims, instants, clock, labelled_coords, sites):
    """The result's coordinates: the labelled inputs', the instants along the
    last axis (with their ``clock``: naive ones as given, aware ones in UTC),
    and the site's latitude and longitude over the axes they span."""
    coords = dict(labelled_coords)
    index = _time_index(instants)
    if index is not None and shape and instants.shape == shape[-1:] and dims[-1] not in coords:
        coords[dims[-1]] = (dims[-1], index, {"clock": clock})
    for name, coordinate in list(coords.items()):
        if not isinstance(coordinate, tuple) and coordinate.dtype.kind == "M":
            coords[name] = coordinate.copy()
            coords[name].attrs["clock"] = clock
    for name, value in sites.items():
        if name in coords:
            continue
        array = np.asarray(value)
        offset = len(shape) - array.ndim
        spans = [k for k in range(array.ndim) if array.shape[k] != 1]
        coords[name] = (tuple(dims[offset + k] for k in spans), array.reshape([array.shape[k] for k in spans]),
                        dict(SITE_ATTRS[name]))
    return coords
