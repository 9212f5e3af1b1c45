"""The user's arguments as the arrays that the batch loops read.

Every argument is checked and converted before anything is computed: a wrong
type raises TypeError, a wrong shape or inputs that do not broadcast together
raise ValueError. Real inputs become float32 (float32 arrays pass through
uncopied), instants become the six int32 parts of a civil date and time, and
everything is broadcast to one batch shape as views, without copies.
"""

import datetime as dt
import os
import re
import sys

import numpy as np

from . import _native

__all__ = ["TIME_PARTS", "TIME_PROBLEM_STATUS", "MAX_THREADS", "Instants", "UtcInstants", "ZoneName", "real", "flag",
           "clip_int32", "time_zone", "read_time", "instant_parts", "loop_time", "whole", "clock_of",
           "mark_time_problems", "batch_shape", "thread_count", "chunk_size", "chunks", "computed_chunks",
           "scalar_or_array"]

_INT32_MIN = np.iinfo(np.int32).min
_INT32_MAX = np.iinfo(np.int32).max

#: The six parts of an instant, in the order the libraries take them.
TIME_PARTS = ("year", "month", "day", "hour", "minute", "second")


def _describe(array):
    return f"an array of dtype {array.dtype}" if array.ndim else f"a value of type {array.dtype}"


def real(name, value):
    """``value`` as a float32 array; TypeError unless its elements are real numbers."""
    array = np.asarray(value)
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be a real number or an array of real numbers, not {_describe(array)}")
    return array.astype(np.float32, copy=False)


def flag(name, value):
    """``value`` as a bool array; TypeError unless it holds booleans (or integers)."""
    array = np.asarray(value)
    if array.dtype.kind not in "biu":
        raise TypeError(f"{name} must be True, False or an array of booleans, not {_describe(array)}")
    return array.astype(bool, copy=False)


def clip_int32(array):
    """Integers as int32; values beyond the int32 range become its ends (so they stay out of range)."""
    if array.dtype == np.int32:
        return array
    if array.dtype.kind == "u":
        return np.minimum(array, _INT32_MAX).astype(np.int32)
    return np.clip(array, _INT32_MIN, _INT32_MAX).astype(np.int32)


class Instants:
    """The ``time`` argument, read: either the six parts of each instant
    (``parts``, int32, shape (..., 6)) on the clock of ``time_zone``, or int64
    seconds since 1970-01-01T00:00:00 (``seconds``; NaT as the minimum of
    int64), which are UTC when ``utc`` is set (the values carried an offset or
    a zone of their own) and on the clock of ``time_zone`` otherwise."""

    def __init__(self, parts=None, seconds=None, utc=False, index=None):
        self.parts = parts
        self.seconds = seconds
        self.utc = utc
        self.index = index  # the 1-D datetime64 values of a naive argument, for coordinates

    @property
    def shape(self):
        return self.parts.shape[:-1] if self.parts is not None else self.seconds.shape

    @property
    def instants(self):
        """The seconds as datetime64[s] (None for parts)."""
        return None if self.seconds is None else self.seconds.view("datetime64[s]")


class UtcInstants:
    """datetime64 values that are UTC (the marlux.dask blocks of an argument
    that carried its own offsets)."""

    def __init__(self, values):
        self.values = np.asarray(values)
        self.shape = self.values.shape


class ZoneName:
    """A ``time_zone`` given as a zone name of the system's time-zone database."""

    shape = ()

    def __init__(self, name):
        self.name = name


def time_zone(value):
    """The ``time_zone`` argument: hours east of Greenwich as float32, or a zone name."""
    if isinstance(value, ZoneName):
        return value
    if isinstance(value, (str, np.str_)):
        return ZoneName(str(value))
    array = np.asarray(value)
    if array.dtype.kind in "US" and array.ndim == 0:
        return ZoneName(str(array[()]))
    return real("time_zone", value)


_EPOCH = dt.datetime(1970, 1, 1)
_SECOND = dt.timedelta(seconds=1)
_MISSING = np.iinfo(np.int64).min
# A date and time of day followed by an offset: Z, +hh, +hhmm or +hh:mm.
_WITH_OFFSET = re.compile(r"^(\d{4}-\d\d-\d\d[T ]\d\d(?::\d\d(?::\d\d(?:[.,]\d+)?)?)?)"
                          r"\s*(?:(Z)|([+-])(\d\d)(?::?(\d\d))?)$", re.IGNORECASE)


