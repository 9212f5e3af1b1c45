"""Draws docs/measured_sky_week.png: the week of docs/measured_sky_week.epw,
its global irradiance and its noon spectra under the model's clear sky and
under the file's measured sky, and the shape the measured diffuse takes,
from the marlux package.

    PYTHONPATH=build/python /usr/bin/python3 docs/measured_sky_week.py docs/measured_sky_week.epw docs/measured_sky_week.png
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import marlux  # noqa: E402

weather = marlux.read_weather(sys.argv[1])
clear = weather.spectrum("clear")
measured = weather.spectrum("measured")
hours = (weather.time - weather.time[0]).astype(float) / 60.0 + 0.5
days = [str(t)[:10] for t in weather.time[::24]]

fig, (course, noon, shape) = plt.subplots(3, 1, figsize=(8.5, 10), dpi=100,
                                          gridspec_kw={"height_ratios": [1, 1.3, 1]})
course.plot(hours, marlux.broadband(clear).global_, color="0.55", lw=1.2, label="clear sky (model)")
course.plot(hours, marlux.broadband(measured).global_, color="tab:blue", lw=1.5, label="measured sky (file)")
course.set_xticks(np.arange(0, 24 * len(days), 24) + 12)
course.set_xticklabels([d[5:] for d in days])
course.set_xlim(0, 24 * len(days))
course.set_ylabel("global horizontal, W/m2")
course.set_title(f"{weather.site['place']}: a week of {sys.argv[1].split('/')[-1]}")
course.grid(alpha=0.3)
course.legend(loc="upper right", fontsize=8)

# Each day's 12:30, the hour of the highest sun.
colours = plt.cm.viridis(np.linspace(0, 0.9, len(days)))
axis = measured.spectral_axis[0]
for d, colour in enumerate(colours):
    k = 24 * d + 12
    noon.plot(axis, measured.global_[k], color=colour, lw=1.2, label=days[d][5:])
noon.plot(axis, clear.global_[12], color="k", lw=1, ls="--", label="clear sky, 06-15")
noon.set_xlim(0.3, 2.5)
noon.set_ylabel("global, W/m2/um")
noon.set_title("Global spectra at 12:30 under the measured sky")
noon.grid(alpha=0.3)
noon.legend(loc="upper right", fontsize=8, ncol=2)

# The shape of the diffuse: each noon's measured diffuse over the clear one,
# scaled to 1 over 0.3-4.0 um. Under a clear sky it keeps the clear diffuse's
# shape (1); the more the clouds scatter, the nearer it comes to the clear
# global's (the grey line).
totals_clear = marlux.broadband(clear)
totals = marlux.broadband(measured)
for d, colour in enumerate(colours):
    k = 24 * d + 12
    ratio = measured.diffuse[k] / clear.diffuse[k]
    shape.plot(axis, ratio / (totals.diffuse[k] / totals_clear.diffuse[k]), color=colour, lw=1.2, label=days[d][5:])
overcast = (clear.global_[12] / totals_clear.global_[12]) / (clear.diffuse[12] / totals_clear.diffuse[12])
shape.plot(axis, overcast, color="0.5", lw=2.5, alpha=0.5, label="clear global's shape")
shape.axhline(1.0, color="k", lw=0.8, ls="--")
shape.set_xlim(0.3, 2.5)
shape.set_ylim(0, 12)
shape.set_xlabel("wavelength, um")
shape.set_ylabel("measured / clear diffuse, relative")
shape.set_title("Shape of the diffuse at 12:30 against the clear sky's diffuse (1: the same shape)")
shape.legend(loc="upper left", fontsize=8, ncol=2)
shape.grid(alpha=0.3)
fig.tight_layout()
fig.savefig(sys.argv[2])
