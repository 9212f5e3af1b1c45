"""Rows that turn about one axis, hourly weather files and the spectral
mismatch factor: what a PV engineer computes around the spectra."""

import os
from typing import NamedTuple, Optional

import numpy as np

from kestrum._common import _arrays, _inputs, _native, _results

from ._marlux import Tracker as _Tracker
from ._marlux import mismatch as _mismatch
from ._marlux import orient as _orient
from ._marlux import single_axis as _single_axis
from ._marlux import reflectance_wavelengths as _reflectance_wavelengths
from ._marlux import standard_pressure as _standard_pressure
from ._marlux import weather_file as _weather_file

__all__ = ["SINGLE_AXIS", "TrackerOrientation", "orient", "single_axis", "Weather", "read_weather", "Mismatch",
           "mismatch"]

SINGLE_AXIS = "single-axis"

# Without a ground coverage ratio the rows do not backtrack.
_TRACKER_DEFAULTS = {name: _native.tracker_defaults[name] for name in ("axis_azimuth", "axis_tilt", "max_angle")}
_TRACKER_DEFAULTS["gcr"] = None
_TRACKER_DEFAULTS.update((name, _native.tracker_defaults[name]) for name in ("cross_axis_slope", "stow_angle"))


class TrackerOrientation(NamedTuple):
    """A single-axis tracker's rotation and the surface it gives, degrees (float64)."""

    #: The rotation taken: backtracked, held at the limit, or stowed at night.
    rotation: np.ndarray
    #: The surface's tilt from horizontal.
    surface_tilt: np.ndarray
    #: The azimuth the surface faces, clockwise from north, [0, 360).
    surface_aspect: np.ndarray
    #: The unlimited rotation that points the surface most nearly at the sun.
    true_tracking: np.ndarray
    #: The rotation was turned back so that no row shades the next (bool).
    backtracking: np.ndarray
    #: The sun at or below the horizon: the rows at the stow angle (bool).
    stowed: np.ndarray


_ORIENTATION_LAYOUT = {"rotation": (np.float64, 0), "surface_tilt": (np.float64, 0),
                       "surface_aspect": (np.float64, 0), "true_tracking": (np.float64, 0),
                       "backtracking": (np.bool_, 0), "stowed": (np.bool_, 0)}


def tracker(options):
    """The tracker keywords (name to value) read once: unknown names and
    values that are not one number raise TypeError, settings outside their
    ranges ValueError naming each. Returns the checked tracker that the
    batch loops turn the rows with."""
    unknown = sorted(set(options) - set(_TRACKER_DEFAULTS))
    if unknown:
        raise TypeError("unexpected keyword argument(s): " + ", ".join(unknown))
    settings = dict(_TRACKER_DEFAULTS)
    settings.update(options)
    for name, value in settings.items():
        if value is None:
            continue
        if not np.isscalar(value):
            raise TypeError(f"{name} must be one number for the whole batch")
        settings[name] = float(value)
    return _Tracker(**settings)


def tracker_keywords(options):
    """The tracker keywords checked (names and values), for passing on: to
    the tasks of a Dask graph, which each read them again."""
    tracker(options)
    return {name: None if value is None else float(value) for name, value in options.items()}


_PARTS = "a loop over parts of the batch"


def _oriented(shape, compute):
    """The orientation arrays of a batch of ``shape``, filled by ``compute``."""
    out = _results.allocate(shape, _ORIENTATION_LAYOUT, _PARTS)
    compute(*out.values())
    return TrackerOrientation(*(_arrays.scalar_or_array(a) for a in out.values()))


def orient(zenith, azimuth, **tracker_settings):
    """The tracker's rotation for the sun at ``zenith`` and ``azimuth`` (degrees).

    Keywords: ``axis_azimuth`` (180: the axis points south; a tilted axis
    slopes down toward it), ``axis_tilt`` (0..90), ``max_angle`` (0..90, 60),
    ``gcr`` (ground coverage ratio in (0, 1]: backtracking when given),
    ``cross_axis_slope`` (-90..90, with ``gcr``) and ``stow_angle`` (the
    rotation with the sun down, within the limit). Positive rotations turn
    the surface clockwise as seen looking along the axis toward its azimuth
    (for the default axis: toward the west). Settings outside their ranges
    raise ValueError, naming each. A NaN angle gives NaN angles and no flags.
    """
    rows = tracker(tracker_settings)
    z, a = np.broadcast_arrays(np.asarray(zenith, np.float64), np.asarray(azimuth, np.float64))
    shape = z.shape
    threads = _arrays.thread_count(None)
    return _oriented(shape, lambda *out: _orient(shape, rows, z, a, *out, threads))


