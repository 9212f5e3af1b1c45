"""The photon measures of spectra and the measures of a period (a day, a
year): the average photon energy, the daily light integral and the mismatch
factor of the period's light, as the marlux command gives them."""

from typing import NamedTuple

import numpy as np

from ._marlux import period as _period
from ._marlux import photons as _photons
from ._pv import _curve, _energy_global

__all__ = ["average_photon_energy", "period_measures", "PeriodMeasures"]

#: The default range of the average photon energy: the model's whole spectrum, um.
PHOTON_RANGE = (0.3, 4.0)

_ELEMENTARY_CHARGE = 1.602176634e-19  # C (exact, SI)
_AVOGADRO = 6.02214076e23             # per mol (exact, SI)


def _range(photon_range):
    try:
        first, last = photon_range
    except (TypeError, ValueError):
        raise TypeError("photon_range must be a pair (first, last) in um") from None
    return float(first), float(last)


def average_photon_energy(spectrum, photon_range=PHOTON_RANGE):
    """The average photon energy (eV) of each spectrum over ``photon_range`` (um).

    Energy over photon count: int E / (e x int E lambda / (h c)) on the global
    spectrum of ``spectrum`` (a ``Spectrum`` in energy units, or a pair of
    wavelengths in um and spectral irradiances in W/m2/um), both integrals by
    the trapezoid rule on the band wavelengths with the range's ends added as
    nodes, as ``marlux --ape`` computes it (its rows give the value rounded to
    float32). NaN for a spectrum with no light. The range lies within 0.3-4.0
    um (ValueError otherwise).
    """
    axis, values = _energy_global(spectrum, "the photon measures take")
    energy, photons, _ = _photons(axis, values, *_range(photon_range))
    with np.errstate(invalid="ignore", divide="ignore"):
        ape = np.where(photons > 0, energy / (photons * 1e-6 * _AVOGADRO) / _ELEMENTARY_CHARGE, np.nan)
    return ape[()] if ape.ndim == 0 else ape


class PeriodMeasures(NamedTuple):
    """The measures of a period's spectra taken together."""

    #: Energy over photons of the whole period over the range, eV (NaN without light).
    average_photon_energy: float
    #: The photons 400-700 nm (photosynthetically active) of the period, mol/m2:
    #: over one day, its daily light integral.
    light_integral: float
    #: The energy over the range, Wh/m2.
    energy: float
    #: The mismatch factor of the period's light, a ratio of its sums (NaN
    #: without a response and a reference, or without light).
    mismatch: float


def period_measures(spectrum, seconds, photon_range=PHOTON_RANGE, response=None, reference=None):
    """The measures of a period (a day, a year) from the spectra of its instants.

    ``spectrum`` holds the period's spectra (a ``Spectrum`` in energy units,
    or a pair of wavelengths and spectral irradiances; all leading axes are
    the period's instants, taken in C order), each standing for ``seconds``
    (a scalar, or one value per spectrum): 3600 for the hours of a weather
    file. Each measure is a ratio of sums over the period, every spectrum's
    integrals times its seconds, added in order as ``marlux --daily`` adds a
    weather file's hours: the average photon energy is the period's energy
    over its photons (not a mean of the instants' values), and with
    ``response`` and ``reference`` (pairs, as for ``mismatch``) the mismatch
    factor is

        M = (sum of w int E R / int E_ref R) x (int E_ref / sum of w int E)

    the instants' factors weighted by their light. Only spectra that were
    computed belong in a period (a spectrum the libraries rejected is NaN).
    """
    axis, values = _energy_global(spectrum, "the photon measures take")
    rows = values.size // values.shape[-1] if values.ndim else 0
    weights = np.ascontiguousarray(np.broadcast_to(np.asarray(seconds, np.float64), values.shape[:-1]).reshape(rows))
    curves = None
    if response is not None or reference is not None:
        if response is None or reference is None:
            raise TypeError("the mismatch factor needs both response and reference")
        curves = (*_curve("response", response), *_curve("reference", reference))
    sums = _period(axis.reshape(rows, -1), values.reshape(rows, -1), weights, *_range(photon_range), curves)
    return PeriodMeasures(float(sums["average_photon_energy"]), float(sums["light"]) * 1e-6,
                          float(sums["energy"]) / 3600.0, float(sums["mismatch"]))
