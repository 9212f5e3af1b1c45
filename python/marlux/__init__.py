"""Clear-sky spectra in 122 bands from 0.3 to 4.0 um for arrays of sites,
instants, surfaces and atmospheres.

``spectrum`` computes, for every element of a batch broadcast from its
arguments, the extraterrestrial, direct normal, diffuse and global spectra and
the sun's position, each element by one call of the marlux library's export,
so every value is that call's own result. The loop runs in compiled code with
the interpreter lock released, on all CPUs by default. ``marlux.dask`` runs the
same over chunked Dask arrays and writes Zarr stores.

Example
-------
>>> import numpy as np, marlux
>>> hours = np.arange("2026-06-21T05", "2026-06-21T20", dtype="datetime64[h]")
>>> sky = marlux.spectrum(latitude=43.61, longitude=3.88, time_zone=1.0, time=hours, tilt=30.0)
>>> sky.global_.shape
(15, 122)
"""

from typing import NamedTuple

import numpy as np

import kestrum
from kestrum import _arrays, _messages

from ._marlux import broadband_totals as _broadband_totals
from ._marlux import spectra as _spectra
from ._version import __version__
from . import _pv
from ._pv import Mismatch, TrackerOrientation, Weather, mismatch, read_weather, single_axis  # noqa: F401

__all__ = ["Spectrum", "BroadbandTotals", "spectrum", "spectrum_chunks", "spectrum_dataset", "broadband",
           "wavelengths", "status_message", "BANDS", "UNITS", "DEFAULT_AEROSOL_DEPTH", "DEFAULT_WATER"]
__all__ += ["single_axis", "read_weather", "mismatch", "TrackerOrientation", "Weather", "Mismatch"]

#: Number of bands, the length of each spectrum.
BANDS = 122

#: Unit systems by name, and the library's code for each.
UNITS = {"energy": 1, "photons": 2, "photon-energy": 3}

#: Units of the diffuse, direct and global spectra and of the spectral axis, by unit system.
SPECTRUM_UNITS = {1: "W m-2 um-1", 2: "photons cm-2 s-1 um-1", 3: "photons cm-2 s-1 eV-1"}
AXIS_UNITS = {1: "um", 2: "um", 3: "eV"}

#: Aerosol optical depth at 0.5 um and precipitable water (cm) used when none
#: is given, the same as the marlux command uses.
DEFAULT_AEROSOL_DEPTH = 0.08
DEFAULT_WATER = 2.0

# The wavelengths at which one reflectance value is given to the library, as
# the marlux command gives it.
_REFLECTANCE_WAVELENGTHS = np.array([0.3, 0.7, 0.8, 1.3, 2.5, 4.0], np.float32)


class Spectrum(NamedTuple):
    """Clear-sky spectra and the sun's position for each element of a batch.

    The four spectra and the spectral axis have the batch shape plus a last
    axis of 122 bands (element i is band i + 1, from 0.3 um up to 4.0 um); the
    other fields have the batch shape. Elements whose inputs were rejected
    (``status`` not 0) hold NaN in every float field and -999 in
    ``day_of_year``.
    """

    #: Extraterrestrial irradiance at the day's sun-earth distance, W/m2/um in every unit system (float32).
    extraterrestrial: np.ndarray
    #: Direct irradiance on a plane normal to the sun, in the unit system's spectral unit (float32).
    direct: np.ndarray
    #: Diffuse irradiance on the surface (float32).
    diffuse: np.ndarray
    #: Global irradiance on the surface, direct plus diffuse (float32). (``global`` is a Python keyword.)
    global_: np.ndarray
    #: Band wavelength in um (energy, photons) or photon energy in eV (photon-energy) (float32).
    spectral_axis: np.ndarray
    #: Refraction-corrected zenith angle, degrees (float32).
    zenith: np.ndarray
    #: Azimuth, degrees clockwise from north (float32).
    azimuth: np.ndarray
    #: Relative optical air mass (float32; -1 with the sun more than 3 degrees below the horizon).
    air_mass: np.ndarray
    #: Air mass corrected for the site pressure (float32).
    air_mass_pressure_corrected: np.ndarray
    #: Day of the year (int32).
    day_of_year: np.ndarray
    #: 0; -1 to -4 for a rejected unit system, aerosol depth, water or asymmetry;
    #: or a positive mask of rejected inputs (int32; see ``status_message``).
    status: np.ndarray
    #: The unit system's code of each element, 1 energy, 2 photons, 3 photon-energy (int32).
    units: np.ndarray


