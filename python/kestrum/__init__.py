"""The sun's position for arrays of sites and instants.

``sun_position`` computes, for every element of a batch broadcast from its
arguments, the refraction-corrected zenith angle, the azimuth, the two air
masses and the day of the year, each element by one call of the kestrum
library's export, so every value is that call's own result. The loop runs in
compiled code with the interpreter lock released, on all CPUs by default.

Example
-------
>>> import numpy as np, kestrum
>>> hours = np.arange("2026-06-21T00", "2026-06-22T00", dtype="datetime64[h]")
>>> sun = kestrum.sun_position(latitude=43.61, longitude=3.88, time_zone=1.0, time=hours)
>>> sun.zenith.shape
(24,)
"""

from typing import NamedTuple

import numpy as np

from . import _arrays, _messages
from ._kestrum import sun_positions as _sun_positions
from ._version import __version__

__all__ = ["SunPosition", "sun_position", "sun_position_chunks", "sun_position_dataset", "status_message",
           "DEFAULT_PRESSURE", "DEFAULT_TEMPERATURE"]

#: Pressure (mbar) and temperature (degrees Celsius) used when none is given,
#: the same as the kestrum and marlux commands use.
DEFAULT_PRESSURE = 1012.0
DEFAULT_TEMPERATURE = 25.0


class SunPosition(NamedTuple):
    """The sun's position for each element of a batch (arrays of the batch shape).

    Elements whose inputs were rejected (``status`` not 0) hold NaN in the four
    float fields and -999 in ``day_of_year``.
    """

    #: Refraction-corrected zenith angle, degrees from the vertical (float32; at most 99).
    zenith: np.ndarray
    #: Azimuth, degrees clockwise from north, 180 = south (float32; 180 where undefined).
    azimuth: np.ndarray
    #: Relative optical air mass (float32; -1 with the refracted zenith angle above 93 degrees).
    air_mass: np.ndarray
    #: Air mass corrected for the site pressure (float32; -1 as ``air_mass``).
    air_mass_pressure_corrected: np.ndarray
    #: Day of the year, 1 = 1 January (int32).
    day_of_year: np.ndarray
    #: 0, or the mask of rejected inputs (int32; see ``status_message``).
    status: np.ndarray


def _prepare(latitude, longitude, time_zone, time, pressure, temperature):
    """Checks and broadcasts the arguments: the batch shape and the loop's inputs."""
    inputs = {
        "latitude": _arrays.real("latitude", latitude),
        "longitude": _arrays.real("longitude", longitude),
        "time_zone": _arrays.time_zone(time_zone),
        "pressure": _arrays.real("pressure", pressure),
        "temperature": _arrays.real("temperature", temperature),
    }
    instants = _arrays.read_time(time)
    shapes = {name: a.shape for name, a in inputs.items()}
    shapes["time"] = instants.shape
    shape = _arrays.batch_shape(shapes)
    views = {name: np.broadcast_to(a, shape) for name, a in inputs.items()}
    views["date_time"], views["time_zone"], views["time_problem"] = _arrays.loop_time(
        instants, inputs["time_zone"], shape)
    return shape, views, instants


def _compute(shape, views, threads, out=None):
    if out is not None:
        if not isinstance(out, SunPosition):
            raise TypeError(f"out must be a SunPosition of arrays, not {type(out).__name__}")
        result = out
    else:
        result = SunPosition(
            zenith=np.empty(shape, np.float32),
            azimuth=np.empty(shape, np.float32),
            air_mass=np.empty(shape, np.float32),
            air_mass_pressure_corrected=np.empty(shape, np.float32),
            day_of_year=np.empty(shape, np.int32),
            status=np.empty(shape, np.int32),
        )
    _sun_positions(shape, views["latitude"], views["longitude"], views["time_zone"], views["date_time"],
                   views["pressure"], views["temperature"], *result, threads)
    _arrays.mark_time_problems(result.status, views["time_problem"])
    return result


