#!/usr/bin/python3
"""A day of clear-sky global irradiance on a tilted plane, plotted.

    PYTHONPATH=build/python /usr/bin/python3 examples/tilted_day.py docs/python_tilted_day.png

Computes the spectra every five minutes of 21 June and of 21 December 2026 at
43.61 N, 3.88 E (UTC+1) on a plane tilted 30 degrees to the south and on the
horizontal, integrates them over wavelength, and draws the broadband global
irradiance through the day, with the global spectrum at noon beside it.
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import marlux  # noqa: E402


def main(path):
    site = dict(latitude=43.61, longitude=3.88, time_zone=1.0)
    figure, (day_axes, band_axes) = plt.subplots(1, 2, figsize=(11, 5.0), gridspec_kw={"width_ratios": [3, 2]})
    for date, colour in (("2026-06-21", "tab:orange"), ("2026-12-21", "tab:blue")):
        minutes = np.datetime64(f"{date}T00:00") + np.arange(0, 24 * 60 + 1, 5).astype("timedelta64[m]")
        # The plane's global and, from the same call, the horizontal one.
        sky = marlux.spectrum(**site, time=minutes, tilt=30.0, aspect=180.0, horizontal_global=True)
        totals = marlux.broadband(sky)
        hours = (minutes - minutes[0]).astype(float) / 60.0
        day_axes.plot(hours, totals.global_, color=colour, label=f"{date}, tilted 30 deg south")
        day_axes.plot(hours, totals.global_horizontal, color=colour, linestyle="--", label=f"{date}, horizontal")
        noon = np.argmin(np.abs(hours - 12.5))
        band_axes.plot(sky.spectral_axis[noon], sky.global_[noon], color=colour,
                       label=f"{date} 12:30, tilted")
    day_axes.set(xlabel="local standard time (h, UTC+1)", ylabel="global irradiance (W/m2)", xlim=(4, 21),
                 title="Clear-sky global irradiance, 43.61 N 3.88 E")
    day_axes.set_xticks(range(4, 22, 2))
    day_axes.grid(alpha=0.3)
    # The legends under the plots, where they hide no curve.
    day_axes.legend(fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.16), ncol=2)
    band_axes.set(xlabel="wavelength (um)", ylabel="global irradiance (W/m2/um)", xlim=(0.3, 2.5),
                  title="Global spectrum on the tilted plane")
    band_axes.grid(alpha=0.3)
    band_axes.legend(fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.16), ncol=1)
    figure.tight_layout()
    figure.savefig(path, dpi=110)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "python_tilted_day.png")