class BroadbandTotals(NamedTuple):
    """Spectra integrated over wavelength, W/m2 (float64, the batch shape)."""

    extraterrestrial: np.ndarray
    direct: np.ndarray
    diffuse: np.ndarray
    global_: np.ndarray


def _units(units):
    if isinstance(units, str):
        if units not in UNITS:
            raise ValueError(f"units must be one of {', '.join(map(repr, UNITS))}, not {units!r}")
        return np.int32(UNITS[units])
    array = np.asarray(units)
    if array.dtype.kind in "US":
        names = np.unique(array)
        unknown = [str(n) for n in names if str(n) not in UNITS]
        if unknown:
            raise ValueError(f"units must be one of {', '.join(map(repr, UNITS))}, not {unknown[0]!r}")
        codes = np.zeros(array.shape, np.int32)
        for name, code in UNITS.items():
            codes[array == name] = code
        return codes
    if array.dtype.kind in "iu":
        return _arrays.clip_int32(array)
    raise TypeError(f"units must be a unit system's name ({', '.join(UNITS)}) or code, not {array.dtype} values")


def _ground(reflectance, reflectance_wavelength):
    """The twelve values of the library's ground-reflectance argument, shape (..., 12)."""
    if reflectance is None:
        if reflectance_wavelength is not None:
            raise ValueError("reflectance_wavelength needs the six reflectance values as reflectance")
        ground = np.zeros(12, np.float32)
        ground[0] = -1.0  # the library's built-in table
        return ground
    values = _arrays.real("reflectance", reflectance)
    if reflectance_wavelength is None:
        wavelengths = np.broadcast_to(_REFLECTANCE_WAVELENGTHS, values.shape + (6,))
        return np.concatenate([wavelengths, np.repeat(values[..., np.newaxis], 6, axis=-1)], axis=-1)
    wavelengths = _arrays.real("reflectance_wavelength", reflectance_wavelength)
    for name, array in (("reflectance", values), ("reflectance_wavelength", wavelengths)):
        if array.ndim == 0 or array.shape[-1] != 6:
            raise ValueError(f"with reflectance_wavelength, {name} must have a last axis of 6 values; it has "
                             f"shape {array.shape}")
    try:
        wavelengths, values = np.broadcast_arrays(wavelengths, values)
    except ValueError:
        raise ValueError(f"reflectance {values.shape} and reflectance_wavelength {wavelengths.shape} do not "
                         "broadcast together") from None
    return np.concatenate([wavelengths, values], axis=-1)


def _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect, tracking, aerosol_depth,
             angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength, units):
    """Checks and broadcasts the arguments: the batch shape and the loop's inputs."""
    inputs = {
        "units": _units(units),
        "latitude": _arrays.real("latitude", latitude),
        "longitude": _arrays.real("longitude", longitude),
        "time_zone": _arrays.time_zone(time_zone),
        "pressure": _arrays.real("pressure", pressure),
        "temperature": _arrays.real("temperature", temperature),
        "tilt": _arrays.real("tilt", tilt),
        "aspect": _arrays.real("aspect", aspect),
        # The library's own values where None: a negative Angstrom exponent
        # asks for 1.14, an asymmetry of exactly -1 for 0.65, a negative
        # ozone column for the estimate from the site and the day.
        "angstrom": _arrays.real("angstrom", -1.0 if angstrom is None else angstrom),
        "asymmetry": _arrays.real("asymmetry", -1.0 if asymmetry is None else asymmetry),
        "ozone": _arrays.real("ozone", -1.0 if ozone is None else ozone),
        "aerosol_depth": _arrays.real("aerosol_depth", aerosol_depth),
        "water": _arrays.real("water", water),
    }
    follow = _arrays.flag("tracking", tracking)
    ground = _ground(reflectance, reflectance_wavelength)
    instants = _arrays.read_time(time)
    shapes = {name: a.shape for name, a in inputs.items()}
    shapes["tracking"] = follow.shape
    shapes["time"] = instants.shape
    shapes["reflectance"] = ground.shape[:-1]
    shape = _arrays.batch_shape(shapes)
    if follow.any():
        # A negative tilt is the library's sun-following surface.
        inputs["tilt"] = np.where(follow, np.float32(-1.0), inputs["tilt"]).astype(np.float32)
    views = {name: np.broadcast_to(a, shape) for name, a in inputs.items()}
    views["date_time"], views["time_zone"], views["time_problem"] = _arrays.loop_time(
        instants, inputs["time_zone"], shape)
    views["ground"] = np.broadcast_to(ground, shape + (12,))
    return shape, views, instants


