"""Plain-language messages for the statuses of the two exports: one line per
rejected input, naming the Python argument that holds it, its value and the
range the libraries accept. The inputs, their ranges and the words come from
the derived products' one table of checked inputs, which the commands' messages
come from as well. Where a value is not given, the line leaves it out.
"""

import math

import numpy as np

from . import _arrays, _native

#: The checked inputs in the order the messages give them.
_TABLE = _native.limits()
_PART = {"year": 0, "month": 1, "day": 2, "hour": 3, "minute": 4, "second": 5}

# Bits the Python layer sets itself, which neither library uses: the instant
# is missing (NaT, None), or a wall-clock time that its zone skips or repeats.
MISSING_TIME = _arrays.TIME_PROBLEM_STATUS[1]
UNCLEAR_TIME = _arrays.TIME_PROBLEM_STATUS[2]

# The time layer takes offsets beyond the libraries' -12..12 hours (and moves
# them into that range), so the argument's range is the time layer's.
_TIME_ZONE_VERDICT = (f"is outside the accepted range -{_native.max_time_zone_hours:g}.."
                      f"{_native.max_time_zone_hours:g} hours")


def real_text(value):
    """A float32 input as C's "%g" prints it."""
    value = float(np.float32(value))
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%g" % value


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


def _line(limit, values, time):
    keyword, verdict = limit["keyword"], limit["verdict"]
    if limit["field"] == "time_zone":
        verdict = _TIME_ZONE_VERDICT
    if keyword is None:  # a part of the instant
        parts = time_parts(time)
        if parts is None:
            return f"{limit['what']} of time {verdict}"
        return f"{limit['what']} {parts[_PART[limit['field']]]} of time={time_text(time)} {verdict}"
    if keyword == "":  # an input the Python functions never set
        return f"{limit['what']} {verdict}"
    value = values.get(limit["field"])
    if value is None:
        return f"{keyword} {verdict}"
    shown = str(int(value)) if limit["field"] == "units" else real_text(value)
    return f"{keyword}={shown} {verdict}"


def _lines(model_bits, engine_mask, values, time):
    return [_line(limit, values, time) for limit in _TABLE
            if limit["bit"] & (model_bits if limit["model"] else engine_mask)]


def _time_problem_lines(status, time_zone, time):
    """The lines of the bits the Python layer sets for an instant."""
    lines = []
    if status & MISSING_TIME:
        lines.append("time is missing (NaT): there is no instant to compute for")
    if status & UNCLEAR_TIME:
        zone = f"time zone {time_zone}" if isinstance(time_zone, str) else "its time zone"
        shown = "time" if time is None else f"time={time_text(time)}"
        lines.append(f"{shown} is a wall-clock time that {zone} skips or repeats when its clocks change: give "
                     "the instant with its offset (such as +02:00) or in UTC")
    return lines


def position_lines(status, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    values = dict(latitude=latitude, longitude=longitude, time_zone=time_zone, pressure=pressure,
                  temperature=temperature)
    if isinstance(time_zone, str):
        values["time_zone"] = None  # a zone name: no number to quote
    lines = _time_problem_lines(status, time_zone, time)
    status &= ~(MISSING_TIME | UNCLEAR_TIME)
    lines += _lines(0, status & ~_native.surface_bits, values, time)
    if not lines and status != 0:
        lines.append(f"the position library failed with status {status}")
    return lines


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
    lines += _lines(model_bits, engine_mask, values, time)
    if not lines and status != 0:
        lines.append(f"the spectral library failed with status {status}")
    return lines


def status_int(status):
    if isinstance(status, (bool, np.bool_)) or not isinstance(status, (int, np.integer)):
        array = np.asarray(status)
        if array.ndim != 0 or array.dtype.kind not in "iu":
            raise TypeError(f"status must be one whole number (one element's status), not {status!r}")
        status = array[()]
    return int(status)