def sun_position(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE,
                 temperature=DEFAULT_TEMPERATURE, *, threads=None, out=None):
    """The sun's position for every element of the broadcast inputs.

    Parameters
    ----------
    latitude : array_like of float
        Site latitude, degrees north (-90..90; south negative).
    longitude : array_like of float
        Site longitude, degrees east (-180..180; west negative).
    time_zone : array_like of float, or str
        The clock of the instants written without an offset: hours east of
        Greenwich of local standard time (-14..14, west negative; 5.75, 12.75,
        -9.5 and the like as zones use them; beyond +-12 the instant goes to
        the library at an offset moved by whole hours into -12..12), or a zone
        name such as ``"Europe/Madrid"`` (the zone's wall clock, daylight
        saving time included; the library receives the zone's standard time).
        Instants that carry their own offset or zone ignore it.
    time : instants (see below), or array_like of int
        Naive values, on the clock of ``time_zone``: datetime64 values,
        ISO-8601 strings without an offset, naive ``datetime`` objects,
        Timestamps, DatetimeIndex or Series, integers with a last axis of 6
        (year 1950..2050, month, day, hour 0..24 with 24 only as 24:00:00,
        minute, second), or a PeriodIndex (each period's start). Aware values,
        each the instant it names whatever ``time_zone`` is: strings ending in
        an offset (``+02:00``) or ``Z``, aware ``datetime`` objects and
        Timestamps (alone, in lists or arrays), an aware DatetimeIndex or
        Series. Mixing naive and aware values raises ValueError. Fractions of
        a second are dropped. A missing instant (NaT, None) is an element of
        status 0x40000000; a wall-clock time that the zone name skips or
        repeats, one of status 0x20000000.
    pressure : array_like of float, optional
        Surface pressure, mbar (0..2000). Default 1012.
    temperature : array_like of float, optional
        Air temperature, degrees Celsius (-100..100). Default 25.
    threads : int, optional
        Threads to compute on; default all the CPUs this process may use. The
        results are the same whatever the count.
    out : SunPosition, optional
        Arrays to write the results into (C-contiguous, of the batch shape and
        the fields' dtypes), such as those of an earlier call: a loop over
        many batches of one shape then allocates nothing. They are returned.

    Returns
    -------
    SunPosition
        ``zenith``, ``azimuth``, ``air_mass``, ``air_mass_pressure_corrected``,
        ``day_of_year`` and ``status``, each of the broadcast shape (NumPy
        scalars when every input is a scalar).

    Raises
    ------
    TypeError
        An argument of the wrong type (not real numbers; not instants).
    ValueError
        Arguments that do not broadcast together, integer instants without a
        last axis of 6, instants that mix naive and aware values, a zone name
        the system's time-zone database does not hold, or a thread count
        below 1.

    Notes
    -----
    Inputs outside the accepted ranges do not raise: their element's ``status``
    holds the mask of rejected inputs (``status_message`` explains it), its
    float results are NaN and its day of the year -999; every other element is
    computed. Each element is one call of the library's export with that
    element's values rounded to float32.

    Examples
    --------
    >>> sun = sun_position(47.5, 8.75, 1.0, np.datetime64("2026-06-21T13:30"))
    >>> float(sun.zenith) < 30
    True
    >>> sites = sun_position(latitude=[[40.0], [50.0]], longitude=[0.0, 10.0, 20.0],
    ...                      time_zone=1.0, time="2026-03-20T12:00")
    >>> sites.zenith.shape
    (2, 3)
    """
    threads = _arrays.thread_count(threads)
    shape, views, _ = _prepare(latitude, longitude, time_zone, time, pressure, temperature)
    result = _compute(shape, views, threads, out)
    return result if out is not None else SunPosition(*(_arrays.scalar_or_array(a) for a in result))


def sun_position_chunks(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE,
                        temperature=DEFAULT_TEMPERATURE, *, chunk_elements=1 << 20, threads=None):
    """The sun's position for a batch too large to hold at once, chunk by chunk.

    Takes the arguments of ``sun_position`` and yields ``(index, SunPosition)``
    pairs in C order: ``index`` is a tuple of integers and one slice such that
    ``full[index]`` is the chunk's place in an array of the whole batch's shape,
    and each chunk holds at most ``chunk_elements`` elements. All arguments are
    checked before the first chunk; only one chunk's results exist at a time.

    Examples
    --------
    >>> hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[h]")
    >>> zenith = np.empty((3, hours.size), np.float32)
    >>> for index, part in sun_position_chunks([[40.0], [45.0], [50.0]], 5.0, 1.0, hours,
    ...                                        chunk_elements=5000):
    ...     zenith[index] = part.zenith
    """
    threads = _arrays.thread_count(threads)
    limit = _arrays.chunk_size(chunk_elements)
    shape, views, _ = _prepare(latitude, longitude, time_zone, time, pressure, temperature)
    return _arrays.computed_chunks(shape, views, limit, lambda part_shape, part: _compute(part_shape, part, threads))


def sun_position_dataset(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE,
                         temperature=DEFAULT_TEMPERATURE, *, dims=None, threads=None):
    """``sun_position`` as an ``xarray.Dataset`` (needs xarray).

    ``dims`` names the batch axes; by default a one-axis batch of datetime64
    instants is named ``time`` (with the instants as its coordinate) and other
    axes ``dim_0``, ``dim_1``, ... Each variable carries its unit in its
    ``units`` attribute.
    """
    import xarray

    threads = _arrays.thread_count(threads)
    shape, views, instants = _prepare(latitude, longitude, time_zone, time, pressure, temperature)
    dims = _dataset_dims(shape, instants, dims)
    result = _compute(shape, views, threads)
    units = {"zenith": "degree", "azimuth": "degree", "air_mass": "1", "air_mass_pressure_corrected": "1",
             "day_of_year": "1", "status": "1"}
    data = {name: (dims, value, {"units": units[name]}) for name, value in result._asdict().items()}
    return xarray.Dataset(data, coords=_time_coords(shape, instants, dims),
                          attrs={"time": _arrays.clock_of(instants, time_zone)})


def _dataset_dims(shape, instants, dims):
    if dims is None:
        if len(shape) == 1 and instants.index is not None and instants.index.shape == shape:
            return ("time",)
        return tuple(f"dim_{k}" for k in range(len(shape)))
    dims = tuple(dims)
    if len(dims) != len(shape):
        raise ValueError(f"dims names {len(dims)} axes but the batch has shape {shape}")
    return dims


def _time_coords(shape, instants, dims):
    """The instants as the coordinate of the last batch axis, when they are
    one axis of local standard time laid along it."""
    if instants.index is None or instants.utc or not shape or instants.shape != shape[-1:]:
        return {}
    return {dims[-1]: instants.index}


def status_message(status, *, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    """The message the kestrum command prints for a status of the kestrum export.

    Parameters
    ----------
    status : int
        One element's status (0, or a mask of rejected inputs).
    latitude, longitude, time_zone, time, pressure, temperature : optional
        That element's inputs, as given to ``sun_position``; those given are
        quoted in the message.

    Returns
    -------
    str
        One line per rejected input (joined by newlines), word for word the
        command's lines without its "kestrum: " prefix; "" for status 0.

    Examples
    --------
    >>> print(status_message(0x200, latitude=95))
    latitude (--latitude) 95 is outside the accepted range -90..90 degrees
    """
    status = _messages.status_int(status)
    return "\n".join(_messages.position_lines(status, latitude, longitude, time_zone, time, pressure, temperature))