# 24:00 (or 24:00:00) after a date: the end of that day, which the libraries
# take as it is (2050-12-31T24:00 lies within their last year, 2051-01-01T00:00
# does not), as the commands read it.
_END_OF_DAY = re.compile(r"^(\d{4}-\d\d-\d\d)[T ]24:00(?::00)?$")
_DAY = np.timedelta64(1, "D")


def _end_of_day(body):
    """A text's date and time, with 24:00 written as the next day's 00:00
    (numpy reads no hour 24), and whether it was 24:00."""
    match = _END_OF_DAY.match(body.strip())
    if match is None:
        return body, False
    try:
        day = np.datetime64(match.group(1), "D")
    except ValueError:
        return body, False  # no such date: numpy's message says so
    return str(day + _DAY) + "T00:00", True


def _parts_with_ends(seconds, ends):
    """Naive seconds as six parts, those marked in ``ends`` as 24:00 of the
    day before them."""
    parts = instant_parts(seconds.view("datetime64[s]"))
    if np.any(ends):
        before = instant_parts((seconds[ends] - 86400).view("datetime64[s]"))
        before[..., 3] = 24
        parts[ends] = before
    return parts


def _seconds(values):
    """datetime64 values as int64 seconds (floored; NaT as the minimum of int64)."""
    return np.asarray(values).astype("datetime64[s]").view(np.int64)


def _mixed():
    return ValueError("time: mixes instants that carry an offset or a zone of their own with instants that do "
                      "not (read on the clock of time_zone); give them all one way")


def _text_seconds(texts):
    """Strings as seconds, whether they carried offsets (then UTC), and which
    of them, without an offset, are 24:00 (the end of their day)."""
    flat = [t.decode("ascii", "replace") if isinstance(t, bytes) else str(t) for t in np.asarray(texts).ravel()]
    bodies, offsets, ends, aware, naive = [], [], [], False, False
    for text in flat:
        match = _WITH_OFFSET.match(text.strip())
        if match is None:
            body, end = _end_of_day(text)
            bodies.append(body)
            offsets.append(0)
            ends.append(end)
            naive = naive or text.strip().lower() not in ("", "nat")
            continue
        aware = True
        ends.append(False)
        bodies.append(_end_of_day(match.group(1).replace(",", "."))[0])
        try:  # the offset's one limit, as the commands read it
            offsets.append(_native.offset_seconds(text.strip()[match.end(1):].strip()))
        except ValueError as error:
            raise ValueError(f"time: {text!r}: {error}") from None
    if aware and naive:
        raise _mixed()
    try:
        seconds = _seconds(np.asarray(bodies, dtype="datetime64[s]"))
    except (ValueError, TypeError) as error:
        raise ValueError(f"time: cannot read {texts!r} as instants ({error})") from None
    seconds = seconds.copy()
    if aware:
        present = seconds != _MISSING
        seconds[present] -= np.asarray(offsets, np.int64)[present]
    return seconds.reshape(np.shape(texts)), aware, np.asarray(ends, bool).reshape(np.shape(texts))


def _check_offset(item):
    """An aware datetime's offset within the one limit of an offset, as the
    commands read it (ValueError in their words beyond it)."""
    offset = item.utcoffset()
    if abs(offset) <= dt.timedelta(hours=_native.max_time_zone_hours):
        return
    minutes = abs(offset) // dt.timedelta(minutes=1)
    text = f"{'-' if offset < dt.timedelta(0) else '+'}{minutes // 60:02d}:{minutes % 60:02d}"
    try:
        _native.offset_seconds(text)
    except ValueError as error:
        raise ValueError(f"time: {item!r}: {error}") from None


def _check_index_offsets(index):
    """An aware DatetimeIndex's offsets within the one limit of an offset
    (ValueError in the commands' words for the first beyond it)."""
    local = index.tz_localize(None).asi8
    utc = index.tz_convert("UTC").tz_localize(None).asi8
    beyond = np.abs(local - utc) > _native.max_time_zone_hours * 3_600_000_000_000
    if np.any(beyond):
        first = index[int(np.argmax(beyond))]
        _check_offset(first)
        raise ValueError(f"time: {first!r}: the offset {first.utcoffset()} lies beyond "
                         f"{_native.max_time_zone_hours:g} hours")


