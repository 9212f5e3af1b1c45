#!/usr/bin/python3
"""Measures the accuracy of the two libraries and writes docs/accuracy.md and
docs/accuracy.png.

Sun position: the kestrum library (called through ctypes) against an
independent high-accuracy ephemeris (Debian's python3-ephem, which computes
the apparent topocentric position from full planetary theory with nutation,
aberration and the difference between terrestrial and universal time), over
random instants of 1950 to 2050 and latitudes from pole to pole.

  * Geometry: both sides without refraction (kestrum with a pressure of 0,
    which makes its refraction term 0; the ephemeris with pressure 0), so the
    comparison is of the sun's centre, zenith angle from the vertical and
    azimuth clockwise from north, at the same instant of universal time.
  * Refraction: both sides at 1013 mbar and 15 C, sun above the horizon, the
    difference of the two refracted positions less the geometric difference.

Spectral model: the broadband totals of the marlux library against checks
derived from physics rather than from the model's own formulas.

Run from the repository root, after building:

    /usr/bin/python3 scripts/accuracy.py [--build build] [--cases 200000]

Needs python3-numpy, python3-matplotlib and python3-ephem.
"""

import argparse
import ctypes
import datetime as dt
import math
import os
import sys

import numpy as np

try:
    import ephem
except ImportError:  # pragma: no cover - reported to the user
    sys.exit("accuracy: python3-ephem is needed (scripts/setup.sh docs installs it)")

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

F32 = ctypes.c_float
I32 = ctypes.c_int32
BANDS = 122
SOLAR_PARALLAX = 8.794143 / 3600.0  # degrees, at one astronomical unit


# --- The libraries -------------------------------------------------------------

def load_libraries(build):
    lib_dir = os.path.join(build, "lib")
    # marlux finds kestrum beside itself; load kestrum first all the same.
    kestrum_lib = ctypes.CDLL(os.path.join(lib_dir, "libkestrum.so"))
    marlux_lib = ctypes.CDLL(os.path.join(lib_dir, "libmarlux.so"))
    kestrum_lib.kestrum.restype = I32
    marlux_lib.marlux.restype = I32
    return kestrum_lib, marlux_lib


class Kestrum:
    """One reusable set of argument arrays for kestrum()."""

    def __init__(self, lib):
        self.fn = lib.kestrum
        self.location = (F32 * 3)()
        self.date_time = (I32 * 6)()
        self.weather = (F32 * 2)()
        self.sun_angles = (F32 * 2)()
        self.air_masses = (F32 * 2)()
        self.day_numbers = (I32 * 2)()
        self.surface = (F32 * 2)()
        self.shadowband = (F32 * 3)()

    def __call__(self, lat, lon, tz, local, pressure, temperature):
        self.location[:] = [lat, lon, tz]
        self.date_time[:] = [local.year, local.month, local.day, local.hour, local.minute, local.second]
        self.weather[:] = [pressure, temperature]
        status = self.fn(self.location, self.date_time, self.weather, self.sun_angles, self.air_masses,
                         self.day_numbers, self.surface, self.shadowband)
        if status != 0:
            raise RuntimeError(f"kestrum status {status:#x} for {lat} {lon} {tz} {local}")
        return self.sun_angles[0], self.sun_angles[1]