def is_single_axis(tracking, tracker_settings):
    """True for ``tracking="single-axis"``; the tracker keywords need it."""
    if isinstance(tracking, str):
        if tracking != SINGLE_AXIS:
            raise TypeError(f"tracking takes booleans or '{SINGLE_AXIS}', not {tracking!r}")
        return True
    if tracker_settings:
        raise TypeError(", ".join(sorted(tracker_settings)) + f": tracker keywords need tracking='{SINGLE_AXIS}'")
    return False


def tracked_rows(tilt, aspect, tracker_settings):
    """The checked tracker of ``spectrum(..., tracking="single-axis")``, whose
    rows turn the surface themselves: a tilt or aspect given beside them is
    an error."""
    if np.any(np.asarray(tilt) != 0.0) or np.any(np.asarray(aspect) != 180.0):
        raise ValueError(f"tracking='{SINGLE_AXIS}' turns the surface itself: give no tilt or aspect")
    return tracker(tracker_settings)


def single_axis(latitude, longitude, time_zone, time, pressure=None, temperature=None, *, threads=None,
                **tracker_settings):
    """The rotation and surface orientation of single-axis rows at a site and instants.

    The sun's position is the kestrum export's (refraction-corrected, for the
    pressure and temperature given, or the defaults): the same as the marlux
    export's, so the surface is the one ``spectrum(..., tracking="single-axis")``
    and the marlux command's ``--single-axis`` hand the export. Elements whose
    site or instant the export rejects get NaN angles and no flags. Keywords
    as for ``orient``.
    """
    threads = _arrays.thread_count(threads)
    rows = tracker(tracker_settings)
    site = dict(latitude=latitude, longitude=longitude, time_zone=time_zone,
                pressure=_results.DEFAULT_PRESSURE if pressure is None else pressure,
                temperature=_results.DEFAULT_TEMPERATURE if temperature is None else temperature)
    shape, inputs, instants = _inputs.read(site, time, {}, {}, _ORIENTATION_LAYOUT, _PARTS)
    v = _arrays.whole(_inputs.views(shape, inputs, instants, {}))
    return _oriented(shape, lambda *out: _single_axis(shape, rows, v["latitude"], v["longitude"], v["time_zone"],
                                                      v["date_time"], v["pressure"], v["temperature"], *out,
                                                      threads))