_FIELDS_WITH_BANDS = ("extraterrestrial", "direct", "diffuse", "global_", "spectral_axis")


def _compute(shape, views, threads, into=None):
    if into is not None:
        if not isinstance(into, Spectrum):
            raise TypeError(f"out must be a Spectrum of arrays, not {type(into).__name__}")
        out = into._asdict()
        del out["units"]
    else:
        bands = shape + (BANDS,)
        out = {name: np.empty(bands, np.float32) for name in _FIELDS_WITH_BANDS}
        for name in ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected"):
            out[name] = np.empty(shape, np.float32)
        out["day_of_year"] = np.empty(shape, np.int32)
        out["status"] = np.empty(shape, np.int32)
    v = views
    _spectra(shape, v["units"], v["latitude"], v["longitude"], v["time_zone"], v["date_time"], v["pressure"],
             v["temperature"], v["tilt"], v["aspect"], v["angstrom"], v["asymmetry"], v["ozone"],
             v["aerosol_depth"], v["water"], v["ground"], out["diffuse"], out["direct"], out["extraterrestrial"],
             out["global_"], out["spectral_axis"], out["zenith"], out["azimuth"], out["air_mass"],
             out["air_mass_pressure_corrected"], out["day_of_year"], out["status"], threads)
    _arrays.mark_time_problems(out["status"], views["time_problem"])
    return Spectrum(units=views["units"], **out)


_PARAMETERS = """
    Parameters
    ----------
    latitude : array_like of float
        Site latitude, degrees north (-90..90; south negative).
    longitude : array_like of float
        Site longitude, degrees east (-180..180; west negative).
    time_zone : array_like of float, or str
        The clock of the instants written without an offset, as
        ``kestrum.sun_position`` takes it: hours east of Greenwich of local
        standard time (-14..14), or a zone name such as ``"Europe/Madrid"``
        (its wall clock, daylight saving time included).
    time : instants, or array_like of int
        As ``kestrum.sun_position`` takes them: naive values (datetime64,
        ISO-8601 strings, datetimes, Timestamps, a DatetimeIndex or
        PeriodIndex, integers with a last axis of 6) on the clock of
        ``time_zone``; aware values (strings ending in ``+02:00`` or ``Z``,
        aware datetimes and Timestamps, an aware DatetimeIndex or Series) as
        the instant they name. A missing instant is an element of status
        0x40000000.
    pressure : array_like of float, optional
        Surface pressure, mbar (0..2000). Default 1012.
    temperature : array_like of float, optional
        Air temperature, degrees Celsius (-100..100). Default 25.
    tilt : array_like of float, optional
        Surface tilt from horizontal, degrees (-180..180; up to 0.0001 is
        horizontal; negative follows the sun). Default 0, horizontal.
    aspect : array_like of float, optional
        Azimuth the surface faces, degrees clockwise from north (-360..360;
        180 is south). Default 180.
    tracking : array_like of bool, or "single-axis", optional
        True where the surface follows the sun (``tilt`` is then not used).
        Default False. ``"single-axis"``: rows turning about one axis, whose
        tilt and aspect at each instant follow from the sun's position (give
        no ``tilt`` or ``aspect``); the keywords ``axis_azimuth`` (180),
        ``axis_tilt`` (0), ``max_angle`` (60), ``gcr`` (backtracking when
        given), ``cross_axis_slope`` (0) and ``stow_angle`` (0) set them up,
        one number each for the batch (``single_axis`` returns the rotation).
    aerosol_depth : array_like of float, optional
        Aerosol optical depth at 0.5 um (0..10). Default 0.08.
    angstrom : array_like of float, optional
        Angstrom exponent of the aerosol; None (or negative) for the library's
        1.14.
    asymmetry : array_like of float, optional
        Aerosol asymmetry factor, strictly between 0 and 1; None for the
        library's 0.65.
    ozone : array_like of float, optional
        Total ozone column, atm-cm; None (or negative) to estimate it from the
        site and the day of the year.
    water : array_like of float, optional
        Precipitable water, cm (0..100). Default 2.
    reflectance : array_like of float, optional
        Ground reflectance: None for the library's built-in table (0.2 at every
        wavelength); one value per element, used at all wavelengths; or, with
        ``reflectance_wavelength``, six values per element (last axis of 6).
        The library interpolates linearly between the six wavelengths and
        extends the line beyond them. It does not check the values: a negative
        first value selects the built-in table.
    reflectance_wavelength : array_like of float, optional
        The six wavelengths of ``reflectance``, um, ascending (last axis of 6).
    units : str or array_like, optional
        Unit system: "energy" (W/m2/um against um, the default), "photons"
        (photons/cm2/s/um against um) or "photon-energy" (photons/cm2/s/eV
        against eV); or the library's codes 1, 2, 3.
    threads : int, optional
        Threads to compute on; default all the CPUs this process may use. The
        results are the same whatever the count."""