class Marlux:
    """One reusable set of argument arrays for marlux(); units 1 (energy)."""

    def __init__(self, lib):
        self.fn = lib.marlux
        self.location = (F32 * 3)()
        self.date_time = (I32 * 6)()
        self.weather = (F32 * 2)()
        self.surface = (F32 * 2)()
        self.atmosphere = (F32 * 5)()
        self.ground = (F32 * 12)()
        self.spectra = [(F32 * BANDS)() for _ in range(5)]
        self.sun_angles = (F32 * 2)()
        self.air_masses = (F32 * 2)()
        self.day_numbers = (I32 * 2)()
        self.shadowband = (F32 * 3)()

    def __call__(self, lat, lon, tz, local, tilt=0.0, aspect=180.0, aod=0.1, water=1.5, ozone=-1.0,
                 angstrom=1.14, asymmetry=0.65, reflectance=None, pressure=1013.0, temperature=15.0, units=1):
        self.location[:] = [lat, lon, tz]
        self.date_time[:] = [local.year, local.month, local.day, local.hour, local.minute, local.second]
        self.weather[:] = [pressure, temperature]
        self.surface[:] = [tilt, aspect]
        self.atmosphere[:] = [angstrom, asymmetry, ozone, aod, water]
        if reflectance is None:
            self.ground[0] = -1.0
        else:
            self.ground[:] = [0.3, 0.7, 0.8, 1.3, 2.5, 4.0] + [reflectance] * 6
        diffuse, direct, extra, glob, axis = self.spectra
        status = self.fn(units, self.location, self.date_time, self.weather, self.surface, self.atmosphere,
                         self.ground, diffuse, direct, extra, glob, axis, self.sun_angles, self.air_masses,
                         self.day_numbers, self.shadowband)
        if status != 0:
            raise RuntimeError(f"marlux status {status}")
        return {
            "axis": np.array(axis, dtype=np.float64),
            "extraterrestrial": np.array(extra, dtype=np.float64),
            "direct": np.array(direct, dtype=np.float64),
            "diffuse": np.array(diffuse, dtype=np.float64),
            "global": np.array(glob, dtype=np.float64),
            "zenith": float(self.sun_angles[0]),
            "azimuth": float(self.sun_angles[1]),
            "air_mass": float(self.air_masses[0]),
        }


# --- The reference ---------------------------------------------------------------

def reference_position(observer, sun, utc, lat, lon, pressure, temperature):
    """Apparent topocentric zenith angle and azimuth of the sun's centre, degrees."""
    observer.lat = str(lat)
    observer.lon = str(lon)
    observer.pressure = pressure
    observer.temp = temperature
    observer.date = ephem.Date(utc)
    sun.compute(observer)
    zenith = 90.0 - math.degrees(sun.alt)
    # The library gives the direction from the earth's centre: the solar
    # parallax of the topocentric reference is taken out.
    zenith -= SOLAR_PARALLAX / sun.earth_distance * math.sin(math.radians(zenith))
    return zenith, math.degrees(sun.az)


def wrap180(x):
    return (np.asarray(x) + 180.0) % 360.0 - 180.0


def separation(z1, a1, z2, a2):
    """Angle between two directions given by zenith angle and azimuth, degrees."""
    z1, a1, z2, a2 = (np.radians(np.asarray(v, dtype=np.float64)) for v in (z1, a1, z2, a2))
    c = np.cos(z1) * np.cos(z2) + np.sin(z1) * np.sin(z2) * np.cos(a1 - a2)
    return np.degrees(np.arccos(np.clip(c, -1.0, 1.0)))


def draw_cases(rng, count):
    """Random sites and instants: years 1950 to 2050 of local standard time,
    latitude uniform from pole to pole, any longitude, the time zone of the
    longitude (rounded to whole hours, within -12..12)."""
    start = dt.datetime(1950, 1, 2)
    span = (dt.datetime(2050, 12, 30) - start).total_seconds()
    lat = rng.uniform(-90.0, 90.0, count).astype(np.float32)
    lon = rng.uniform(-180.0, 180.0, count).astype(np.float32)
    tz = np.clip(np.round(lon.astype(np.float64) / 15.0), -12, 12).astype(np.float32)
    seconds = rng.uniform(0.0, span, count).astype(np.int64)
    return lat, lon, tz, seconds, start


