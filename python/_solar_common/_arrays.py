"""The user's arguments as the arrays that the batch loops read.

Every argument is checked and converted before anything is computed: a wrong
type raises TypeError, a wrong shape or inputs that do not broadcast together
raise ValueError. Real inputs become float32 (float32 arrays pass through
uncopied), instants become the six int32 parts of a civil date and time, and
everything is broadcast to one batch shape as views, without copies.
"""

import os
import sys

import numpy as np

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
    (``parts``, int32, shape (..., 6)) or datetime64 instants (``instants``),
    which are UTC when ``utc`` is set (a time-zone-aware pandas index) and local
    standard time otherwise."""

    def __init__(self, parts=None, instants=None, utc=False):
        self.parts = parts
        self.instants = instants
        self.utc = utc
        self.index = None  # the 1-D datetime64 values, for coordinates

    @property
    def shape(self):
        return self.parts.shape[:-1] if self.parts is not None else self.instants.shape


def read_time(value):
    """Reads the ``time`` argument: datetime64 values (or what NumPy reads as
    such: ISO-8601 strings, datetime objects), a pandas DatetimeIndex, Series or
    Timestamp, or integers with a last axis of six (year, month, day, hour,
    minute, second)."""
    # pandas is optional; a caller who passes a pandas object has imported it.
    pandas = sys.modules.get("pandas")
    utc = False
    if pandas is not None and isinstance(value, (pandas.DatetimeIndex, pandas.Series, pandas.Timestamp)):
        if isinstance(value, pandas.Series):
            if value.dtype.kind != "M" and not isinstance(value.dtype, pandas.DatetimeTZDtype):
                raise TypeError(f"time: a pandas Series of dtype {value.dtype} holds no instants")
            value = pandas.DatetimeIndex(value)
        if value.tz is not None:
            value = value.tz_convert("UTC").tz_localize(None)
            utc = True
        value = value.to_numpy() if isinstance(value, pandas.DatetimeIndex) else value.to_datetime64()
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind in "USO":
        try:
            array = np.asarray(value, dtype="datetime64[s]")
        except (ValueError, TypeError) as error:
            raise (TypeError if kind == "O" else ValueError)(
                f"time: cannot read {value!r} as instants ({error})") from None
        kind = "M"
    if kind == "M":
        read = Instants(instants=array, utc=utc)
        if array.ndim == 1:
            read.index = array
        return read
    if kind in "iu":
        if array.ndim == 0 or array.shape[-1] != 6:
            raise ValueError("time given as integers must have a last axis of length 6 (year, month, day, "
                             f"hour, minute, second); this one has shape {array.shape}")
        return Instants(parts=clip_int32(array))
    raise TypeError("time must be datetime64 instants, ISO-8601 strings, a pandas DatetimeIndex or integers "
                    f"with a last axis of 6, not {_describe(array)}")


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


def local_instants(read, time_zone, shape):
    """Instants as datetime64[s] local standard time, broadcast to ``shape``:
    UTC instants are moved to the local standard time of their element's time
    zone (the offset rounded to the second)."""
    seconds = np.broadcast_to(read.instants.astype("datetime64[s]", copy=False), shape)
    if not read.utc:
        return seconds
    hours = np.broadcast_to(time_zone, shape).astype(np.float64)
    offset = np.rint(np.where(np.isfinite(hours), hours, 0.0) * 3600.0).astype(np.int64)
    return seconds + offset.astype("timedelta64[s]")


def loop_time(read, time_zone, shape):
    """The ``time`` input of the batch loops, broadcast to ``shape``: the six
    int32 parts of each instant (shape + (6,)), or its int64 seconds on the
    local standard time line since 1970, which the loop turns into parts."""
    if read.parts is not None:
        return np.broadcast_to(read.parts, shape + (6,))
    return local_instants(read, time_zone, shape).view(np.int64)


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
MAX_THREADS = 4096


def thread_count(threads):
    """The thread count to use: all CPUs this process may run on when None;
    ValueError below 1 or above MAX_THREADS."""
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
