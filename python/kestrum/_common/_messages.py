"""Plain-language messages for the statuses of the two exports: one line per
rejected input, naming the Python argument that holds it, its value and the
range the libraries accept. The lines are composed by the derived products,
from the one table of checked inputs and in the words the commands' messages
use; this module only hands them the values given. Where a value is not given,
the line leaves it out.
"""

import numpy as np

from . import _arrays, _native

# Bits the Python layer sets itself, which neither library uses: the instant
# is missing (NaT, None), or a wall-clock time that its zone skips or repeats.
MISSING_TIME = _arrays.TIME_PROBLEM_STATUS[1]
UNCLEAR_TIME = _arrays.TIME_PROBLEM_STATUS[2]


def time_text(time):
    """The instant as the messages quote it: text as given, anything else as
    YYYY-MM-DDTHH:MM:SS (None when not given)."""
    if time is None:
        return None
    if isinstance(time, str):
        return time
    return "%04d-%02d-%02dT%02d:%02d:%02d" % tuple(time_parts(time))


def time_parts(time):
    """The six parts of one instant (datetime64, ISO-8601 text or six integers), or None."""
    if time is None:
        return None
    read = _arrays.read_time(time)
    if read.shape != ():
        raise ValueError(f"status_message takes the inputs of one element; time has shape {read.shape}")
    parts = read.parts if read.parts is not None else _arrays.instant_parts(read.instants)
    return [int(p) for p in parts]


def _quoted(values, time):
    """The values as the composer takes them (None: not given), and the instant's parts and text."""
    quoted = {name: None if value is None else (int(value) if name == "units" else float(np.float32(value)))
              for name, value in values.items()}
    return quoted, time_parts(time), None if time is None else time_text(time)


def _time_problem_lines(status, time_zone, time):
    """The lines of the bits the Python layer sets for an instant."""
    lines = []
    if status & MISSING_TIME:
        lines.append(_native.missing_time_line())
    if status & UNCLEAR_TIME:
        shown = "time" if time is None else f"time={time_text(time)}"
        lines.append(_native.unclear_time_line(shown, time_zone if isinstance(time_zone, str) else ""))
    return lines


def position_lines(status, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    values = dict(latitude=latitude, longitude=longitude, time_zone=time_zone, pressure=pressure,
                  temperature=temperature)
    if isinstance(time_zone, str):
        values["time_zone"] = None  # a zone name: no number to quote
    lines = _time_problem_lines(status, time_zone, time)
    status &= ~(MISSING_TIME | UNCLEAR_TIME)
    return lines + _native.position_lines(status, *_quoted(values, time))


def spectral_verdict(units, latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                     asymmetry, aerosol_depth, water):
    """The derived products' verdict on a marlux call's inputs, without
    computing a spectrum: (the model's rejected checks, the engine's mask)."""
    return _native.spectral_verdict(int(units), float(np.float32(latitude)), float(np.float32(longitude)),
                                    0.0 if isinstance(time_zone, str) else float(np.float32(time_zone)),
                                    time_parts(time), float(np.float32(pressure)),
                                    float(np.float32(temperature)), float(np.float32(tilt)),
                                    float(np.float32(aspect)), float(np.float32(asymmetry)),
                                    float(np.float32(aerosol_depth)), float(np.float32(water)))


def spectral_lines(status, model_bits, engine_mask, units=None, latitude=None, longitude=None, time_zone=None,
                   time=None, pressure=None, temperature=None, tilt=None, aspect=None, aerosol_depth=None,
                   water=None, asymmetry=None):
    """The lines of a spectrum's status: the model's rejected inputs (those
    judged on the values given, and the one the status names), then the
    engine's (``engine_mask``), tilt and aspect last."""
    model_bits |= _native.model_bit_of_status.get(status, 0)
    values = dict(units=units, latitude=latitude, longitude=longitude, time_zone=time_zone, pressure=pressure,
                  temperature=temperature, tilt=tilt, aspect=aspect, aerosol_depth=aerosol_depth, water_vapour=water,
                  asymmetry=asymmetry)
    if isinstance(time_zone, str):
        values["time_zone"] = None  # a zone name: no number to quote
    lines = _time_problem_lines(max(status, 0), time_zone, time)
    engine_mask &= ~(MISSING_TIME | UNCLEAR_TIME)
    if status > 0:
        status &= ~(MISSING_TIME | UNCLEAR_TIME)  # the instant's own lines are above
    return lines + _native.spectral_lines(status, model_bits, engine_mask, *_quoted(values, time))


def status_int(status):
    if isinstance(status, (bool, np.bool_)) or not isinstance(status, (int, np.integer)):
        array = np.asarray(status)
        if array.ndim != 0 or array.dtype.kind not in "iu":
            raise TypeError(f"status must be one whole number (one element's status), not {status!r}")
        status = array[()]
    return int(status)