def measure_position(kestrum, count, seed):
    rng = np.random.default_rng(seed)
    lat, lon, tz, seconds, start = draw_cases(rng, count)
    observer, sun = ephem.Observer(), ephem.Sun()
    observer.elevation = 0.0
    observer.epoch = ephem.J2000  # only affects ra/dec; alt/az are of date
    rows = {k: np.empty(count) for k in ("z", "a", "z_ref", "a_ref", "zr", "ar", "zr_ref", "ar_ref", "year")}
    for i in range(count):
        local = start + dt.timedelta(seconds=int(seconds[i]))
        utc = local - dt.timedelta(hours=float(tz[i]))
        la, lo, zone = float(lat[i]), float(lon[i]), float(tz[i])
        rows["z"][i], rows["a"][i] = kestrum(la, lo, zone, local, 0.0, 15.0)
        rows["z_ref"][i], rows["a_ref"][i] = reference_position(observer, sun, utc, la, lo, 0.0, 15.0)
        rows["zr"][i], rows["ar"][i] = kestrum(la, lo, zone, local, 1013.0, 15.0)
        rows["zr_ref"][i], rows["ar_ref"][i] = reference_position(observer, sun, utc, la, lo, 1013.0, 15.0)
        rows["year"][i] = local.year
    rows["lat"] = lat.astype(np.float64)
    return rows


# --- Statistics and tables -------------------------------------------------------

def stats(values):
    v = np.asarray(values, dtype=np.float64)
    if v.size == 0:
        return None
    a = np.abs(v)
    return {"n": v.size, "mean": v.mean(), "rms": math.sqrt(np.mean(v * v)),
            "p99": np.percentile(a, 99), "max": a.max()}


def table(headers, lines):
    out = ["| " + " | ".join(headers) + " |", "|" + "|".join("---:" if i else "---" for i in range(len(headers))) + "|"]
    out += ["| " + " | ".join(cells) + " |" for cells in lines]
    return "\n".join(out)


def row(label, s, scale=1.0, digits=4):
    if s is None:
        return [label, "0", "", "", "", ""]
    f = f"{{:.{digits}f}}"
    return [label, f"{s['n']:,}", f.format(s["mean"] * scale), f.format(s["rms"] * scale),
            f.format(s["p99"] * scale), f.format(s["max"] * scale)]