def _object_seconds(values):
    """An array of objects (datetimes, Timestamps, strings, datetime64, None)
    as seconds, and whether they carried offsets or zones (then UTC)."""
    pandas = sys.modules.get("pandas")
    array = np.asarray(values, dtype=object)
    seconds = np.empty(array.shape, np.int64)
    ends = np.zeros(array.shape, bool)
    aware = naive = False
    for index, item in np.ndenumerate(array):
        if item is None or (pandas is not None and item is pandas.NaT):
            seconds[index] = _MISSING
        elif isinstance(item, dt.datetime):
            if item.tzinfo is not None and item.utcoffset() is not None:
                aware = True
                _check_offset(item)
                item = item.astimezone(dt.timezone.utc).replace(tzinfo=None)
            else:
                naive = True
            seconds[index] = (item - _EPOCH) // _SECOND
        elif isinstance(item, dt.date):
            naive = True
            seconds[index] = (dt.datetime(item.year, item.month, item.day) - _EPOCH) // _SECOND
        elif isinstance(item, np.datetime64):
            naive = naive or not np.isnat(item)
            seconds[index] = _seconds(item)
        elif isinstance(item, str):
            value, carried, end = _text_seconds(item)
            aware, naive = aware or carried, naive or (not carried and value != _MISSING)
            seconds[index] = value
            ends[index] = end
        else:
            raise TypeError(f"time: cannot read {item!r} (of type {type(item).__name__}) as an instant")
        if aware and naive:
            raise _mixed()
    return seconds, aware, ends


def _read_texts(seconds, aware, ends, ndim):
    """Instants read from text: seconds, or six parts where a naive text is
    24:00, the end of its day (a coordinate still has the seconds)."""
    index = seconds.view("datetime64[s]") if ndim == 1 and not aware else None
    if not aware and np.any(ends):
        return Instants(parts=_parts_with_ends(seconds, ends), index=index)
    return Instants(seconds=seconds, utc=aware, index=index)


def read_time(value):
    """Reads the ``time`` argument: datetime64 values, ISO-8601 strings (with
    or without an offset such as +02:00 or Z), datetime objects (naive or
    aware), pandas Timestamps, DatetimeIndex, Series or PeriodIndex (each
    period's start), lists and arrays of these, or integers with a last axis
    of six (year, month, day, hour, minute, second)."""
    # pandas is optional; a caller who passes a pandas object has imported it.
    pandas = sys.modules.get("pandas")
    if isinstance(value, UtcInstants):
        return Instants(seconds=_seconds(value.values), utc=True)
    if pandas is not None:
        if isinstance(value, pandas.Series):
            if isinstance(value.dtype, pandas.PeriodDtype):
                value = pandas.PeriodIndex(value)
            elif value.dtype.kind == "M" or isinstance(value.dtype, pandas.DatetimeTZDtype):
                value = pandas.DatetimeIndex(value)
            elif value.dtype == object:
                value = value.to_numpy()
            else:
                raise TypeError(f"time: a pandas Series of dtype {value.dtype} holds no instants")
        if isinstance(value, (pandas.PeriodIndex, pandas.Period)):
            value = value.start_time
        if isinstance(value, pandas.DatetimeIndex):
            if value.tz is not None:
                _check_index_offsets(value)
                return Instants(seconds=_seconds(value.tz_convert("UTC").tz_localize(None).to_numpy()), utc=True)
            values = value.to_numpy()
            return Instants(seconds=_seconds(values), index=values)
    if isinstance(value, dt.datetime) or (pandas is not None and value is pandas.NaT):
        seconds, aware, _ = _object_seconds(np.array([value], dtype=object))
        return Instants(seconds=seconds.reshape(()), utc=aware)
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "M":
        return Instants(seconds=_seconds(array), index=array if array.ndim == 1 else None)
    if kind in "US":
        return _read_texts(*_text_seconds(array), array.ndim)
    if kind == "O":
        return _read_texts(*_object_seconds(array), array.ndim)
    if kind in "iu":
        if array.ndim == 0 or array.shape[-1] != 6:
            raise ValueError("time given as integers must have a last axis of length 6 (year, month, day, "
                             f"hour, minute, second); this one has shape {array.shape}")
        return Instants(parts=clip_int32(array))
    raise TypeError("time must be datetime64 instants, ISO-8601 strings, datetime objects, pandas Timestamps, "
                    f"a DatetimeIndex or PeriodIndex, or integers with a last axis of 6, not {_describe(array)}")


