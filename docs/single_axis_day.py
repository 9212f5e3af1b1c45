"""Draws docs/single_axis_day.png: a day's rotation of single-axis rows,
true tracking within the limit and with backtracking, from the marlux package.

    PYTHONPATH=build/python /usr/bin/python3 docs/single_axis_day.py docs/single_axis_day.png
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import marlux  # noqa: E402

SITE = dict(latitude=35.0, longitude=-106.6, time_zone=-7.0)
minutes = np.arange("2026-06-21T04:30", "2026-06-21T20:31", 5, dtype="datetime64[m]")
hours = (minutes - minutes[0]).astype(float) / 60.0 + 4.5

limited = marlux.single_axis(time=minutes, **SITE)
backtracked = marlux.single_axis(time=minutes, gcr=0.4, **SITE)
sloped = marlux.single_axis(time=minutes, gcr=0.4, cross_axis_slope=5.0, **SITE)

fig, ax = plt.subplots(figsize=(8, 4.2), dpi=110)
day = ~limited.stowed
ax.plot(hours, np.where(day, limited.true_tracking, np.nan), color="0.6", lw=1, ls=":",
        label="closest to the sun (no limit)")
ax.plot(hours, limited.rotation, color="tab:blue", lw=2, label="true tracking, limit 60 deg")
ax.plot(hours, backtracked.rotation, color="tab:orange", lw=2, label="backtracking, gcr 0.4")
ax.plot(hours, sloped.rotation, color="tab:green", lw=1.2, ls="--",
        label="backtracking, gcr 0.4, ground rising 5 deg to the west")
ax.axhline(0, color="0.3", lw=0.5)
ax.set_xlim(4.5, 20.5)
ax.set_ylim(-95, 95)
ax.set_xlabel("local standard time (UTC-7), 21 June 2026, 35.0 N 106.6 W")
ax.set_ylabel("rotation, degrees (+ west)")
ax.set_title("Horizontal north-south axis: a day's rotation")
ax.grid(alpha=0.3)
ax.legend(loc="upper left", fontsize=8)
fig.tight_layout()
fig.savefig(sys.argv[1] if len(sys.argv) > 1 else "single_axis_day.png")