def position_report(r):
    lines = []
    z_ref, a_ref = r["z_ref"], r["a_ref"]
    # The engine fixes the geometric elevation at -9 degrees: below that the
    # zenith angle is 99 by design and not compared.
    valid = z_ref < 98.9
    dz = r["z"] - z_ref
    sep = separation(r["z"], r["a"], z_ref, a_ref)
    # The azimuth is undefined at a pole (the library gives 180 within about
    # 0.06 degree of one): directions are compared elsewhere.
    off_pole = np.abs(r["lat"]) < 89.9
    az_ok = valid & off_pole & (z_ref > 1.0)
    da = wrap180(r["a"] - a_ref)
    headers = ["quantity", "cases", "mean", "RMS", "99th percentile of the magnitude", "largest magnitude"]

    lines.append("### Geometric position, without refraction (degrees)\n")
    body = [row("zenith angle, all compared cases", stats(dz[valid])),
            row("azimuth, sun more than 1 degree from the zenith", stats(da[az_ok])),
            row("angle between the two directions on the sky", stats(sep[valid & off_pole]))]
    lines.append(table(headers, body))
    lines.append("")
    n_floor = int(np.sum(~valid))
    lines.append(f"Of {len(z_ref):,} random cases, {int(valid.sum()):,} have the sun at most 9 degrees below the "
                 f"horizon and are compared; the other {n_floor:,} lie where the engine fixes the geometric "
                 "elevation at -9 degrees by design (zenith 99), and there the position is not the true one. "
                 f"Azimuths and directions leave out the {int(np.sum(valid & ~off_pole)):,} compared cases within "
                 "0.1 degree of a pole, where the azimuth is undefined.\n")

    lines.append("### Zenith-angle error by zenith angle (degrees)\n")
    edges = [0, 30, 60, 80, 90, 99]
    body = []
    for lo, hi in zip(edges[:-1], edges[1:]):
        m = valid & (z_ref >= lo) & (z_ref < hi)
        body.append(row(f"{lo} to {hi}", stats(dz[m])))
    lines.append(table(headers, body))
    lines.append("")

    lines.append("### Angle on the sky by decade (degrees)\n")
    body = []
    for decade in range(1950, 2060, 10):
        m = valid & off_pole & (r["year"] >= decade) & (r["year"] < decade + 10)
        body.append(row(f"{decade}s" if decade < 2050 else "2050", stats(sep[m])))
    lines.append(table(headers, body))
    lines.append("")

    lines.append("### Angle on the sky by latitude (degrees)\n")
    body = []
    for lo in range(-90, 90, 30):
        m = valid & off_pole & (r["lat"] >= lo) & (r["lat"] < lo + 30)
        body.append(row(f"{lo} to {lo + 30}", stats(sep[m])))
    lines.append(table(headers, body))
    lines.append("")

    # Refraction: the refracted minus geometric difference on each side.
    up = valid & (r["zr_ref"] < 90.0)
    refr = (r["z"] - r["zr"])  # kestrum's lift of the sun, degrees
    refr_ref = (z_ref - r["zr_ref"])
    dr = (refr - refr_ref) * 3600.0
    lines.append("### Refraction at 1013 mbar and 15 C, sun above the horizon (arc seconds)\n")
    lines.append("The lift of the sun by refraction (geometric minus refracted zenith angle) of the library "
                 "against that of the reference, by apparent elevation.\n")
    body = []
    for lo, hi in [(0, 1), (1, 5), (5, 15), (15, 45), (45, 90)]:
        el = 90.0 - r["zr_ref"]
        m = up & (el >= lo) & (el < hi)
        body.append(row(f"elevation {lo} to {hi}", stats(dr[m]), digits=1))
    lines.append(table(headers, body))
    lines.append("")
    lines.append("Above 85 degrees of elevation the library computes no refraction (the reference about 5 arc "
                 "seconds there); at 5 degrees it changes between its two upper formulas, and the step near 15 "
                 "degrees in the plot lies in the reference's refraction. Below a degree both follow the "
                 "ordinary refraction of a standard atmosphere, whose real value varies with the weather by much "
                 "more than these differences.\n")
    return "\n".join(lines), dz, sep, valid, off_pole, dr, up