class Weather(NamedTuple):
    """The hours of a weather file, as ``read_weather`` returns them.

    Arrays of one value per hour that read well; NaN where the file leaves a
    quantity out (its missing-value code, or a value the model does not take).
    """

    #: The EPW header's site (place, latitude, longitude, time_zone, elevation), or None.
    site: Optional[dict]
    #: The middle of each hour on the file's standard time (datetime64[m]).
    time: np.ndarray
    #: The line of each hour in the file.
    line: np.ndarray
    year: np.ndarray
    month: np.ndarray
    day: np.ndarray
    #: 1..24, the hour that ends then.
    hour: np.ndarray
    #: Station pressure, mbar.
    pressure: np.ndarray
    #: Dry-bulb temperature, deg C.
    temperature: np.ndarray
    #: Precipitable water, cm.
    water: np.ndarray
    aerosol_depth: np.ndarray
    #: Ground reflectance, 0..1.
    albedo: np.ndarray
    #: (line, message) of each line left out.
    problems: list
    #: The measured global horizontal, direct normal and diffuse horizontal
    #: irradiance, W/m2, the hour's means (EPW fields 14, 15, 16).
    ghi: Optional[np.ndarray] = None
    dni: Optional[np.ndarray] = None
    dhi: Optional[np.ndarray] = None
    #: Half a unit of the last digit of each of ghi, dni and dhi as the file
    #: writes them (0.5 for EPW's whole Wh/m2), shape (hours, 3).
    sky_precision: Optional[np.ndarray] = None

    def filled(self, name, default):
        """The column ``name`` with its missing values replaced by ``default``."""
        values = getattr(self, name)
        return np.where(np.isnan(values), default, values)

    def spectrum(self, sky="clear", *, latitude=None, longitude=None, time_zone=None, pressure=None,
                 temperature=None, water=None, aerosol_depth=None, reflectance=None, **keywords):
        """The spectra of every hour as the marlux command computes them for
        ``--weather`` (with ``--sky``): each hour at its middle, with the
        file's pressure, temperature, water, aerosol depth and albedo where
        it gives them and, where it does not, the keyword's value or the
        command's default (the pressure of the standard atmosphere at an EPW
        station's elevation, 25 C, 2 cm, 0.08, the built-in reflectance).

        ``sky="measured"`` shapes the spectra to the file's measured ghi,
        dni and dhi (see ``marlux.spectrum``); "clear" keeps the clear sky.
        The site comes from an EPW header; a plain CSV needs ``latitude``,
        ``longitude`` and ``time_zone`` (hours). Any other keyword of
        ``marlux.spectrum`` (tilt, aspect, tracking, units, ...) passes
        through. Returns a ``marlux.Spectrum`` with ``sky_measured``,
        ``clearness`` and ``sky_flags``.
        """
        from . import spectrum as _spectrum

        if self.site is not None:
            given = [name for name, value in (("latitude", latitude), ("longitude", longitude),
                                              ("time_zone", time_zone)) if value is not None]
            if given:
                raise ValueError(f"{given[0]}: the EPW file gives the site and its standard time zone")
            latitude, longitude, time_zone = (self.site[name] for name in ("latitude", "longitude", "time_zone"))
            if pressure is None:
                pressure = _standard_pressure(np.float32(self.site["elevation"]))
        elif latitude is None or longitude is None or time_zone is None:
            raise ValueError("a weather file without a site (a plain CSV) needs latitude, longitude and "
                             "time_zone (hours)")
        if isinstance(time_zone, str):
            raise ValueError("a weather file's hours are standard time: give its time_zone in hours")
        defaults = {"pressure": _results.DEFAULT_PRESSURE if pressure is None else pressure,
                    "temperature": _results.DEFAULT_TEMPERATURE if temperature is None else temperature,
                    "water": 2.0 if water is None else water,
                    "aerosol_depth": 0.08 if aerosol_depth is None else aerosol_depth}
        filled = {name: self.filled(name, default) for name, default in defaults.items()}
        # The file's albedo, one value at all wavelengths; elsewhere the
        # keyword's or the built-in table (a first wavelength of -1).
        table = np.asarray(_reflectance_wavelengths(), np.float64)
        wavelengths = np.broadcast_to(table, self.albedo.shape + (6,)).copy()
        values = np.repeat(self.albedo[:, np.newaxis], 6, axis=1)
        missing = np.isnan(self.albedo)
        if reflectance is None:
            wavelengths[missing, 0] = -1.0
            values[missing] = 0.2
        else:
            values[missing] = reflectance
        return _spectrum(latitude, longitude, time_zone, self.time, filled["pressure"], filled["temperature"],
                         water=filled["water"], aerosol_depth=filled["aerosol_depth"], reflectance=values,
                         reflectance_wavelength=wavelengths, sky=sky, ghi=self.ghi, dni=self.dni, dhi=self.dhi,
                         sky_precision=self.sky_precision, **keywords)