def spectrum(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
             temperature=kestrum.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
             aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None, water=DEFAULT_WATER,
             reflectance=None, reflectance_wavelength=None, units="energy", threads=None, out=None, **tracker):
    threads = _arrays.thread_count(threads)
    if _pv.is_single_axis(tracking, tracker):  # the rows' surface at each instant, then a fixed plane
        tilt, aspect, _ = _pv.tracker_surface(latitude, longitude, time_zone, time, pressure, temperature, tilt,
                                              aspect, tracker, threads)
        tracking = False
    shape, views, _ = _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                               tracking, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                               reflectance_wavelength, units)
    result = _compute(shape, views, threads, out)
    return result if out is not None else Spectrum(*(_arrays.scalar_or_array(a) for a in result))


spectrum.__doc__ = """Clear-sky spectra and the sun's position for every element of the broadcast inputs.
""" + _PARAMETERS + """
    out : Spectrum, optional
        Arrays to write the results into (C-contiguous, of the batch shape and
        the fields' dtypes), such as those of an earlier call of the same
        shape: a loop over many batches then allocates nothing. Returned, with
        ``units`` of this call.

    Returns
    -------
    Spectrum
        ``extraterrestrial``, ``direct``, ``diffuse``, ``global_`` and
        ``spectral_axis`` of the broadcast shape plus a last axis of 122;
        ``zenith``, ``azimuth``, ``air_mass``, ``air_mass_pressure_corrected``,
        ``day_of_year``, ``status`` and ``units`` of the broadcast shape.

    Raises
    ------
    TypeError
        An argument of the wrong type.
    ValueError
        Arguments that do not broadcast together, an unknown unit system's
        name, reflectances without a last axis of 6 where six are needed, or a
        thread count below 1.

    Notes
    -----
    Inputs outside the accepted ranges do not raise: their element's
    ``status`` says what was rejected (``status_message`` explains it), all its
    float results are NaN and its day of the year -999; every other element is
    computed. Each element is one call of the library's export with that
    element's values rounded to float32 and its own copy of the surface (the
    export overwrites that argument). With the sun below the horizon direct,
    diffuse and global are 0 and the status is 0.

    Examples
    --------
    >>> sky = spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tilt=30.0, aspect=180.0)
    >>> sky.global_.shape, int(sky.status)
    ((122,), 0)
    >>> tracked = spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tracking=[False, True])
    >>> tracked.global_.shape
    (2, 122)
"""


