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

# Set by the Python layer itself, in bits neither library uses: the instant
# is missing (NaT, None), or a wall-clock time of a zone name that its clocks
# skip or repeat.
MISSING_TIME = 0x40000000
UNCLEAR_TIME = 0x20000000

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


def time_text(time):
    """The instant as the messages quote it: text as given, anything else as
    YYYY-MM-DDTHH:MM:SS (None when not given)."""
    if time is None:
        return None
    if isinstance(time, str):
        return time
    parts = time_parts(time)
    return "%04d-%02d-%02dT%02d:%02d:%02d" % tuple(parts)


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


# The engine's bits: what each rejects, the command's option that sets it
# (None: the instant's option), and the range accepted. Inputs that the
# commands never set have no option and no value.
_MASK = [
    (BAD_YEAR, "year", None, 0, "1950..2050"),
    (BAD_MONTH, "month", None, 1, "1..12"),
    (BAD_DAY_OF_MONTH, "day of the month", None, 2, "1..31"),
    (BAD_DAY_OF_YEAR, "day of the year", "", None, "1..366"),
    (BAD_HOUR, "hour", None, 3, "0..24, with 24 only as 24:00:00"),
    (BAD_MINUTE, "minute", None, 4, "0..59, and 0 at hour 24"),
    (BAD_SECOND, "second", None, 5, "0..59, and 0 at hour 24"),
    (BAD_TIME_ZONE, "time zone", "--time-zone", "time_zone", "-14..14 hours"),
    (BAD_INTERVAL, "measuring interval", "", None, "0..28800 s"),
    (BAD_LATITUDE, "latitude", "--latitude", "latitude", "-90..90 degrees"),
    (BAD_LONGITUDE, "longitude", "--longitude", "longitude", "-180..180 degrees"),
    (BAD_TEMPERATURE, "temperature", "--temperature", "temperature", "-100..100 degrees Celsius"),
    (BAD_PRESSURE, "pressure", "--pressure", "pressure", "0..2000 mbar"),
    (BAD_SHADOWBAND_WIDTH, "shadowband width", "", None, "1..100"),
    (BAD_SHADOWBAND_RADIUS, "shadowband radius", "", None, "1..100"),
    (BAD_SHADOWBAND_SKY_FACTOR, "shadowband sky factor", "", None, "-1..1"),
]


def position_lines(status, latitude=None, longitude=None, time_zone=None, time=None, pressure=None,
                   temperature=None):
    given = {"latitude": latitude, "longitude": longitude, "time_zone": time_zone, "pressure": pressure,
             "temperature": temperature}
    parts = time_parts(time)
    text = time_text(time)
    time_option = "--time" if text is None else f"--time {text}"
    lines = []
    if status & MISSING_TIME:
        lines.append("time (--time) is missing (NaT): there is no instant to compute for")
    if status & UNCLEAR_TIME:
        zone = f"time zone {time_zone}" if isinstance(time_zone, str) else "its time zone"
        lines.append(f"time ({time_option}) is a wall-clock time that {zone} skips or repeats when its clocks "
                     "change: give the instant with its offset (such as +02:00) or in UTC")
    status &= ~(MISSING_TIME | UNCLEAR_TIME)
    for bit, what, option, source, accepted in _MASK:
        if not status & bit:
            continue
        if source is None:
            lines.append(f"{what} is outside the accepted range {accepted}")
            continue
        if isinstance(source, int):
            value = None if parts is None else str(parts[source])
        else:
            value = _given(given[source], real_text)
        lines.append(_rejected(f"{what} ({time_option if option is None else option})", value, accepted))
    if not lines and status != 0:
        lines.append(f"the position library failed with status {status}")
    return lines


def model_lines(units=None, aerosol_depth=None, water=None, asymmetry=None):
    """The lines for the model's own inputs, by their values, as the marlux
    command gives them: every rejected one at once (a NaN fails each)."""
    lines = []
    if units is not None and not 1 <= units <= 3:
        lines.append(f"unit system {units} is not one of energy, photons or photon-energy")
    if aerosol_depth is not None and not 0.0 <= np.float32(aerosol_depth) <= 10.0:
        lines.append(_rejected("aerosol optical depth (--aerosol-depth)", real_text(aerosol_depth), "0..10"))
    if water is not None and not 0.0 <= np.float32(water) <= 100.0:
        lines.append(_rejected("precipitable water (--water)", real_text(water), "0..100 cm"))
    if asymmetry is not None and np.float32(asymmetry) != -1.0 and not 0.0 < np.float32(asymmetry) < 1.0:
        lines.append(f"aerosol asymmetry factor (--asymmetry) {real_text(asymmetry)} is outside the accepted "
                     "range: strictly between 0 and 1")
    return lines


# For a status of the model's own checks whose value was not given.
_MODEL_STATUS = {
    BAD_UNITS: "unit system is not one of energy, photons or photon-energy",
    BAD_AEROSOL_DEPTH: "aerosol optical depth (--aerosol-depth) is outside the accepted range 0..10",
    BAD_WATER_VAPOUR: "precipitable water (--water) is outside the accepted range 0..100 cm",
    BAD_ASYMMETRY: "aerosol asymmetry factor (--asymmetry) is outside the accepted range: strictly between 0 and 1",
}


def spectral_lines(status, engine_status, units=None, latitude=None, longitude=None, time_zone=None, time=None,
                   pressure=None, temperature=None, tilt=None, aspect=None, aerosol_depth=None, water=None,
                   asymmetry=None):
    """The marlux command's lines: the model's rejected inputs, then the
    engine's (``engine_status``, its mask for the site, instant and surface)."""
    lines = model_lines(units, aerosol_depth, water, asymmetry) if status < 0 else []
    if status < 0 and not lines:
        lines.append(_MODEL_STATUS.get(status, f"the spectral library failed with status {status}"))
    surface_bits = BAD_TILT | BAD_ASPECT
    if engine_status & ~surface_bits:
        lines += position_lines(engine_status & ~surface_bits, latitude, longitude, time_zone, time, pressure,
                                temperature)
    if engine_status & BAD_TILT:
        lines.append(_rejected("tilt (--tilt)", _given(tilt, real_text), "-180..180 degrees"))
    if engine_status & BAD_ASPECT:
        lines.append(_rejected("aspect (--aspect)", _given(aspect, real_text), "-360..360 degrees"))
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