def read_weather(path, year=None):
    """Reads an hourly weather file: EPW, or CSV with a header naming year,
    month, day, hour and any of pressure (mbar), temperature (deg C), water
    (cm), aod, albedo and the measured irradiance ghi, dni and dhi (W/m2).
    ``Weather.spectrum(sky=...)`` computes its hours as the marlux command
    does.

    Each hour is computed at its middle on the file's standard time: the
    hours end at their labelled time (hour 1 covers 00:00 to 01:00). Each
    hour keeps the year of its line, unless ``year`` puts all in one year;
    February 29 is then left out of a common year. Every line left out is
    listed in ``problems`` with its line number and why: a line that does
    not read (naming its field), an hour given twice or out of order, and
    February 29 of a common year;
    a file that cannot be read at all raises ValueError (OSError when it
    cannot be opened).
    """
    data = _weather_file(os.fspath(path), str(path), 0 if year is None else int(year))
    years = np.asarray(data["year"], np.int64)
    if year is not None:
        years = np.full_like(years, int(year))
    month = np.asarray(data["month"], np.int64)
    day = np.asarray(data["day"], np.int64)
    leap = (years % 4 == 0) & ((years % 100 != 0) | (years % 400 == 0))
    keep = ~((month == 2) & (day == 29) & ~leap)
    dates = np.array([f"{y:04d}-{m:02d}-{d:02d}" for y, m, d in zip(years[keep], month[keep], day[keep])],
                     dtype="datetime64[D]").astype("datetime64[m]")
    hours = np.asarray(data["hour"], np.int64)[keep]
    time = dates + ((hours - 1) * 60 + 30).astype("timedelta64[m]")
    columns = {name: np.asarray(data[name])[keep] for name in
               ("line", "month", "day", "hour", "pressure", "temperature", "water", "aerosol_depth", "albedo",
                "ghi", "dni", "dhi", "sky_precision")}
    return Weather(site=data["site"], time=time, year=years[keep].astype(np.int32), problems=list(data["problems"]),
                   **columns)


class Mismatch(NamedTuple):
    """The spectral mismatch factor and the wavelengths its integrals covered."""

    #: M per spectrum (float64; NaN with no light).
    factor: np.ndarray
    #: The covered range, um.
    first: np.ndarray
    last: np.ndarray
    #: How the integrals were taken.
    rule: str


def _curve(name, pair):
    try:
        wavelength, values = pair
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a pair (wavelength in um, values)") from None
    return np.ascontiguousarray(wavelength, np.float64), np.ascontiguousarray(values, np.float64)


def _energy_global(spectrum, what):
    """The spectral axis and global spectra of a result in energy units (or of
    an (axis, values) pair), as float32 arrays of one shape, contiguous."""
    if hasattr(spectrum, "global_"):
        if np.any(np.asarray(spectrum.units) != 1):
            raise ValueError(f"{what} spectra in energy units (units='energy')")
        axis, values = spectrum.spectral_axis, spectrum.global_
    else:
        axis, values = spectrum
    axis = np.ascontiguousarray(axis, np.float32)
    values = np.ascontiguousarray(values, np.float32)
    axis, values = np.broadcast_arrays(axis, values)
    return np.ascontiguousarray(axis), np.ascontiguousarray(values)


def mismatch(spectrum, response, reference):
    """The spectral mismatch factor of each spectrum against a reference.

    M = (int E R / int E_ref R) x (int E_ref / int E), with E the global
    spectrum of ``spectrum`` (a ``Spectrum`` in energy units, or a pair of
    wavelengths in um and spectral irradiances), R the ``response`` and E_ref
    the ``reference``, each a pair (wavelengths in um, strictly ascending;
    values). The integrals run over the wavelengths all three cover, by the
    trapezoid rule on the spectrum's band wavelengths there (the range's ends
    added as nodes), the response and the reference read as straight lines
    between their points. The spectrum's float32 values are taken as the
    shortest decimals that read back as them, as the marlux command writes
    them: a reference copied from its output is the spectrum itself, M = 1.

    M is NaN for a spectrum with no light over the range. Where no light
    could give a factor, ValueError names the cause: the three share no range
    of wavelengths, the response is zero at every node of the range, or the
    reference (alone or weighted by the response) integrates to zero over it.
    """
    axis, values = _energy_global(spectrum, "the mismatch factor takes")
    factor, first, last = _mismatch(axis, values,
                                    *_curve("response", response), *_curve("reference", reference))
    unwrap = (lambda a: a[()]) if factor.ndim == 0 else (lambda a: a)
    return Mismatch(unwrap(factor), unwrap(first), unwrap(last), "trapezoid")