def plot_position(r, dz, sep, valid, off_pole, dr, up, path, shown=20_000):
    # About `shown` cases are drawn (every k-th), which keeps the picture small.
    keep = np.zeros(len(dz), dtype=bool)
    keep[:: max(1, len(dz) // shown)] = True
    compared = int(valid.sum())
    valid, up = valid & keep, up & keep
    fig, axes = plt.subplots(3, 1, figsize=(9, 11), constrained_layout=True)
    z = r["z_ref"][valid]
    ax = axes[0]
    ax.scatter(z, dz[valid] * 3600.0, s=1, alpha=0.5, color="tab:blue", rasterized=True)
    ax.set_xlabel("zenith angle of the reference (degrees)")
    ax.set_ylabel("zenith angle error (arc seconds)")
    ax.set_title(f"Sun position without refraction, 1950-2050, pole to pole ({valid.sum():,} of the "
                 f"{compared:,} cases compared)")
    ax.axhline(0, color="black", lw=0.5)
    ax.grid(alpha=0.3)
    ax = axes[1]
    m = valid & off_pole
    ax.scatter(r["z_ref"][m], sep[m] * 3600.0, s=1, alpha=0.5, color="tab:orange", rasterized=True)
    ax.set_yscale("log")
    ax.set_xlabel("zenith angle of the reference (degrees)")
    ax.set_ylabel("direction error (arc seconds)")
    ax.set_title("Angle between the directions of library and reference on the sky")
    ax.grid(alpha=0.3, which="both")
    ax = axes[2]
    el = 90.0 - r["zr_ref"][up]
    ax.scatter(el, dr[up], s=1, alpha=0.5, color="tab:green", rasterized=True)
    ax.set_xscale("symlog", linthresh=1.0)
    ax.set_xlabel("apparent elevation of the reference (degrees, logarithmic above 1)")
    ax.set_ylabel("refraction difference (arc seconds)")
    ax.set_title("Refraction at 1013 mbar and 15 C, library minus reference")
    ax.axhline(0, color="black", lw=0.5)
    ax.grid(alpha=0.3)
    fig.savefig(path, dpi=90)
    plt.close(fig)


# --- Spectral checks -----------------------------------------------------------

def trapezoid(y, x):
    return float(np.sum((y[1:] + y[:-1]) * np.diff(x)) / 2.0)


def planck_fraction(lo_um, hi_um, temperature=5772.0):
    """Share of a black body's radiant exitance between two wavelengths."""
    h, c, k = 6.62607015e-34, 299792458.0, 1.380649e-23
    lam = np.linspace(0.05e-6, 200e-6, 2_000_001)
    b = 2 * h * c * c / lam**5 / np.expm1(h * c / (lam * k * temperature))
    total = 2 * math.pi**4 * k**4 * temperature**4 / (15 * h**3 * c**2)  # integral of B over all wavelengths
    m = (lam >= lo_um * 1e-6) & (lam <= hi_um * 1e-6)
    return trapezoid(b[m], lam[m]) / total


def rayleigh_depth(lam_um, pressure_mbar):
    """Rayleigh optical depth of a vertical column of dry air.

    Cross-section per molecule from the refractive index of standard air
    (a two-term dispersion formula for 15 C and 1013.25 mbar) and a King factor
    for the molecules' depolarisation of 0.0279; the column holds
    p / (m_air g) of air.
    """
    sigma2 = (1.0 / lam_um) ** 2
    n = 1.0 + 1e-8 * (8060.51 + 2480990.0 / (132.274 - sigma2) + 17455.7 / (39.32957 - sigma2))
    ns = 2.546899e25  # molecules per m3 at 15 C and 1013.25 mbar
    rho = 0.0279
    king = (6 + 3 * rho) / (6 - 7 * rho)
    lam = lam_um * 1e-6
    cross = 24 * math.pi**3 / (lam**4 * ns**2) * ((n * n - 1) / (n * n + 2)) ** 2 * king  # m2
    column = pressure_mbar * 100.0 / (28.9644e-3 * 9.80665) * 6.02214076e23  # molecules per m2
    return cross * column


def spectral_report(marlux, seed):
    rng = np.random.default_rng(seed)
    lines = []
    headers = ["check", "expected (derived independently)", "library", "difference"]
    body = []
    observer, sun = ephem.Observer(), ephem.Sun()

    # 1. The extraterrestrial spectrum at mean distance against the solar
    # constant and the share of the spectrum of a 5772 K black body that the
    # bands cover.
    local = dt.datetime(2026, 4, 4, 12, 0, 0)
    s = marlux(0.0, 0.0, 0.0, local)
    observer.date = ephem.Date(local)
    sun.compute(observer)
    r2 = 1.0 / sun.earth_distance**2  # (mean distance / distance) squared
    et_total = trapezoid(s["extraterrestrial"], s["axis"])
    # The day's distance factor of the library, from its own totals on two
    # days of the year, against the ephemeris.
    share = planck_fraction(s["axis"][0], s["axis"][-1])
    below = planck_fraction(0.01, s["axis"][0])
    body.append(["band-integrated extraterrestrial irradiance / 1367 W/m2, at mean distance",
                 f"{share:.4f} (black body 5772 K, 0.3-4.0 um)", f"{et_total / r2 / 1367.0:.4f}",
                 f"{et_total / r2 / 1367.0 - share:+.4f}"])


    # 2. The distance factor over a year against the ephemeris' earth-sun
    # distance: the extraterrestrial total of each day is the total at mean
    # distance times (mean distance / distance) squared. The total at mean
    # distance is fitted once (least squares), the departures are the
    # library's distance factor less the ephemeris' value.
    totals, factors = [], []
    for day in range(0, 365, 5):
        when = dt.datetime(2026, 1, 1, 12) + dt.timedelta(days=day)
        totals.append(trapezoid(marlux(0.0, 0.0, 0.0, when)["extraterrestrial"], s["axis"]))
        observer.date = ephem.Date(when)
        sun.compute(observer)
        factors.append(1.0 / sun.earth_distance**2)
    totals, factors = np.array(totals), np.array(factors)
    mean_total = float(np.dot(totals, factors) / np.dot(factors, factors))
    departure = totals / mean_total - factors
    CHECKED["distance factor against the ephemeris, largest"] = float(np.max(np.abs(departure)))
    body.append(["distance factor of the library against (mean distance / distance)^2 of the ephemeris, "
                 "every fifth day of 2026", "0", f"RMS {math.sqrt(np.mean(departure**2)):.1e}, "
                 f"largest {np.max(np.abs(departure)):.1e}",
                 f"(the factor runs from {factors.min():.3f} to {factors.max():.3f})"])

    # 3. Closure on a horizontal surface: global = direct x cos(zenith) +
    # diffuse, with the zenith angle from the ephemeris; and on tilted planes
    # global = direct x cos(incidence) + diffuse for planes facing the sun.
    worst_h = worst_t = 0.0
    cases = 0
    over = 0
    for _ in range(400):
        lat = float(rng.uniform(-60, 60))
        lon = float(rng.uniform(-180, 180))
        tz = float(np.clip(round(lon / 15.0), -12, 12))
        when = dt.datetime(2026, 1, 1) + dt.timedelta(seconds=int(rng.uniform(0, 364 * 86400)))
        observer.lat, observer.lon = str(lat), str(lon)
        observer.pressure, observer.temp = 1013.0, 15.0
        observer.date = ephem.Date(when - dt.timedelta(hours=tz))
        sun.compute(observer)
        if math.degrees(sun.alt) < 5.0:
            continue
        cases += 1
        refl = float(rng.uniform(0.05, 0.5))
        h = marlux(lat, lon, tz, when, aod=float(rng.uniform(0, 0.5)), water=float(rng.uniform(0.2, 4)),
                   reflectance=refl)
        x = h["axis"]
        cz = math.cos(math.radians(90.0 - math.degrees(sun.alt)))
        closure = trapezoid(h["direct"] * cz + h["diffuse"], x) / trapezoid(h["global"], x) - 1.0
        worst_h = max(worst_h, abs(closure))
        # Energy: no band of global on the horizontal exceeds the
        # extraterrestrial irradiance on the horizontal.
        over += int(np.sum(h["global"] > h["extraterrestrial"] * cz * (1 + 1e-6)))
        tilt, aspect = float(rng.uniform(5, 60)), float(rng.uniform(0, 360))
        t = marlux(lat, lon, tz, when, tilt=tilt, aspect=aspect, aod=0.1, water=1.5, reflectance=refl)
        zs, azs = math.radians(90.0 - math.degrees(sun.alt)), float(sun.az)
        ci = (math.cos(zs) * math.cos(math.radians(tilt))
              + math.sin(zs) * math.sin(math.radians(tilt)) * math.cos(azs - math.radians(aspect)))
        if ci > 0.05:
            tilted = trapezoid(t["direct"] * ci + t["diffuse"], x) / trapezoid(t["global"], x) - 1.0
            worst_t = max(worst_t, abs(tilted))
    CHECKED["closure of direct, diffuse and global, largest (relative)"] = max(worst_h, worst_t)
    body.append([f"closure on the horizontal, {cases} random daytime cases: (direct x cos zenith + diffuse) / "
                 "global - 1", "0", f"largest {worst_h:.1e}", ""])
    body.append(["closure on tilted planes facing the sun: (direct x cos incidence + diffuse) / global - 1",
                 "0", f"largest {worst_t:.1e}", ""])
    body.append(["bands where global on the horizontal exceeds the extraterrestrial irradiance on it",
                 "0", f"{over} of {cases * BANDS:,}", ""])

    # 4. Rayleigh scattering of a clean, dry atmosphere without ozone: the
    # beam's optical depth in bands without gas absorption against the
    # optical depth of a column of standard air derived from the refractive
    # index of air and the depolarisation of its molecules.
    clean = marlux(0.0, 0.0, 0.0, dt.datetime(2026, 3, 20, 12, 7), aod=0.0, water=0.0, ozone=0.0,
                   pressure=1013.0)
    m = clean["air_mass"]
    x = clean["axis"]
    tau_model = -np.log(clean["direct"] / clean["extraterrestrial"]) / m
    worst_rayleigh = 0.0
    for target in (0.4, 0.5, 0.55, 0.7, 0.86, 1.04):
        i = int(np.argmin(np.abs(x - target)))
        lam = float(x[i])
        tau_ref = rayleigh_depth(lam, 1013.0)
        worst_rayleigh = max(worst_rayleigh, abs(tau_model[i] / tau_ref - 1))
        CHECKED["Rayleigh optical depth against standard air, largest (relative)"] = worst_rayleigh
        body.append([f"Rayleigh optical depth at {lam:.3g} um (clean dry air, no ozone, 1013 mbar)",
                     f"{tau_ref:.4f}", f"{tau_model[i]:.4f}", f"{(tau_model[i] / tau_ref - 1) * 100:+.1f}%"])

    # 5. Photon units: the photon spectrum times the photon energy hc/lambda,
    # with today's exact constants, gives back the energy spectrum.
    p = marlux(40.0, 0.0, 0.0, dt.datetime(2026, 6, 21, 12), units=2)
    e = marlux(40.0, 0.0, 0.0, dt.datetime(2026, 6, 21, 12), units=1)
    hc = 6.62607015e-34 * 299792458.0
    back = p["global"] * 1e4 * hc / (p["axis"] * 1e-6)  # photons/cm2/s/um -> W/m2/um
    rel = np.max(np.abs(back[e["global"] > 0] / e["global"][e["global"] > 0] - 1.0))
    body.append(["photon flux x hc/lambda against the energy spectrum (exact SI constants)", "ratio 1",
                 f"largest departure {rel:.1e}", ""])

    lines.append(table(headers, body))
    return "\n".join(lines), below


# --- Main ---------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="build tree holding lib/ (default build)")
    parser.add_argument("--cases", type=int, default=200_000, help="random position cases (default 200000)")
    parser.add_argument("--seed", type=int, default=20260621, help="random seed")
    parser.add_argument("--out", default="docs", help="folder for accuracy.md and accuracy.png (default docs)")
    parser.add_argument("--check", action="store_true",
                        help="exit 1 when an error exceeds the bounds the documentation states")
    args = parser.parse_args()

    kestrum_lib, marlux_lib = load_libraries(args.build)
    r = measure_position(Kestrum(kestrum_lib), args.cases, args.seed)
    text, dz, sep, valid, off_pole, dr, up = position_report(r)
    plot_position(r, dz, sep, valid, off_pole, dr, up, os.path.join(args.out, "accuracy.png"))
    spectral, black_body_below = spectral_report(Marlux(marlux_lib), args.seed + 1)

    md = f"""# Accuracy, measured

Made by `/usr/bin/python3 scripts/accuracy.py --cases {args.cases} --seed {args.seed}` (re-run it after a
build to get these figures again; they change only if the libraries do).

## Sun position against an independent ephemeris

The reference is Debian's `python3-ephem` ({ephem.__version__}), which computes the sun's apparent topocentric
position from a full planetary theory, with nutation, aberration and the difference between terrestrial and
universal time. Cases: random instants of local standard time from 1950 to 2050, latitudes uniform from pole
to pole, any longitude, the time zone of the longitude. Both sides describe the sun's centre at the same
instant of universal time; the library's zenith angle is from the vertical and its azimuth clockwise from
north, as the reference's. The geometric comparison switches refraction off on both sides (pressure 0: the
library's refraction term is proportional to pressure). The library gives the direction from the earth's
centre, so the solar parallax (8.8 arc seconds times the sine of the zenith angle) is taken out of the
reference's topocentric position. Errors are library minus reference.

![Error of the sun position against zenith angle, and of the refraction against elevation](accuracy.png)

{text}
The largest azimuth errors lie on the meridian: there the library's single-precision cosine of the azimuth
term falls just short of 1 (or is clamped to -1), which leaves the azimuth at solar noon up to about a tenth
of a degree short of 180 (or a hair below 0). That is the rounding of the formula in single precision, kept
as it is so that every platform gives the same bits.

## Broadband totals of the spectral model against physical checks

Totals are trapezoid integrals over the 122 band wavelengths, in W/m2. Unless said otherwise: aerosol
optical depth 0.1 at 0.5 um, Angstrom exponent 1.14, asymmetry 0.65, 1.5 cm of precipitable water, ozone
estimated, 1013 mbar and 15 C.

{spectral}

Reading the table:

- The bands cover 0.3 to 4.0 um. A black body at the sun's effective temperature puts the share shown of
  its energy between those wavelengths; the band-integrated extraterrestrial spectrum at mean distance holds
  a share of the library's solar constant of 1367 W/m2 about two points higher. The difference is the sun's
  ultraviolet: a black body of 5772 K radiates {black_body_below * 100:.1f}% of its energy below 0.3 um,
  the real sun, whose ultraviolet is absorbed in its own atmosphere, only about 1%. So the bands hold the
  share of the solar constant that the sun's measured spectrum puts between 0.3 and 4.0 um.
- The distance factor, a five-term series in the calendar day, follows the earth-sun distance of the
  ephemeris to the figures shown: the series knows neither the place of the year in the leap-year cycle
  nor the slow drift of the perihelion through the calendar.
- Direct, diffuse and global close on every surface: the global irradiance is the beam on the surface plus
  the diffuse part, with the sun's position taken from the reference, so the only differences are the
  position's own error and single-precision rounding.
- The Rayleigh optical depth of the model follows the optical depth of a column of standard air derived
  here from the refractive index of air and the molecules' depolarisation (a constant King factor, with the
  standard gravity at sea level); differences of a percent or two are the spread between such derivations.
- The photon units use the library's older values of the physical constants, which differ from today's
  exact ones by about 1.6e-5.
"""
    with open(os.path.join(args.out, "accuracy.md"), "w") as f:
        f.write(md)
    print(f"accuracy: wrote {os.path.join(args.out, 'accuracy.md')} and accuracy.png")
    if args.check:
        failures = check_bounds(dz, sep, valid, off_pole, dr, up, CHECKED)
        for f in failures:
            print("accuracy: " + f, file=sys.stderr)
        sys.exit(1 if failures else 0)


# Bounds that docs/method.md quotes; a change of the libraries that breaks one
# of them is a change of their accuracy.
BOUNDS = {
    "zenith angle, largest error (degrees)": 0.02,
    "direction on the sky, RMS (degrees)": 0.006,
    "refraction with the sun above the horizon, largest difference (arc seconds)": 12.0,
    "closure of direct, diffuse and global, largest (relative)": 5e-3,
    "Rayleigh optical depth against standard air, largest (relative)": 0.03,
    "distance factor against the ephemeris, largest": 2e-3,
}
CHECKED = {}


def check_bounds(dz, sep, valid, off_pole, dr, up, spectral):
    measured = {
        "zenith angle, largest error (degrees)": float(np.max(np.abs(dz[valid]))),
        "direction on the sky, RMS (degrees)": float(np.sqrt(np.mean(sep[valid & off_pole] ** 2))),
        "refraction with the sun above the horizon, largest difference (arc seconds)": float(np.max(np.abs(dr[up]))),
    }
    measured.update(spectral)
    return [f"{name}: {measured[name]:.3g} exceeds {bound:.3g}" for name, bound in BOUNDS.items()
            if not measured.get(name, math.inf) <= bound]


if __name__ == "__main__":
    main()