def spectrum_chunks(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
                    temperature=kestrum.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
                    aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
                    water=DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
                    chunk_elements=8192, threads=None, **tracker):
    """Spectra for a batch too large to hold at once, chunk by chunk.

    Takes the arguments of ``spectrum`` and yields ``(index, Spectrum)`` pairs
    in C order: ``index`` is a tuple of integers and one slice such that
    ``full[index]`` (``full[index + (slice(None),)]`` for the spectra) is the
    chunk's place in an array of the whole batch's shape. Each chunk holds at
    most ``chunk_elements`` elements (about 2.4 kB each), so memory stays
    bounded whatever the batch. All arguments are checked before the first
    chunk is computed.

    Examples
    --------
    A year of hourly global spectra for 1,000 sites, written to a Zarr array
    one chunk at a time:

    >>> hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[h]")
    >>> store = zarr.open("global.zarr", mode="w", shape=(1000, hours.size, 122),
    ...                   chunks=(1, hours.size, 122), dtype="f4")             # doctest: +SKIP
    >>> for index, part in spectrum_chunks(lat[:, None], lon[:, None], 1.0, hours):
    ...     store[index] = part.global_                                        # doctest: +SKIP
    """
    threads = _arrays.thread_count(threads)
    limit = _arrays.chunk_size(chunk_elements)
    if _pv.is_single_axis(tracking, tracker):  # the rows' surface at each instant, then a fixed plane
        tilt, aspect, _ = _pv.tracker_surface(latitude, longitude, time_zone, time, pressure, temperature, tilt,
                                              aspect, tracker, threads)
        tracking = False
    shape, views, _ = _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                               tracking, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                               reflectance_wavelength, units)
    return _arrays.computed_chunks(shape, views, limit, lambda part_shape, part: _compute(part_shape, part, threads))


def broadband(result):
    """The broadband totals of a ``Spectrum`` in energy units, W/m2.

    Each spectrum is integrated over wavelength with the trapezoid rule on the
    122 band wavelengths (0.3 to 4.0 um), band by band in double precision, as
    the marlux command does for its summary. Elements in other unit systems
    (or rejected ones) give NaN.
    """
    axis = np.asarray(result.spectral_axis, np.float32)
    energy = np.broadcast_to(np.asarray(result.units) == UNITS["energy"], axis.shape[:-1])
    totals = []
    for spectrum_values in (result.extraterrestrial, result.direct, result.diffuse, result.global_):
        total = _broadband_totals(axis, np.asarray(spectrum_values, np.float32))
        totals.append(_arrays.scalar_or_array(np.where(energy, total, np.nan)))
    return BroadbandTotals(*totals)


_BAND_AXES = {}


def _band_axis(code):
    """The spectral axis of unit system ``code``, as one call of the library gives it."""
    if code not in _BAND_AXES:
        axis = np.array(spectrum(0.0, 0.0, 0.0, "2026-03-20T12:00", units=code, threads=1).spectral_axis)
        axis.flags.writeable = False
        _BAND_AXES[code] = axis
    return _BAND_AXES[code]


def wavelengths():
    """The 122 band wavelengths, um (float32), as the library gives them."""
    return _band_axis(UNITS["energy"])


def spectrum_dataset(latitude, longitude, time_zone, time, pressure=kestrum.DEFAULT_PRESSURE,
                     temperature=kestrum.DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
                     aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
                     water=DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
                     dims=None, threads=None):
    import xarray

    threads = _arrays.thread_count(threads)
    codes = _units(units)
    if np.ndim(codes) != 0 or int(codes) not in SPECTRUM_UNITS:
        raise ValueError("spectrum_dataset takes one unit system (energy, photons or photon-energy) for the "
                         "whole batch")
    code = int(codes)
    shape, views, instants = _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                                      tracking, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                                      reflectance_wavelength, code)
    dims = kestrum._dataset_dims(shape, instants, dims)
    result = _compute(shape, views, threads)
    band_dims = dims + ("wavelength",)
    spectral = SPECTRUM_UNITS[code]
    data = {
        "extraterrestrial": (band_dims, result.extraterrestrial, {"units": "W m-2 um-1"}),
        "direct": (band_dims, result.direct, {"units": spectral}),
        "diffuse": (band_dims, result.diffuse, {"units": spectral}),
        "global": (band_dims, result.global_, {"units": spectral}),
        "zenith": (dims, result.zenith, {"units": "degree"}),
        "azimuth": (dims, result.azimuth, {"units": "degree"}),
        "air_mass": (dims, result.air_mass, {"units": "1"}),
        "air_mass_pressure_corrected": (dims, result.air_mass_pressure_corrected, {"units": "1"}),
        "day_of_year": (dims, result.day_of_year, {"units": "1"}),
        "status": (dims, result.status, {"units": "1"}),
    }
    coords = {"wavelength": ("wavelength", wavelengths(), {"units": "um"})}
    if code == UNITS["photon-energy"]:
        coords["photon_energy"] = ("wavelength", _band_axis(code), {"units": "eV"})
    coords.update(kestrum._time_coords(shape, instants, dims))
    names = {v: k for k, v in UNITS.items()}
    return xarray.Dataset(data, coords=coords, attrs={"units": names[code], "time": _arrays.clock_of(instants, time_zone)})