def instant_parts(instants):
    """The civil date and time of datetime64 instants, int32, shape (..., 6).
    Fractions of a second are dropped (the instant is floored to its second);
    NaT gives -1 in all six parts, which the libraries reject."""
    seconds = np.asarray(instants).astype("datetime64[s]")
    missing = np.isnat(seconds)
    days = seconds.astype("datetime64[D]")
    months = seconds.astype("datetime64[M]")
    year = seconds.astype("datetime64[Y]").astype(np.int64) + 1970
    month = months.astype(np.int64) % 12 + 1
    day = (days - months.astype("datetime64[D]")).astype(np.int64) + 1
    of_day = (seconds - days.astype("datetime64[s]")).astype(np.int64)
    parts = np.stack([year, month, day, of_day // 3600, of_day // 60 % 60, of_day % 60], axis=-1)
    parts[missing] = -1
    return clip_int32(parts)


#: What loop_time's problem codes become in an element's status: bits that
#: neither library uses.
TIME_PROBLEM_STATUS = {1: 0x40000000, 2: 0x20000000, 3: 0x20000000}


def loop_time(read, time_zone, shape):
    """The ``time`` and ``time_zone`` inputs of the batch loops, broadcast to
    ``shape``, as the time layer hands them to the libraries: the instants on
    the libraries' clock (six int32 parts per element, or int64 seconds that
    the loop turns into parts) with the offset of that clock (float32, within
    -12..12 hours; whole hours moved from an offset beyond), and an int32
    problem code per element (0; 1 missing; 2, 3 a wall-clock time that the
    zone skips or repeats).

    Instants the time layer must convert (aware ones, a zone's wall clock, an
    offset beyond 12 hours) are converted when they are used: for a chunk of
    the batch, that chunk's elements only (``view[index]``), for the whole
    batch by ``whole``. A chunked computation then holds no more than its
    chunk, however the instants and time zones broadcast."""
    zone = time_zone.name if isinstance(time_zone, ZoneName) else None
    hours = np.zeros((), np.float32) if zone is not None else time_zone
    if read.parts is not None and zone is None and not np.any(np.abs(hours) > 12.0):
        return (np.broadcast_to(read.parts, shape + (6,)), np.broadcast_to(hours, shape),
                np.broadcast_to(np.zeros((), np.int32), shape))
    if read.seconds is not None and zone is None and not read.utc and not np.any(np.abs(hours) > 12.0):
        # Local standard time within -12..12 hours: the instants as they are.
        return (np.broadcast_to(read.seconds, shape), np.broadcast_to(hours, shape),
                np.broadcast_to(np.isnat(read.instants).view(np.int8).astype(np.int32), shape))
    conversion = _TimeConversion(read, zone, hours, shape)
    return _Converted(conversion, 0), _Converted(conversion, 1), _Converted(conversion, 2)


class _TimeConversion:
    """The instants of a batch on the libraries' clock, converted by the time
    layer for the part of the batch that is asked for."""

    def __init__(self, read, zone, hours, shape):
        self.read = read
        self.zone = zone
        self.hours = hours
        self.shape = shape
        self._index = None
        self._part = None
        self._whole = None

    def _convert(self, parts, seconds, hours, shape):
        from ._native import library_instants, library_parts

        flat_hours = np.ascontiguousarray(hours).ravel()
        if parts is not None:
            times, zones, problems = library_parts(np.ascontiguousarray(parts).reshape(-1, 6), flat_hours,
                                                   self.zone)
            times = times.reshape(shape + (6,))
        else:
            times, zones, problems = library_instants(np.ascontiguousarray(seconds).ravel(), self.read.utc,
                                                      flat_hours, self.zone)
            times = times.reshape(shape)
        return times, zones.reshape(shape), problems.reshape(shape)

    def whole(self):
        """The three inputs of the whole batch: converted once per instant and
        time zone given (their own broadcast), then broadcast to the batch."""
        if self._whole is None:
            read, shape = self.read, self.shape
            own = np.broadcast_shapes(read.shape, self.hours.shape)
            hours = np.broadcast_to(self.hours, own)
            if read.parts is not None:
                parts = np.broadcast_to(read.parts, own + (6,))
                times, zones, problems = self._convert(parts, None, hours, own)
                times = np.broadcast_to(times, shape + (6,))
            else:
                times, zones, problems = self._convert(None, np.broadcast_to(read.seconds, own), hours, own)
                times = np.broadcast_to(times, shape)
            self._whole = times, np.broadcast_to(zones, shape), np.broadcast_to(problems, shape)
        return self._whole

    def part(self, index):
        """The three inputs of the batch's elements at ``index`` (a chunk)."""
        if self._whole is not None:
            return tuple(array[index] for array in self._whole)
        if self._index != index:
            read, shape = self.read, self.shape
            hours = np.broadcast_to(self.hours, shape)[index]
            if read.parts is not None:
                parts = np.broadcast_to(read.parts, shape + (6,))[index]
                self._part = self._convert(parts, None, hours, hours.shape)
            else:
                seconds = np.broadcast_to(read.seconds, shape)[index]
                self._part = self._convert(None, seconds, hours, hours.shape)
            self._index = index
        return self._part


class _Converted:
    """One of the three time inputs of ``loop_time`` still to be converted."""

    def __init__(self, conversion, which):
        self.conversion = conversion
        self.which = which

    def __getitem__(self, index):
        return self.conversion.part(index)[self.which]

    def whole(self):
        return self.conversion.whole()[self.which]


def whole(views):
    """The loops' inputs of a whole batch: time inputs still to be converted
    converted (see ``loop_time``); the other views unchanged."""
    return {name: view.whole() if isinstance(view, _Converted) else view for name, view in views.items()}


def clock_of(read, time_zone):
    """The clock of the instants as given, for a dataset's attributes."""
    if read.utc:
        return "UTC"
    if isinstance(time_zone, ZoneName):
        return f"wall clock of {time_zone.name}"
    if isinstance(time_zone, (str, np.str_)):
        return f"wall clock of {time_zone}"
    return "local standard time"


def mark_time_problems(status, problems):
    """Gives the elements whose instant is missing, or not one instant on the
    zone's wall clock, their own status (their results are already those of a
    rejected element)."""
    problems = np.broadcast_to(problems, status.shape)
    if problems.any():
        for code, bits in TIME_PROBLEM_STATUS.items():
            status[problems == code] = bits


def batch_shape(shapes):
    """The broadcast shape of the named inputs' shapes, or ValueError naming
    them. Worked out on Python integers, so that a shape too large to hold is
    a shape all the same (and reported as too large when it is allocated)."""
    rank = max((len(shape) for shape in shapes.values()), default=0)
    out = [1] * rank
    for shape in shapes.values():
        for axis, extent in enumerate(shape, start=rank - len(shape)):
            if extent != 1:
                if out[axis] not in (1, extent):
                    listed = ", ".join(f"{name} {shape}" for name, shape in shapes.items() if shape != ())
                    raise ValueError(f"the inputs do not broadcast together: {listed}")
                out[axis] = extent
    return tuple(int(extent) for extent in out)


#: The most threads one batch may ask for (the commands' cap as well).
MAX_THREADS = _native.max_threads


def thread_count(threads):
    """The thread count asked for: all CPUs this process may run on when None;
    ValueError below 1 or above MAX_THREADS. The loops' pool runs a batch on
    at most the CPUs this process may use, whatever the count."""
    if threads is None:
        try:
            return max(1, len(os.sched_getaffinity(0)))
        except AttributeError:  # not on Linux
            return max(1, os.cpu_count() or 1)
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be a whole number or None, not {threads!r}")
    if not 1 <= threads <= MAX_THREADS:
        raise ValueError(f"threads={threads} is outside the accepted range 1..{MAX_THREADS}")
    return int(threads)


def chunk_size(chunk_elements):
    if isinstance(chunk_elements, (bool, np.bool_)) or not isinstance(chunk_elements, (int, np.integer)):
        raise TypeError(f"chunk_elements must be a whole number, not {chunk_elements!r}")
    if chunk_elements < 1:
        raise ValueError(f"chunk_elements must be at least 1, not {chunk_elements}")
    return int(chunk_elements)


def chunks(shape, limit):
    """Index tuples that cover an array of ``shape`` in C order, each selecting
    at most ``limit`` elements: whole rows of the leading axes where they fit,
    else runs along the first axis whose trailing block fits. ``out[index]``
    is the selected block, of shape (run, *shape[axis + 1:])."""
    if len(shape) == 0:
        yield ()
        return
    if 0 in shape:
        return
    # The first axis whose trailing block (the axes after it) holds at most `limit` elements.
    sizes = [int(np.prod(shape[a + 1:], dtype=np.int64)) for a in range(len(shape))]
    axis = next(a for a in range(len(shape)) if sizes[a] <= limit)
    trailing = sizes[axis]
    run = max(1, limit // trailing)
    for outer in np.ndindex(*shape[:axis]):
        for start in range(0, shape[axis], run):
            yield tuple(int(i) for i in outer) + (slice(start, min(start + run, shape[axis])),)


def computed_chunks(shape, views, limit, compute):
    """``(index, compute(shape of the chunk, the views' chunk))`` for each
    chunk of ``chunks(shape, limit)``, one at a time."""
    for index in chunks(shape, limit):
        part = {name: view[index] for name, view in views.items()}
        yield index, compute(part["latitude"].shape, part)


def scalar_or_array(array):
    """A 0-d result as a NumPy scalar, anything else unchanged."""
    return array[()] if isinstance(array, np.ndarray) and array.ndim == 0 else array
