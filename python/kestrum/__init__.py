"""The sun's position for arrays of sites and instants.

``sun_position`` computes, for every element of a batch broadcast from its
arguments, the refraction-corrected zenith angle, the azimuth, the two air
masses and the day of the year, each element by one call of the kestrum
library's export, so every value is that call's own result, and the night
flag ``sun_far_below`` (the sun held at 9 degrees below the horizon, so its
angles are not its true position). The loop runs in compiled code with the
interpreter lock released, on all CPUs by default.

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

from ._common import _arrays, _datasets, _inputs, _messages, _results
from ._common._arrays import MAX_THREADS
from ._common._results import DEFAULT_PRESSURE, DEFAULT_TEMPERATURE

from ._kestrum import sun_positions as _sun_positions
from ._version import __version__

__all__ = ["SunPosition", "sun_position", "sun_position_chunks", "sun_position_dataset", "status_message",
           "DEFAULT_PRESSURE", "DEFAULT_TEMPERATURE", "MAX_THREADS", "FIELD_DOCS"]


def __dir__():
    # The interface, not the names the module works with (np, NamedTuple).
    return sorted(__all__ + ["__version__"])


class SunPosition(NamedTuple):
    """The sun's position for each element of a batch (arrays of the batch shape).

    Elements whose inputs were rejected (``status`` not 0) hold NaN in the four
    float fields, -999 in ``day_of_year`` and False in ``sun_far_below``.

    Notes
    -----
    The position engine holds the sun at 9 degrees below the horizon whenever it
    is lower: the zenith angle is then that of a sun 9 degrees below (about 99
    degrees, refracted) and the azimuth follows from the held elevation, so
    neither is the sun's true position. ``sun_far_below`` is True for those
    elements (the commands' ``sun_far_below`` column). ``air_mass`` is -1 for
    any sun below the horizon (refracted zenith angle above 93 degrees).
    """

    zenith: np.ndarray
    azimuth: np.ndarray
    air_mass: np.ndarray
    air_mass_pressure_corrected: np.ndarray
    day_of_year: np.ndarray
    status: np.ndarray
    sun_far_below: np.ndarray


#: The docstring of each result field, with its unit.
FIELD_DOCS = {**_results.POSITION_DOCS,
              "status": "0, or the mask of rejected inputs (int32; see status_message)."}
_results.document_fields(SunPosition, FIELD_DOCS)

_LAYOUT = {"zenith": (np.float32, 0), "azimuth": (np.float32, 0), "air_mass": (np.float32, 0),
           "air_mass_pressure_corrected": (np.float32, 0), "day_of_year": (np.int32, 0),
           "status": (np.int32, 0), "sun_far_below": (np.bool_, 0)}


def _prepare(latitude, longitude, time_zone, time, pressure, temperature):
    """Checks and broadcasts the arguments: the batch shape and the loop's inputs."""
    site = dict(latitude=latitude, longitude=longitude, time_zone=time_zone, pressure=pressure,
                temperature=temperature)
    shape, inputs, instants = _inputs.read(site, time, {}, {}, _LAYOUT, "sun_position_chunks")
    return shape, _inputs.views(shape, inputs, instants, {}), instants


def _compute(shape, views, threads, out=None):
    views = _arrays.whole(views)
    if out is not None:
        if not isinstance(out, SunPosition):
            raise TypeError(f"out must be a SunPosition of arrays, not {type(out).__name__}")
        result = out
    else:
        result = SunPosition(**_results.allocate(shape, _LAYOUT, "sun_position_chunks"))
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
        Threads to compute on (1..MAX_THREADS, 4096); default all the CPUs
        this process may use, and never more than those whatever is asked.
        The batches share one pool of worker threads, which end when idle.
        The results are the same whatever the count.
    out : SunPosition, optional
        Arrays to write the results into (C-contiguous, of the batch shape and
        the fields' dtypes), such as those of an earlier call: a loop over
        many batches of one shape then allocates nothing. They are returned.

    Returns
    -------
    SunPosition
        ``zenith``, ``azimuth``, ``air_mass``, ``air_mass_pressure_corrected``,
        ``day_of_year``, ``status`` and ``sun_far_below``, each of the
        broadcast shape (NumPy scalars when every input is a scalar).

    Raises
    ------
    TypeError
        An argument of the wrong type (not real numbers; not instants).
    ValueError
        Arguments that do not broadcast together, integer instants without a
        last axis of 6, instants that mix naive and aware values, a zone name
        the system's time-zone database does not hold, or a thread count
        outside 1..MAX_THREADS (4096).
    MemoryError
        A batch whose results do not fit in memory (the message gives their
        size; ``sun_position_chunks`` computes such a batch chunk by chunk).

    Notes
    -----
    Inputs outside the accepted ranges do not raise: their element's ``status``
    holds the mask of rejected inputs (``status_message`` explains it), its
    float results are NaN and its day of the year -999; every other element is
    computed. Each element is one call of the library's export with that
    element's values rounded to float32.

    At night, with the sun more than 9 degrees below the horizon, the zenith
    angle and azimuth are those of a sun held 9 degrees below, and
    ``sun_far_below`` is True; ``air_mass`` is -1 for any sun below the horizon
    (see ``SunPosition``).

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

    Any argument may be an ``xarray.DataArray``: those are broadcast by the
    names of their dimensions (a latitude over ``lat``, a longitude over
    ``lon`` and instants over ``time`` give variables over ``lat``, ``lon``,
    ``time``), must agree on the coordinates of the dimensions they share, and
    their coordinates are the result's. A plain one-axis ``time`` beside them
    takes the dimension ``time``. Otherwise ``dims`` names the batch axes; by
    default a one-axis batch of instants is named ``time`` and other axes
    ``dim_0``, ``dim_1``, ...

    The instants are the ``time`` coordinate (naive ones in local standard
    time, an aware index in UTC; its ``clock`` attribute says which), and the
    site's ``latitude`` and ``longitude`` are coordinates over the axes they
    span. Each variable has CF-style ``units`` and ``long_name`` attributes;
    ``sun_far_below`` is the night flag of ``SunPosition``.

    Examples
    --------
    >>> import xarray
    >>> lat = xarray.DataArray([40.0, 45.0, 50.0], dims="lat")
    >>> lon = xarray.DataArray([0.0, 5.0], dims="lon")
    >>> hours = np.arange("2026-06-21T00", "2026-06-22T00", dtype="datetime64[h]")
    >>> sun_position_dataset(lat, lon, 1.0, hours).zenith.dims
    ('lat', 'lon', 'time')
    """
    import xarray

    threads = _arrays.thread_count(threads)
    plain, labelled_dims, labelled_coords = _datasets.unlabel(
        dict(latitude=latitude, longitude=longitude, time_zone=time_zone, time=time, pressure=pressure,
             temperature=temperature))
    shape, views, instants = _prepare(**plain)
    dims = _datasets.batch_dims(shape, instants, dims, labelled_dims)
    result = _compute(shape, views, threads)
    data = {name: (dims, value, _datasets.POSITION_ATTRS[name]) for name, value in result._asdict().items()}
    clock = _arrays.clock_of(instants, time_zone)
    coords = _datasets.coordinates(shape, dims, instants, clock, labelled_coords,
                                   {"latitude": plain["latitude"], "longitude": plain["longitude"]})
    return xarray.Dataset(data, coords=coords, attrs={"time": clock})


def status_message(status, *, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    """The message for a status of the kestrum export.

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
        One line per rejected input (joined by newlines), naming the argument
        and the range the library accepts (the ranges the commands quote);
        "" for status 0.

    Examples
    --------
    >>> print(status_message(0x200, latitude=95))
    latitude=95 is outside the accepted range -90..90 degrees
    """
    status = _messages.status_int(status)
    return "\n".join(_messages.position_lines(status, latitude, longitude, time_zone, time, pressure, temperature))