spectrum_dataset.__doc__ = """``spectrum`` as an ``xarray.Dataset`` (needs xarray).

    The spectra are variables over the batch axes and ``wavelength`` (a
    coordinate in um); each variable carries its unit in its ``units``
    attribute, and the Dataset the unit system's name. ``dims`` names the batch
    axes (by default ``time`` for a one-axis batch of datetime64 instants, else
    ``dim_0``, ``dim_1``, ...). Takes one unit system for the whole batch.
""" + _PARAMETERS + """
    dims : sequence of str, optional
        Names of the batch axes.
"""


def status_message(status, *, units=None, latitude=None, longitude=None, time_zone=None, time=None,
                   pressure=None, temperature=None, tilt=None, aspect=None, aerosol_depth=None, water=None,
                   asymmetry=None):
    """The message the marlux command prints for a status of the marlux export.

    Parameters
    ----------
    status : int
        One element's status: 0, -1 to -4, or a mask of rejected inputs.
    units, latitude, ..., asymmetry : optional
        That element's inputs, as given to ``spectrum`` (``tilt`` -1 for a
        sun-following surface); those given are quoted in the message.

    Returns
    -------
    str
        One line per rejected input (joined by newlines), word for word the
        command's lines without its "marlux: " prefix; "" for status 0.

    Notes
    -----
    The library stops at the first of its own checks that fails (unit system,
    aerosol depth, water, asymmetry) before it looks at the site, the instant
    and the surface. Like the command, the message names every rejected input
    at once: the model's inputs by their values, and, when the site and the
    instant are given, whatever the position engine rejects of them (found
    with one more call of the export).

    Examples
    --------
    >>> print(status_message(-2, aerosol_depth=12.0))
    aerosol optical depth (--aerosol-depth) 12 is outside the accepted range 0..10
    """
    status = _messages.status_int(status)
    if isinstance(units, str):
        units = UNITS.get(units, units)
    if units is not None and not isinstance(units, (int, np.integer)):
        raise TypeError(f"units must be a unit system's name or code, not {units!r}")
    engine_status = status if status > 0 else 0
    if status < 0 and None not in (latitude, longitude, time_zone, time):
        engine_status = int(_engine_status(latitude, longitude, time_zone, time, pressure, temperature, tilt,
                                           aspect))
    return "\n".join(_messages.spectral_lines(status, engine_status, units, latitude, longitude, time_zone, time,
                                              pressure, temperature, tilt, aspect, aerosol_depth, water,
                                              asymmetry))


def _engine_status(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect):
    """What the position engine rejects of a site, instant and surface: the
    status of one call with model inputs that pass."""
    result = spectrum(latitude, longitude, time_zone, time,
                      kestrum.DEFAULT_PRESSURE if pressure is None else pressure,
                      kestrum.DEFAULT_TEMPERATURE if temperature is None else temperature,
                      tilt=0.0 if tilt is None else tilt, aspect=180.0 if aspect is None else aspect,
                      aerosol_depth=DEFAULT_AEROSOL_DEPTH, water=DEFAULT_WATER, units="energy", threads=1)
    return max(0, int(result.status))
