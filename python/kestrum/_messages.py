"""Plain-language messages for the statuses of the two exports, word for word
those that the kestrum and marlux commands print: one line per rejected input,
naming the input (and the command's option that sets it), its value and the
range the libraries accept. Where a value is not given, the line leaves it out.
"""

import math

import numpy as np

BAD_YEAR = 0x00001
BAD_MONTH = 0x00002
BAD_DAY_OF_MONTH = 0x00004
BAD_DAY_OF_YEAR = 0x00008
BAD_HOUR = 0x00010
BAD_MINUTE = 0x00020
BAD_SECOND = 0x00040
BAD_TIME_ZONE = 0x00080
BAD_INTERVAL = 0x00100
BAD_LATITUDE = 0x00200
BAD_LONGITUDE = 0x00400
BAD_TEMPERATURE = 0x00800
BAD_PRESSURE = 0x01000
BAD_TILT = 0x02000
BAD_ASPECT = 0x04000
BAD_SHADOWBAND_WIDTH = 0x08000
BAD_SHADOWBAND_RADIUS = 0x10000
BAD_SHADOWBAND_SKY_FACTOR = 0x20000

BAD_UNITS = -1
BAD_AEROSOL_DEPTH = -2
BAD_WATER_VAPOUR = -3
BAD_ASYMMETRY = -4


def real_text(value):
    """A float32 input as C's "%g" prints it."""
    value = float(np.float32(value))
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%g" % value


def _rejected(what, value, accepted):
    shown = f"{what} {value}" if value is not None else what
    return f"{shown} is outside the accepted range {accepted}"


def _given(value, text):
    return None if value is None else text(value)


def time_parts(time):
    """The six parts of one instant (datetime64, ISO-8601 text or six integers), or None."""
    if time is None:
        return None
    from . import _arrays

    read = _arrays.read_time(time)
    if read.shape != ():
        raise ValueError(f"status_message takes the inputs of one element; time has shape {read.shape}")
    parts = read.parts if read.parts is not None else _arrays.instant_parts(read.instants)
    return [int(p) for p in parts]


def position_lines(status, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    parts = time_parts(time)

    def part(k):
        return None if parts is None else str(parts[k])

    lines = []
    if status & BAD_YEAR:
        lines.append(_rejected("year (--time)", part(0), "1950..2050"))
    if status & BAD_MONTH:
        lines.append(_rejected("month (--time)", part(1), "1..12"))
    if status & BAD_DAY_OF_MONTH:
        lines.append(_rejected("day of the month (--time)", part(2), "1..31"))
    if status & BAD_DAY_OF_YEAR:
        lines.append("day of the year is outside the accepted range 1..366")
    if status & BAD_HOUR:
        lines.append(_rejected("hour (--time)", part(3), "0..24, with 24 only as 24:00:00"))
    if status & BAD_MINUTE:
        lines.append(_rejected("minute (--time)", part(4), "0..59, and 0 at hour 24"))
    if status & BAD_SECOND:
        lines.append(_rejected("second (--time)", part(5), "0..59, and 0 at hour 24"))
    if status & BAD_TIME_ZONE:
        lines.append(_rejected("time zone (--time-zone)", _given(time_zone, real_text), "-12..12 hours"))
    if status & BAD_INTERVAL:
        lines.append("measuring interval is outside the accepted range 0..28800 s")
    if status & BAD_LATITUDE:
        lines.append(_rejected("latitude (--latitude)", _given(latitude, real_text), "-90..90 degrees"))
    if status & BAD_LONGITUDE:
        lines.append(_rejected("longitude (--longitude)", _given(longitude, real_text), "-180..180 degrees"))
    if status & BAD_TEMPERATURE:
        lines.append(_rejected("temperature (--temperature)", _given(temperature, real_text),
                               "-100..100 degrees Celsius"))
    if status & BAD_PRESSURE:
        lines.append(_rejected("pressure (--pressure)", _given(pressure, real_text), "0..2000 mbar"))
    if status & BAD_SHADOWBAND_WIDTH:
        lines.append("shadowband width is outside the accepted range 1..100")
    if status & BAD_SHADOWBAND_RADIUS:
        lines.append("shadowband radius is outside the accepted range 1..100")
    if status & BAD_SHADOWBAND_SKY_FACTOR:
        lines.append("shadowband sky factor is outside the accepted range -1..1")
    if not lines and status != 0:
        lines.append(f"the position library failed with status {status}")
    return lines


def spectral_lines(status, units=None, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None, tilt=None, aspect=None, aerosol_depth=None, water=None, asymmetry=None):
    if status == BAD_UNITS:
        shown = f"unit system {units}" if units is not None else "unit system"
        return [f"{shown} is not one of energy, photons or photon-energy"]
    if status == BAD_AEROSOL_DEPTH:
        return [_rejected("aerosol optical depth (--aerosol-depth)", _given(aerosol_depth, real_text), "0..10")]
    if status == BAD_WATER_VAPOUR:
        return [_rejected("precipitable water (--water)", _given(water, real_text), "0..100 cm")]
    if status == BAD_ASYMMETRY:
        what = "aerosol asymmetry factor (--asymmetry)"
        shown = f"{what} {real_text(asymmetry)}" if asymmetry is not None else what
        return [f"{shown} is outside the accepted range: strictly between 0 and 1"]
    if status < 0:
        return [f"the spectral library failed with status {status}"]
    lines = []
    surface_bits = BAD_TILT | BAD_ASPECT
    if status & ~surface_bits:
        lines = position_lines(status & ~surface_bits, latitude, longitude, time_zone, time, pressure, temperature)
    if status & BAD_TILT:
        lines.append(_rejected("tilt (--tilt)", _given(tilt, real_text), "-180..180 degrees"))
    if status & BAD_ASPECT:
        lines.append(_rejected("aspect (--aspect)", _given(aspect, real_text), "-360..360 degrees"))
    return lines


def status_int(status):
    if isinstance(status, (bool, np.bool_)) or not isinstance(status, (int, np.integer)):
        array = np.asarray(status)
        if array.ndim != 0 or array.dtype.kind not in "iu":
            raise TypeError(f"status must be one whole number (one element's status), not {status!r}")
        status = array[()]
    return int(status)
