"""Draws the figures of the section "Bifacial rows" in docs/horizon_and_rows.md
and prints the worked example's table, from the marlux command:

    /usr/bin/python3 docs/bifacial_rows.py build/bin/marlux docs

docs/bifacial_rows.png: the section across tracker rows at one instant, the
shaded ground, the parallelogram through which the rear looks and its view
factors. docs/bifacial_rows_day.png: a tracker row's front and rear over a day.
"""

import json
import math
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

marlux, out = sys.argv[1], sys.argv[2]
SITE = ["--lat", "35.0", "--lon", "-106.6", "--tz", "-7", "--aod", "0.1", "--water", "1.5",
        "--reflectance", "0.3=0.05,0.5=0.08,0.7=0.1,0.8=0.45,1.3=0.35,4.0=0.1"]
ROWS = ["--single-axis", "--gcr", "0.4", "--rows", "--row-width", "2", "--row-height", "1.5"]


def run(time, *more):
    args = [marlux, "--time", time, "--json", *SITE, *ROWS, *more]
    return json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)


# --- The section at 16:00 ----------------------------------------------------
doc = run("2026-06-21T16:00")
rows = doc["bifacial_rows"]
# The sun on the section: x runs west (the side positive rotations turn to
# for an axis toward the south).
zen, az = math.radians(doc["sun"]["zenith_deg"]), math.radians(doc["sun"]["azimuth_deg"])
sx, sy = math.sin(zen) * math.cos(az - math.radians(270.0)), math.cos(zen)
w, gcr, h = 2.0, 0.4, 1.5
p = w / gcr
r = math.radians(rows["rotation_deg"])
hx, hy = 0.5 * w * math.cos(r), 0.5 * w * math.sin(r)


def edges(k):
    a = (k * p - hx, h + hy)
    b = (k * p + hx, h - hy)
    return (a, b) if a[1] >= b[1] else (b, a)  # upper, lower


fig, ax = plt.subplots(figsize=(9, 3.6), dpi=110)
ground = rows["ground"]
# The shadow of each row on the ground, cast along the beam.
for k in range(-3, 4):
    xs = sorted(x - y * sx / sy for x, y in edges(k))
    ax.axvspan(xs[0], xs[1], ymin=0.0, ymax=0.085, color="0.55", lw=0)
    ax.plot([edges(k)[0][0], xs[0] if edges(k)[0][0] - edges(k)[0][1] * sx / sy == xs[0] else xs[1]],
            [edges(k)[0][1], 0.0], color="gold", lw=0.6)
for k in range(-2, 3):
    (ux, uy), (lx, ly) = edges(k)
    ax.plot([ux, lx], [uy, ly], color="tab:blue", lw=3, solid_capstyle="butt")
    # The front's normal, a short arrow from the centre.
    ax.annotate("", xy=(k * p + 0.45 * math.sin(r), h + 0.45 * math.cos(r)), xytext=(k * p, h),
                arrowprops=dict(arrowstyle="->", color="tab:blue", lw=0.8))
ax.axhline(0, color="0.3", lw=1)
# The rear's parallelogram: its neighbour, the line of upper edges (sky) and
# of lower edges (ground).
facing = 1 if -math.sin(r) > 0 else -1
(u0, l0), (u1, l1) = edges(0), edges(facing)
poly = np.array([u0, u1, l1, l0, u0])
ax.fill(poly[:, 0], poly[:, 1], color="tab:orange", alpha=0.15, lw=0)
ax.plot([u0[0], u1[0]], [u0[1], u1[1]], color="tab:orange", ls="--", lw=1)
ax.plot([l0[0], l1[0]], [l0[1], l1[1]], color="tab:orange", ls="--", lw=1)
v = rows["view_factors"]["rear"]
ax.text(0.5 * (u0[0] + u1[0]), u0[1] + 0.12, f"rear to sky {v['sky']:.3f}", ha="center", fontsize=8,
        color="tab:orange")
ax.text(0.5 * (l0[0] + l1[0]), l0[1] - 0.25, f"rear to ground {v['ground']:.3f}\n"
        f"(lit {v['ground_lit']:.3f}, shaded {v['ground_shaded']:.3f})", ha="center", fontsize=8,
        color="tab:orange", va="top")
ax.text(u1[0] + 0.1 * facing, 0.5 * (u1[1] + l1[1]), f"rear to row {v['row']:.3f}", fontsize=8,
        color="tab:orange", ha="left" if facing > 0 else "right")
ax.set_xlim(-1.6 * p, 1.6 * p)
ax.set_ylim(-0.3, 3.2)
ax.text(-1.55 * p, 2.95, "grey: the rows' shadow on the ground; yellow: the beam past an upper edge", fontsize=7)
ax.set_aspect("equal")
ax.set_xlabel("across the rows, m (+ west)")
ax.set_ylabel("height, m")
ax.set_title(f"Tracker rows at 16:00, rotation {rows['rotation_deg']:.1f} deg, ground shaded "
             f"{ground['shaded_fraction']:.2f}, its sky view {ground['sky_view']:.2f}", fontsize=9)
fig.tight_layout()
fig.savefig(f"{out}/bifacial_rows.png")

# --- A day ---------------------------------------------------------------------
hours = np.arange(5.5, 19.51, 0.5)
front, rear, gain, rot = [], [], [], []
table = []
for t in hours:
    hh, mm = int(t), int(round((t - int(t)) * 60))
    d = run(f"2026-06-21T{hh:02d}:{mm:02d}", "--bifaciality", "0.7")["bifacial_rows"]
    front.append(d["front_broadband_W_m2"])
    rear.append(d["rear"]["broadband_W_m2"])
    gain.append(d["bifacial_gain"] if d["bifacial_gain"] is not None else np.nan)
    rot.append(d["rotation_deg"])
    if mm == 0 and hh % 2 == 0:
        b = d["rear"]["band_integrals"]
        table.append((f"{hh:02d}:00", d["rotation_deg"], d["front_broadband_W_m2"], d["rear"]["broadband_W_m2"],
                      d["bifacial_gain"], d["ground"]["shaded_fraction"], b["visible_W_m2"],
                      b["near_infrared_W_m2"]))

fig, (a1, a2) = plt.subplots(2, 1, figsize=(8, 5.4), dpi=110, sharex=True)
a1.plot(hours, front, color="tab:blue", lw=2, label="front (W/m2)")
a1.plot(hours, np.array(rear) * 10, color="tab:orange", lw=2, label="rear x 10 (W/m2)")
a1.set_ylabel("broadband, W/m2")
a1.legend(fontsize=8)
a1.grid(alpha=0.3)
a2.plot(hours, gain, color="tab:green", lw=2, label="bifacial gain, rear / front")
a2.set_ylabel("rear / front")
a2.set_xlabel("local standard time (UTC-7), 21 June 2026, 35.0 N 106.6 W")
a2.grid(alpha=0.3)
a2.legend(fontsize=8)
fig.suptitle("Backtracking rows (gcr 0.4, 2 m wide, axis 1.5 m high): front and rear over a day", fontsize=10)
fig.tight_layout()
fig.savefig(f"{out}/bifacial_rows_day.png")

print("| time | rotation (deg) | front (W/m2) | rear (W/m2) | gain | ground shaded | rear visible | rear near IR |")
print("|---|---|---|---|---|---|---|---|")
for row in table:
    t, rr, f, re, g, s, vis, nir = row
    print(f"| {t} | {rr:.1f} | {f:.1f} | {re:.1f} | {g:.4f} | {s:.3f} | {vis:.1f} | {nir:.1f} |")
