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

The plane's global irradiance is ``global_`` in every form of the results
(the NumPy fields, the Dataset's variables, the Dask dict's keys);
``horizontal_global=True`` adds ``global_horizontal``, the global irradiance
on the horizontal plane beside it.
"""

from typing import NamedTuple, Optional

import numpy as np

from kestrum._common import _arrays, _datasets, _inputs, _messages, _results
from kestrum._common._arrays import MAX_THREADS
from kestrum._common._results import DEFAULT_PRESSURE, DEFAULT_TEMPERATURE

from ._marlux import band_axis as _native_band_axis
from ._marlux import broadband_totals as _broadband_totals
from ._marlux import horizon_profile as _horizon_profile
from ._marlux import HorizonProfile as _HorizonProfile
from ._marlux import reflectance_wavelengths as _reflectance_wavelengths
from ._marlux import Rows as _Rows
from ._marlux import spectra as _spectra
from ._version import __version__
from . import _pv
from ._pv import Mismatch, TrackerOrientation, Weather, mismatch, read_weather, single_axis  # noqa: F401
from ._photons import PeriodMeasures, average_photon_energy, period_measures  # noqa: F401

__all__ = ["Spectrum", "BroadbandTotals", "spectrum", "spectrum_chunks", "spectrum_dataset", "broadband",
           "wavelengths", "status_message", "BANDS", "UNITS", "DEFAULT_AEROSOL_DEPTH", "DEFAULT_WATER",
           "DEFAULT_PRESSURE", "DEFAULT_TEMPERATURE", "MAX_THREADS"]
__all__ += ["single_axis", "read_weather", "mismatch", "TrackerOrientation", "Weather", "Mismatch"]
__all__ += ["average_photon_energy", "period_measures", "PeriodMeasures"]
__all__ += ["SPECTRUM_UNITS", "AXIS_UNITS", "FIELD_DOCS"]


def __dir__():
    # The interface, not the names the module works with (np, NamedTuple).
    return sorted(__all__ + ["__version__"])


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
_REFLECTANCE_WAVELENGTHS = _reflectance_wavelengths()
_REFLECTANCE_WAVELENGTHS.flags.writeable = False


class Spectrum(NamedTuple):
    """Clear-sky spectra and the sun's position for each element of a batch.

    The four spectra have the batch shape plus a last axis of 122 bands
    (element i is band i + 1, from 0.3 um up to 4.0 um), and so has
    ``spectral_axis``: for a batch of one unit system it is that system's one
    axis, a read-only view repeated over the batch (no copy per element). The
    other fields have the batch shape. Elements whose inputs were rejected
    (``status`` not 0) hold NaN in the spectra and the float position fields,
    -999 in ``day_of_year`` and False in ``sun_far_below``.

    Notes
    -----
    The sun's position is that of ``kestrum.sun_position``: whenever the sun
    is more than 9 degrees below the horizon the engine holds it there, so the
    zenith angle (about 99 degrees) and the azimuth are the held sun's, not its
    true position, and ``sun_far_below`` is True for those elements (the
    commands' ``sun_far_below`` column). ``air_mass`` is -1 for any sun below
    the horizon (refracted zenith angle above 93 degrees).
    """

    extraterrestrial: np.ndarray
    direct: np.ndarray
    diffuse: np.ndarray
    global_: np.ndarray
    spectral_axis: np.ndarray
    zenith: np.ndarray
    azimuth: np.ndarray
    air_mass: np.ndarray
    air_mass_pressure_corrected: np.ndarray
    day_of_year: np.ndarray
    status: np.ndarray
    units: np.ndarray
    sun_far_below: np.ndarray
    global_horizontal: Optional[np.ndarray] = None
    sky_measured: Optional[np.ndarray] = None
    clearness: Optional[np.ndarray] = None
    sky_flags: Optional[np.ndarray] = None
    horizon_blocked: Optional[np.ndarray] = None
    rear: Optional[np.ndarray] = None
    rear_ground: Optional[np.ndarray] = None


#: The docstring of each result field, with its unit.
FIELD_DOCS = {
    "extraterrestrial": "Extraterrestrial irradiance at the day's sun-earth distance, W m-2 um-1 in every unit "
                        "system (float32, 122 bands).",
    "direct": "Direct irradiance on a plane normal to the sun, in the unit system's spectral unit: W m-2 um-1, "
              "photons cm-2 s-1 um-1 or photons cm-2 s-1 eV-1 (float32, 122 bands).",
    "diffuse": "Diffuse irradiance on the surface, in the unit system's spectral unit (float32, 122 bands).",
    "global_": "Global irradiance on the surface (the tilted plane, when tilted), direct plus diffuse, in the "
               "unit system's spectral unit (float32, 122 bands). The trailing underscore because global is a "
               "Python keyword; the same name in Datasets and Dask results.",
    "spectral_axis": "Band wavelength in um (energy, photons) or photon energy in eV (photon-energy) "
                     "(float32, 122 bands).",
    **_results.POSITION_DOCS,
    "status": "0; -1 to -4 for a rejected unit system, aerosol depth, water or asymmetry; or a positive mask "
              "of rejected inputs (int32; see status_message).",
    "units": "The unit system's code of each element, 1 energy, 2 photons, 3 photon-energy (int32).",
    "global_horizontal": "With horizontal_global=True: the global irradiance on the horizontal plane, in the "
                         "unit of global_ (float32, 122 bands); None otherwise.",
    "sky_measured": "With sky=: True where the spectra carry the measured sky, False where the clear sky "
                    "stands (bool); None otherwise.",
    "clearness": "With sky=: the clearness index, measured global over the extraterrestrial irradiance on the "
                 "horizontal (float64; NaN with the sun down or no global); None otherwise.",
    "sky_flags": "With sky=: what the measured sky of each element has, a bit mask (uint32): 1 missing, "
                 "2 light_sun_down, 4 components_disagree, 8 derived, 16 decomposed; None otherwise.",
    "rear": "With rows: the irradiance on the rows' rear side (beam, sky and ground), in the unit of global_ "
            "(float32, 122 bands); None otherwise.",
    "rear_ground": "With rows: the ground-reflected part of rear (float32, 122 bands); None otherwise.",
    "horizon_blocked": "With horizon: True where the sun was up behind the horizon profile, its beam and "
                       "circumsolar light blocked (bool); None otherwise.",
}
_results.document_fields(Spectrum, FIELD_DOCS)


class BroadbandTotals(NamedTuple):
    """Spectra integrated over wavelength, W m-2 (float64, the batch shape)."""

    extraterrestrial: np.ndarray
    direct: np.ndarray
    diffuse: np.ndarray
    global_: np.ndarray
    global_horizontal: Optional[np.ndarray] = None


_results.document_fields(BroadbandTotals, {
    "extraterrestrial": "Extraterrestrial irradiance, W m-2 (float64).",
    "direct": "Direct normal irradiance, W m-2 (float64).",
    "diffuse": "Diffuse irradiance on the surface, W m-2 (float64).",
    "global_": "Global irradiance on the surface, W m-2 (float64).",
    "global_horizontal": "Global irradiance on the horizontal plane, W m-2 (float64), where the spectrum has it.",
})

_CHUNKED = "spectrum_chunks (or marlux.dask)"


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
    if isinstance(reflectance_wavelength, str):
        if reflectance_wavelength not in ("all", "default"):
            raise ValueError('reflectance_wavelength must be six wavelengths, "default" or "all", not '
                             f"{reflectance_wavelength!r}")
        if reflectance_wavelength == "all":
            return _one_reflectance(values)
        wavelengths = _REFLECTANCE_WAVELENGTHS
    elif reflectance_wavelength is None:
        if values.ndim and values.shape[-1] == 6:
            raise ValueError(
                f"reflectance of shape {values.shape} is ambiguous: for six values per element at six "
                'wavelengths give reflectance_wavelength (or reflectance_wavelength="default" for 0.3, 0.7, '
                '0.8, 1.3, 2.5 and 4.0 um); for one value per element give reflectance_wavelength="all"')
        return _one_reflectance(values)
    else:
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
    # A negative first wavelength is the library's built-in table; any other
    # six must ascend, or the interpolation between them has no meaning.
    unordered = (wavelengths[..., 0] >= 0) & ~(np.diff(wavelengths, axis=-1) > 0).all(axis=-1)
    if unordered.any():
        first = np.reshape(wavelengths, (-1, 6))[np.reshape(unordered, -1)][0]
        raise ValueError("reflectance_wavelength must ascend (each of the six wavelengths above the one before), "
                         f"not {[float(w) for w in first]}")
    return np.concatenate([wavelengths, values], axis=-1)


_ROW_DEFAULTS = {"width": 2.0, "height": 1.5, "gcr": None, "front_ground": "plane"}


def _rows(rows, tilt, tracking, tracker, horizon):
    """The checked rows of the ``rows`` keyword, or None: True for the
    default layout, or a mapping of ``width``, ``height``, ``gcr`` and
    ``front_ground``."""
    if rows is None or rows is False:
        return None
    if isinstance(rows, _Rows):
        return rows
    settings = dict(_ROW_DEFAULTS)
    if rows is not True:
        if not hasattr(rows, "items"):
            raise TypeError(f"rows takes True or a mapping of its settings, not {type(rows).__name__}")
        unknown = sorted(set(rows) - set(_ROW_DEFAULTS))
        if unknown:
            raise TypeError("rows: unexpected setting(s): " + ", ".join(unknown))
        settings.update(rows)
    single_axis = _pv.is_single_axis(tracking, tracker)
    if settings["gcr"] is None:
        settings["gcr"] = tracker.get("gcr") if single_axis and tracker.get("gcr") is not None else 0.4
    for name in ("width", "height", "gcr"):
        if not np.isscalar(settings[name]):
            raise TypeError(f"rows: {name} must be one number for the whole batch")
    if single_axis:
        largest = float(tracker.get("max_angle", _pv._TRACKER_DEFAULTS["max_angle"]))
    else:
        if np.any(np.asarray(tracking)):
            raise ValueError("rows stand fixed or turn with tracking='single-axis'; a sun-following surface "
                             "has no rows")
        tilts = np.asarray(tilt, np.float64)
        if np.any(~((tilts >= 0.0) & (tilts <= 90.0))):
            raise ValueError("rows: the tilt of rows lies outside 0..90 degrees")
        largest = float(np.max(tilts)) if tilts.size else 0.0
    return _Rows(float(settings["width"]), float(settings["gcr"]), float(settings["height"]),
                 str(settings["front_ground"]), largest)


def _horizon(horizon):
    """The checked horizon profile of the ``horizon`` keyword, or None."""
    if horizon is None or isinstance(horizon, _HorizonProfile):
        return horizon
    if isinstance(horizon, tuple) and len(horizon) == 2:
        azimuth, elevation = (_arrays.real(f"horizon {name}", part) for name, part in
                              zip(("azimuth", "elevation"), horizon))
    else:
        points = _arrays.real("horizon", horizon)
        if points.ndim != 2 or points.shape[1] != 2:
            raise ValueError("horizon must be two arrays (azimuth, elevation) or an array of shape (n, 2), "
                             f"not of shape {points.shape}")
        azimuth, elevation = points[:, 0], points[:, 1]
    azimuth = np.ascontiguousarray(azimuth, np.float64)
    elevation = np.ascontiguousarray(elevation, np.float64)
    if azimuth.ndim != 1 or elevation.shape != azimuth.shape:
        raise ValueError("horizon: azimuth and elevation must be two one-dimensional arrays of one length, not "
                         f"of shapes {azimuth.shape} and {elevation.shape}")
    return _horizon_profile(azimuth, elevation)


def _one_reflectance(values):
    """One reflectance value per element, given to the library at its six wavelengths."""
    wavelengths = np.broadcast_to(_REFLECTANCE_WAVELENGTHS, values.shape + (6,))
    return np.concatenate([wavelengths, np.repeat(values[..., np.newaxis], 6, axis=-1)], axis=-1)


def _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect, tracking, aerosol_depth,
             angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength, units, measured=None):
    """Checks and broadcasts the arguments: the batch shape and the loop's inputs."""
    site = dict(latitude=latitude, longitude=longitude, time_zone=time_zone, pressure=pressure,
                temperature=temperature, tilt=tilt, aspect=aspect,
                # The library's own values where None: a negative Angstrom
                # exponent asks for 1.14, an asymmetry of exactly -1 for 0.65,
                # a negative ozone column for the estimate from the site and
                # the day.
                angstrom=-1.0 if angstrom is None else angstrom, asymmetry=-1.0 if asymmetry is None else asymmetry,
                ozone=-1.0 if ozone is None else ozone, aerosol_depth=aerosol_depth, water=water)
    follow = _arrays.flag("tracking", tracking)
    ground = {"ground": _ground(reflectance, reflectance_wavelength)}
    if measured is not None:
        ground["measured"] = measured
    shape, inputs, instants = _inputs.read(site, time, {"units": _units(units), "tracking": follow}, ground,
                                           _LAYOUT, _CHUNKED)
    del inputs["tracking"]
    if follow.any():
        # A negative tilt is the library's sun-following surface.
        inputs["tilt"] = np.where(follow, np.float32(-1.0), inputs["tilt"]).astype(np.float32)
    return shape, _inputs.views(shape, inputs, instants, ground), instants


#: The codes of ``sky_flags``.
SKY_FLAGS = {"missing": 1, "light_sun_down": 2, "components_disagree": 4, "derived": 8, "decomposed": 16}


def _measured(sky, ghi, dni, dhi, sky_precision):
    """The measured sky's inputs, shape (..., 6) float64: global, direct
    normal, diffuse (W/m2, NaN where missing) and the precision of each; None
    without ``sky``."""
    if sky is None:
        if any(value is not None for value in (ghi, dni, dhi, sky_precision)):
            raise ValueError('ghi, dni, dhi and sky_precision need sky="measured" (or sky="clear")')
        return None
    if sky not in ("clear", "measured"):
        raise ValueError(f'sky must be "clear" or "measured", not {sky!r}')
    components = [np.nan if value is None else np.asarray(value, np.float64) for value in (ghi, dni, dhi)]
    for name, value in zip(("ghi", "dni", "dhi"), components):
        if np.ndim(value) and np.asarray(value).dtype.kind not in "f":
            raise TypeError(f"{name} must hold real numbers")
    precision = np.zeros(3) if sky_precision is None else np.asarray(sky_precision, np.float64)
    if precision.ndim == 0 or precision.shape[-1] != 3:
        raise ValueError("sky_precision must have a last axis of 3 values (ghi, dni, dhi)")
    try:
        parts = np.broadcast_arrays(*components, precision[..., 0], precision[..., 1], precision[..., 2])
    except ValueError:
        raise ValueError("ghi, dni, dhi and sky_precision do not broadcast together") from None
    return np.stack(parts, axis=-1)


def _tracked(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect, tracking, tracker,
             aerosol_depth, angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength, units,
             measured=None):
    """``_prepare`` for a surface that may be single-axis rows: the batch
    shape, the loop's inputs and the checked tracker (None for a surface
    given), whose rows the loop turns toward the sun of each element."""
    rows = None
    if _pv.is_single_axis(tracking, tracker):
        rows = _pv.tracked_rows(tilt, aspect, tracker)
        tracking = False
    shape, views, _ = _prepare(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                               tracking, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                               reflectance_wavelength, units, measured)
    return shape, views, rows


_LAYOUT = {**{name: (np.float32, BANDS) for name in ("extraterrestrial", "direct", "diffuse", "global_")},
           **{name: (np.float32, 0) for name in ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected")},
           "day_of_year": (np.int32, 0), "status": (np.int32, 0), "sun_far_below": (np.bool_, 0)}


def _one_unit_system(codes):
    """The batch's one unit system's code, or None (several, or an unknown one)."""
    codes = np.asarray(codes)
    if codes.size == 0 or int(codes.flat[0]) not in SPECTRUM_UNITS:
        return None
    first = int(codes.flat[0])
    if codes.ndim == 0 or all(stride == 0 for stride in codes.strides) or (codes == first).all():
        return first
    return None


def _compute(shape, views, threads, into=None, horizontal=False, axis_per_element=False, rows=None, sky=None,
             horizon=None, bifacial=None):
    views = _arrays.whole(views)
    code = None if axis_per_element else _one_unit_system(views["units"])
    if into is not None:
        if not isinstance(into, Spectrum):
            raise TypeError(f"out must be a Spectrum of arrays, not {type(into).__name__}")
        out = into._asdict()
        del out["units"]
        kept_blocked = out.pop("horizon_blocked")
        kept_rear = out.pop("rear"), out.pop("rear_ground")
        if bifacial is not None and (kept_rear[0] is None or kept_rear[1] is None):
            raise ValueError("out has no rear and rear_ground arrays for rows=")
        if horizon is not None and kept_blocked is None:
            raise ValueError("out has no horizon_blocked array for horizon=")
        kept_horizontal = out.pop("global_horizontal")
        if horizontal and kept_horizontal is None:
            raise ValueError("out has no global_horizontal array for horizontal_global=True")
        if code is not None:
            out["spectral_axis"] = None
        elif not (isinstance(out["spectral_axis"], np.ndarray) and out["spectral_axis"].flags.writeable):
            # The one axis of an earlier call's single unit system: this batch mixes them.
            out["spectral_axis"] = _results.allocate(shape, {"axis": (np.float32, BANDS)}, _CHUNKED)["axis"]
        if horizontal:
            out["global_horizontal"] = kept_horizontal
        if horizon is not None:
            out["horizon_blocked"] = kept_blocked
        if bifacial is not None:
            out["rear"], out["rear_ground"] = kept_rear
    else:
        layout = dict(_LAYOUT)
        if code is None:
            layout["spectral_axis"] = (np.float32, BANDS)
        if horizontal:
            layout["global_horizontal"] = (np.float32, BANDS)
        if sky is not None:
            layout.update(sky_measured=(np.bool_, 0), clearness=(np.float64, 0), sky_flags=(np.uint32, 0))
        if horizon is not None:
            layout["horizon_blocked"] = (np.bool_, 0)
        if bifacial is not None:
            layout["rear"] = (np.float32, BANDS)
            layout["rear_ground"] = (np.float32, BANDS)
        out = _results.allocate(shape, layout, _CHUNKED)
        out.setdefault("spectral_axis", None)
    if into is not None and sky is not None:
        out.update(_results.allocate(shape, {"sky_measured": (np.bool_, 0), "clearness": (np.float64, 0),
                                             "sky_flags": (np.uint32, 0)}, _CHUNKED))
    v = views
    measured = {} if sky is None else {"measured": v["measured"], "sky_apply": sky == "measured"}
    inputs = (v["units"], v["latitude"], v["longitude"], v["time_zone"], v["date_time"], v["pressure"],
              v["temperature"])
    model = (v["angstrom"], v["asymmetry"], v["ozone"], v["aerosol_depth"], v["water"], v["ground"])
    _spectra(shape, *inputs, v["tilt"], v["aspect"], *model, out["diffuse"], out["direct"],
             out["extraterrestrial"], out["global_"], out["spectral_axis"], out["zenith"], out["azimuth"],
             out["air_mass"], out["air_mass_pressure_corrected"], out["day_of_year"], out["status"],
             out["sun_far_below"], rows, horizon, out.get("horizon_blocked"), bifacial, out.get("rear"),
             out.get("rear_ground"), threads, **measured,
             **({} if sky is None else {name: out[name] for name in ("sky_measured", "clearness", "sky_flags")}))
    _arrays.mark_time_problems(out["status"], views["time_problem"])
    if horizontal:
        # The second call of each element: the same inputs on a level plane.
        level = np.broadcast_to(np.float32(0.0), shape)
        _spectra(shape, *inputs, level, v["aspect"], *model, None, None, None, out["global_horizontal"], None,
                 None, None, None, None, None, None, None, None, horizon, None, None, None, None, threads, **measured)
        # A rejected element (a tilt out of range, say) has no spectra at all.
        out["global_horizontal"][out["status"] != 0] = np.nan
    if out["spectral_axis"] is None:
        out["spectral_axis"] = np.broadcast_to(_band_axis(code), shape + (BANDS,))
    return Spectrum(units=views["units"], **out)


def spectrum(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE, temperature=DEFAULT_TEMPERATURE, *,
             tilt=0.0, aspect=180.0, tracking=False, aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None,
             asymmetry=None, ozone=None, water=DEFAULT_WATER, reflectance=None, reflectance_wavelength=None,
             units="energy", horizontal_global=False, horizon=None, rows=None, threads=None, out=None, sky=None,
             ghi=None, dni=None, dhi=None, sky_precision=None, **tracker):
    """Clear-sky spectra and the sun's position for every element of the broadcast inputs.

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
        first value selects the built-in table. A ``reflectance`` with a last
        axis of 6 and no ``reflectance_wavelength`` is ambiguous and raises
        ValueError.
    reflectance_wavelength : array_like of float or str, optional
        The six wavelengths of ``reflectance``, um, strictly ascending (last
        axis of 6); "default" for six values at 0.3, 0.7, 0.8, 1.3, 2.5 and
        4.0 um; "all" for one value per element used at all wavelengths.
    units : str or array_like, optional
        Unit system: "energy" (W/m2/um against um, the default), "photons"
        (photons/cm2/s/um against um) or "photon-energy" (photons/cm2/s/eV
        against eV); or the library's codes 1, 2, 3.
    horizontal_global : bool, optional
        Also return ``global_horizontal``, the global irradiance on the
        horizontal plane (what a second call with tilt 0 gives, and at that
        call's cost: a second call of the export per element; NaN, as every
        spectrum, where the element was rejected).
    horizon : tuple of two array_like, or array_like of shape (n, 2), optional
        A horizon profile for the whole batch: the skyline's azimuths (degrees
        clockwise from north, rising strictly, 0..360) and elevations (degrees,
        -90..90), straight between points and wrapping at 360 (the commands'
        ``--horizon`` file). Where the sun's centre is below it, the beam and
        the circumsolar light are blocked (``direct`` is 0); the isotropic sky
        on the surface is reduced by the part the skyline hides from it (its
        sky view ratio); the ground-reflected light is unchanged. A skyline
        that hides nothing gives the spectra without it, bit for bit. Adds
        ``horizon_blocked``. None (the default): a flat horizon.
    rows : bool or mapping, optional
        Bifacial rows (the commands' ``--rows``): True, or a mapping of
        ``width`` (m, default 2), ``height`` (of the axis, m, default 1.5),
        ``gcr`` (width over the distance between axes, in (0, 1); default
        the tracker's ``gcr``, or 0.4) and ``front_ground`` ("plane", the
        default, or "rows": the front's ground-reflected light as it sees the
        ground between the rows). The rows stand fixed at ``tilt`` (0..90)
        and ``aspect``, or turn with ``tracking="single-axis"``. Adds
        ``rear`` and ``rear_ground``, bit for bit the command's, under the
        same sky: ``horizon`` and a measured ``sky`` light the rear, the
        ground and the front's ground as they light the front.
    threads : int, optional
        Threads to compute on (1..MAX_THREADS, 4096); default all the CPUs this
        process may use, and never more than those whatever is asked. The
        results are the same whatever the count.
    out : Spectrum, optional
        Arrays to write the results into (C-contiguous, of the batch shape and
        the fields' dtypes), such as those of an earlier call of the same
        shape: a loop over many batches then allocates nothing. Returned, with
        ``units`` of this call.
    sky : "clear" or "measured", optional
        The sky of measured irradiance, as the marlux command's ``--sky``
        takes it for a weather file's hours: "measured" shapes each
        element's spectra to its ``ghi``, ``dni`` and ``dhi`` (the clear
        spectra's direct scaled to the direct normal, the diffuse blended
        toward the clear global's shape as the sky clouds over and scaled to
        the diffuse, the global recomposed on the surface by the model's own
        rule; see the weather files' page), "clear" keeps the clear sky and
        gives its clearness. Either adds ``sky_measured``, ``clearness`` and
        ``sky_flags`` to the result. With ``horizon`` the measured sky is
        taken as measured in the open and the skyline acts on its parts on
        the surface as on the clear sky's (``--sky measured --horizon``).
    ghi, dni, dhi : array_like of float, optional
        With ``sky``: the measured global horizontal, direct normal and
        diffuse horizontal irradiance, W/m2 (the hour's means); NaN or None
        where missing. Any two are enough; the global alone is split by the
        diffuse-fraction correlation of Erbs, Klein and Duffie (1982).
    sky_precision : array_like of float, optional
        With ``sky``: half a unit of the last digit of each of ghi, dni and
        dhi (last axis of 3; 0.5 for whole W/m2), the precision within which
        the global may differ from dni cos(zenith) + dhi before the element
        is flagged; default 0 (exact values, within a millionth).

    Returns
    -------
    Spectrum
        ``extraterrestrial``, ``direct``, ``diffuse``, ``global_`` (and
        ``global_horizontal``) and ``spectral_axis`` of the broadcast shape
        plus a last axis of 122; ``zenith``, ``azimuth``, ``air_mass``,
        ``air_mass_pressure_corrected``, ``day_of_year``, ``status``,
        ``units`` and ``sun_far_below`` (and ``horizon_blocked``) of the
        broadcast shape; with ``rows``, ``rear`` and ``rear_ground`` of the
        spectra's shape.

    Raises
    ------
    TypeError
        An argument of the wrong type.
    ValueError
        Arguments that do not broadcast together, an unknown unit system's
        name, an ambiguous or unordered reflectance (see ``reflectance``), or
        a thread count outside 1..MAX_THREADS.
    MemoryError
        A batch whose results do not fit in memory (the message gives their
        size; ``spectrum_chunks`` or ``marlux.dask`` compute it in pieces).

    Notes
    -----
    Inputs outside the accepted ranges do not raise: their element's
    ``status`` says what was rejected (``status_message`` explains it), all its
    float results are NaN and its day of the year -999; every other element is
    computed. Each element is one call of the library's export with that
    element's values rounded to float32 and its own copy of the surface (the
    export overwrites that argument). With the sun below the horizon direct,
    diffuse and global are 0 and the status is 0.

    At night, with the sun more than 9 degrees below the horizon, the zenith
    angle and azimuth are those of a sun held 9 degrees below, and
    ``sun_far_below`` is True; ``air_mass`` is -1 for any sun below the horizon
    (see ``Spectrum``).

    Examples
    --------
    >>> sky = spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tilt=30.0, aspect=180.0)
    >>> sky.global_.shape, int(sky.status)
    ((122,), 0)
    >>> tracked = spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tracking=[False, True])
    >>> tracked.global_.shape
    (2, 122)
"""
    rows_settings = rows
    threads = _arrays.thread_count(threads)
    measured = _measured(sky, ghi, dni, dhi, sky_precision)
    shape, views, rows = _tracked(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                                  tracking, tracker, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                                  reflectance_wavelength, units, measured)
    profile = _horizon(horizon)
    bifacial = _rows(rows_settings, tilt, tracking, tracker, horizon)
    result = _compute(shape, views, threads, out, bool(horizontal_global), rows=rows, sky=sky, horizon=profile,
                      bifacial=bifacial)
    return result if out is not None else Spectrum(*(_arrays.scalar_or_array(a) for a in result))


def spectrum_chunks(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE,
                    temperature=DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
                    aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
                    water=DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
                    horizontal_global=False, horizon=None, rows=None, chunk_elements=8192, threads=None,
                    **tracker):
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
    rows_settings = rows
    threads = _arrays.thread_count(threads)
    limit = _arrays.chunk_size(chunk_elements)
    shape, views, rows = _tracked(latitude, longitude, time_zone, time, pressure, temperature, tilt, aspect,
                                  tracking, tracker, aerosol_depth, angstrom, asymmetry, ozone, water, reflectance,
                                  reflectance_wavelength, units)
    horizontal = bool(horizontal_global)
    profile = _horizon(horizon)
    bifacial = _rows(rows_settings, tilt, tracking, tracker, horizon)
    return _arrays.computed_chunks(
        shape, views, limit,
        lambda part_shape, part: _compute(part_shape, part, threads, None, horizontal, rows=rows, horizon=profile,
                                          bifacial=bifacial))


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
    spectra = [result.extraterrestrial, result.direct, result.diffuse, result.global_]
    if result.global_horizontal is not None:
        spectra.append(result.global_horizontal)
    for spectrum_values in spectra:
        total = _broadband_totals(np.ascontiguousarray(axis), np.asarray(spectrum_values, np.float32))
        totals.append(_arrays.scalar_or_array(np.where(energy, total, np.nan)))
    return BroadbandTotals(*totals)


_BAND_AXES = {}


def _band_axis(code):
    """The spectral axis of unit system ``code``, as the export writes it."""
    if code not in _BAND_AXES:
        axis = _native_band_axis(code)
        axis.flags.writeable = False
        _BAND_AXES[code] = axis
    return _BAND_AXES[code]


def wavelengths():
    """The 122 band wavelengths, um (float32), as the library gives them."""
    return _band_axis(UNITS["energy"])


_SPECTRUM_LONG_NAMES = {
    "extraterrestrial": "extraterrestrial spectral irradiance",
    "direct": "direct normal spectral irradiance",
    "diffuse": "diffuse spectral irradiance on the surface",
    "global_": "global spectral irradiance on the surface",
    "global_horizontal": "global spectral irradiance on the horizontal plane",
    "rear": "spectral irradiance on the rows' rear side",
    "rear_ground": "ground-reflected spectral irradiance on the rows' rear side",
}


def spectrum_dataset(latitude, longitude, time_zone, time, pressure=DEFAULT_PRESSURE,
                     temperature=DEFAULT_TEMPERATURE, *, tilt=0.0, aspect=180.0, tracking=False,
                     aerosol_depth=DEFAULT_AEROSOL_DEPTH, angstrom=None, asymmetry=None, ozone=None,
                     water=DEFAULT_WATER, reflectance=None, reflectance_wavelength=None, units="energy",
                     horizontal_global=False, dims=None, threads=None):
    """``spectrum`` as an ``xarray.Dataset`` (needs xarray).

    The spectra are variables over the batch axes and ``wavelength``, one
    coordinate for the whole Dataset (in um; with ``photon_energy`` in eV
    beside it for the photon-energy system): no axis is repeated per element.
    The plane's global irradiance is ``global_``, as in ``Spectrum`` and
    ``marlux.dask``; ``horizontal_global=True`` adds ``global_horizontal``.
    Each variable has CF-style ``units`` and ``long_name`` attributes, and the
    Dataset the unit system's name. Takes one unit system for the whole batch.

    Any argument of the site, instant, weather, surface or atmosphere may be an
    ``xarray.DataArray``: they are broadcast by the names of their dimensions
    and their coordinates carried to the result, as ``kestrum.sun_position_dataset``
    does; the instants are the ``time`` coordinate (its ``clock`` attribute
    says local standard time or UTC), and ``latitude`` and ``longitude`` are
    coordinates over the axes they span.

    Parameters
    ----------
    latitude, longitude, time_zone, time, pressure, temperature, ... : optional
        The arguments of ``spectrum`` but ``out``, any of them a DataArray.
    dims : sequence of str, optional
        Names of the batch axes (by default the labelled inputs' dimensions,
        ``time`` for a one-axis batch of instants, else ``dim_0``, ...).

    Examples
    --------
    >>> import xarray
    >>> lat = xarray.DataArray([44.0, 48.0], dims="lat", coords={"lat": [44.0, 48.0]})
    >>> hours = np.arange("2026-06-21T06", "2026-06-21T18", dtype="datetime64[h]")
    >>> sky = spectrum_dataset(lat, 2.0, 1.0, hours, tilt=30.0, horizontal_global=True)
    >>> sky.global_.dims, sky.global_horizontal.dims
    (('lat', 'time', 'wavelength'), ('lat', 'time', 'wavelength'))
"""
    import xarray

    threads = _arrays.thread_count(threads)
    codes = _units(units)
    if np.ndim(codes) != 0 or int(codes) not in SPECTRUM_UNITS:
        raise ValueError("spectrum_dataset takes one unit system (energy, photons or photon-energy) for the "
                         "whole batch")
    code = int(codes)
    plain, labelled_dims, labelled_coords = _datasets.unlabel(dict(
        latitude=latitude, longitude=longitude, time_zone=time_zone, time=time, pressure=pressure,
        temperature=temperature, tilt=tilt, aspect=aspect, tracking=tracking, aerosol_depth=aerosol_depth,
        angstrom=angstrom, asymmetry=asymmetry, ozone=ozone, water=water))
    shape, views, instants = _prepare(**plain, reflectance=reflectance,
                                      reflectance_wavelength=reflectance_wavelength, units=code)
    dims = _datasets.batch_dims(shape, instants, dims, labelled_dims)
    result = _compute(shape, views, threads, None, bool(horizontal_global))
    band_dims = dims + ("wavelength",)
    spectral = SPECTRUM_UNITS[code]
    data = {}
    for name, long_name in _SPECTRUM_LONG_NAMES.items():
        value = getattr(result, name)
        if value is not None:
            data[name] = (band_dims, value, {"units": "W m-2 um-1" if name == "extraterrestrial" else spectral,
                                             "long_name": long_name})
    for name in ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected", "day_of_year", "status",
                 "sun_far_below"):
        data[name] = (dims, getattr(result, name), _datasets.POSITION_ATTRS[name])
    coords = {"wavelength": ("wavelength", wavelengths(),
                             {"units": "um", "standard_name": "radiation_wavelength", "long_name": "band wavelength"})}
    if code == UNITS["photon-energy"]:
        coords["photon_energy"] = ("wavelength", _band_axis(code), {"units": "eV", "long_name": "photon energy"})
    clock = _arrays.clock_of(instants, time_zone)
    coords.update(_datasets.coordinates(shape, dims, instants, clock, labelled_coords,
                                        {"latitude": plain["latitude"], "longitude": plain["longitude"]}))
    names = {v: k for k, v in UNITS.items()}
    return xarray.Dataset(data, coords=coords, attrs={"units": names[code], "time": clock})


def status_message(status, *, units=None, latitude=None, longitude=None, time_zone=None, time=None,
                   pressure=None, temperature=None, tilt=None, aspect=None, aerosol_depth=None, water=None,
                   asymmetry=None):
    """The message for a status of the marlux export.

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
        One line per rejected input (joined by newlines), naming the argument
        and the range the library accepts (the ranges the commands quote);
        "" for status 0.

    Notes
    -----
    The library stops at the first of its own checks that fails (unit system,
    aerosol depth, water, asymmetry) before it looks at the site, the instant
    and the surface. Like the command, the message names every rejected input
    at once: the model's inputs by their values, and, when the site and the
    instant are given, whatever the position engine rejects of them (found
    by the input checks, without computing a spectrum).

    Examples
    --------
    >>> print(status_message(-2, aerosol_depth=12.0))
    aerosol_depth=12 is outside the accepted range 0..10
    """
    status = _messages.status_int(status)
    if isinstance(units, str):
        units = UNITS.get(units, units)
    if units is not None and not isinstance(units, (int, np.integer)):
        raise TypeError(f"units must be a unit system's name or code, not {units!r}")
    model_bits, engine_mask = 0, max(status, 0)
    if status < 0:
        # The library stopped at its first check: judge every input given,
        # without computing a spectrum (the site and instant only if given).
        site = None not in (latitude, longitude, time_zone, time)
        model_bits, engine = _messages.spectral_verdict(
            1 if units is None else units, latitude if site else 0.0, longitude if site else 0.0,
            time_zone if site else 0.0, time if site else (2026, 1, 1, 0, 0, 0),
            DEFAULT_PRESSURE if pressure is None else pressure,
            DEFAULT_TEMPERATURE if temperature is None else temperature, 0.0 if tilt is None else tilt,
            180.0 if aspect is None else aspect, -1.0 if asymmetry is None else asymmetry,
            DEFAULT_AEROSOL_DEPTH if aerosol_depth is None else aerosol_depth,
            DEFAULT_WATER if water is None else water)
        if site:
            engine_mask = engine
    return "\n".join(_messages.spectral_lines(status, model_bits, engine_mask, units, latitude, longitude,
                                              time_zone, time, pressure, temperature, tilt, aspect, aerosol_depth,
                                              water, asymmetry))
