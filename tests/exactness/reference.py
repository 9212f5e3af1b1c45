#!/usr/bin/python3
"""Reference evaluation of the engine's steps and the spectral model.

Each step is written out again from its definition, in array form: NumPy
float32 arrays for the single-precision operations and roundings, float64
arrays for the double-precision ones, and the C library's double-precision
functions (the same ones the libraries call) element by element. Nothing here
is derived from the C++ code; the exactness tests compare its bits with the
code's.

Invoked as  reference.py CASES_FILE ; the file holds

    table NAME
    data N w1 ... wN            (optional: constant words of the table)
    in name:kind ...            (kind i: int32, f: float32, given as bits)
    out N                       (number of output words per case)
    one line of hexadecimal input words per case

and standard output receives one line of hexadecimal output words per case.
"""
import ctypes
import ctypes.util
import sys

import numpy as np

F32 = np.float32
F64 = np.float64

_libm = ctypes.CDLL(ctypes.util.find_library("m"))
for _name in ("sin", "cos", "tan", "asin", "acos", "exp", "log", "sqrt"):
    getattr(_libm, _name).restype = ctypes.c_double
    getattr(_libm, _name).argtypes = [ctypes.c_double]
for _name in ("atan2", "pow"):
    getattr(_libm, _name).restype = ctypes.c_double
    getattr(_libm, _name).argtypes = [ctypes.c_double, ctypes.c_double]


def _apply(name, *arrays):
    fn = getattr(_libm, name)
    args = np.broadcast_arrays(*[np.asarray(a, dtype=F64) for a in arrays])
    flat = [a.ravel().tolist() for a in args]
    out = np.fromiter((fn(*v) for v in zip(*flat)), dtype=F64, count=args[0].size)
    return out.reshape(args[0].shape)


def sin(x): return _apply("sin", x)
def cos(x): return _apply("cos", x)
def tan(x): return _apply("tan", x)
def asin(x): return _apply("asin", x)
def acos(x): return _apply("acos", x)
def exp(x): return _apply("exp", x)
def log(x): return _apply("log", x)
def sqrt(x): return _apply("sqrt", x)
def atan2(y, x): return _apply("atan2", y, x)
def power(x, y): return _apply("pow", x, y)


def square(x):
    # A square is the double product; the compiler forms pow(x, 2) so too.
    x = wide(x)
    return x * x


def single(x):
    """Rounds to single precision (to nearest)."""
    return np.asarray(x, dtype=F64).astype(F32)


def wide(x):
    """A value in double precision (exact for a float32)."""
    return np.asarray(x).astype(F64)


def f(value):
    """A single-precision constant."""
    return F32(value)


DEG_TO_RAD = single(np.pi / 180.0)
RAD_TO_DEG = single(180.0 / np.pi)


def sin_of(angle):
    """Sine of an angle in degrees: of the single-precision product."""
    return sin(angle * DEG_TO_RAD)


def cos_of(angle):
    return cos(angle * DEG_TO_RAD)


def degrees(radians_value):
    """Radians from an inverse function, times RAD_TO_DEG in double, rounded."""
    return single(wide(radians_value) * wide(RAD_TO_DEG))


def where(condition, a, b):
    return np.where(condition, a, b)


# ---------------------------------------------------------------- engine steps

def period_reduction(v, period):
    q = np.trunc(wide(v) / period)
    r = single(wide(v) - period * q)
    return where(r < 0, single(wide(r) + period), r)


def solar_ephemeris(c):
    o = {}
    doy = c["day_of_year"].astype(F64)
    o["day_angle"] = g = single((doy - 1.0) * 360.0 / 365.0)
    cos_g = single(cos_of(g))
    sin_g = single(sin_of(g))
    twice = f(2) * g
    sin_2g = single(sin_of(twice))
    cos_2g = single(cos_of(twice))
    e = single(1.00011 + 0.034221 * wide(cos_g) + 0.00128 * wide(sin_g))
    o["distance_factor"] = single(wide(e) + (0.000077 * wide(sin_2g) + 0.000719 * wide(cos_2g)))

    secs = single(3600.0 * c["hour"] + 60.0 * c["minute"] + wide(c["second"]) - wide(c["interval"]) / 2.0)
    o["universal_time"] = ut = single(wide(secs) / 3600.0 - wide(c["time_zone"]))
    years = c["year"].astype(np.int64) - 1949
    leap = np.trunc(years / 4).astype(np.int64)
    o["julian_day"] = jd = single(32916.5 + 365.0 * years + leap + doy + wide(ut) / 24.0)
    o["epoch_days"] = n = single(wide(jd) - 51545.0)
    o["mean_longitude"] = lon = period_reduction(single(280.46 + 0.9856474 * wide(n)), 360.0)
    o["mean_anomaly"] = g = period_reduction(single(357.528 + 0.9856003 * wide(n)), 360.0)
    sin_g = sin(g * DEG_TO_RAD)
    sin_2g = sin((2.0 * wide(g)) * wide(DEG_TO_RAD))
    o["ecliptic_longitude"] = lam = period_reduction(single(wide(lon) + 1.915 * sin_g + 0.02 * sin_2g), 360.0)
    o["obliquity"] = eps = single(23.439 - 0.0000004 * wide(n))
    e_rad = eps * DEG_TO_RAD
    l_rad = lam * DEG_TO_RAD
    o["declination"] = degrees(asin(sin(e_rad) * sin(l_rad)))
    y = single(cos(e_rad) * sin(l_rad))
    x = single(cos(l_rad))
    ra = degrees(atan2(y, x))
    o["right_ascension"] = ra = where(ra < 0, single(wide(ra) + 360.0), ra)
    o["greenwich_sidereal_time"] = gst = period_reduction(
        single(6.697375 + 0.0657098242 * wide(n) + wide(ut)), 24.0)
    o["local_sidereal_time"] = lst = period_reduction(single(15.0 * wide(gst) + wide(c["longitude"])), 360.0)
    ha = lst - ra
    ha = where(ha < -180, single(wide(ha) + 360.0), where(ha > 180, single(wide(ha) - 360.0), ha))
    o["hour_angle"] = ha
    return o


def trig_cache(c):
    return {
        "cos_declination": single(cos_of(c["declination"])),
        "cos_hour_angle": single(cos_of(c["hour_angle"])),
        "cos_latitude": single(cos_of(c["latitude"])),
        "sin_declination": single(sin_of(c["declination"])),
        "sin_latitude": single(sin_of(c["latitude"])),
    }


def geometric_zenith(c):
    t = trig_cache(c)
    cz = t["cos_latitude"] * t["cos_declination"] * t["cos_hour_angle"] + t["sin_latitude"] * t["sin_declination"]
    cz = where(np.abs(cz) > 1, where(cz < 0, f(-1), f(1)), cz)
    z = degrees(acos(cz))
    z = where(z > 99, f(99), z)
    return {"zenith_geometric": z, "elevation_geometric": single(90.0 - wide(z))}


def sunset_hour_angle(c):
    t = trig_cache(c)
    p = t["cos_latitude"] * t["cos_declination"]
    with np.errstate(divide="ignore", invalid="ignore"):
        x = -((t["sin_latitude"] * t["sin_declination"]) / p)
    formula = where(x < -1, f(180), where(x > 1, f(0), degrees(acos(np.clip(x, -1, 1)))))
    d, lat = c["declination"], c["latitude"]
    polar = where(((d >= 0) & (lat > 0)) | ((d < 0) & (lat < 0)), f(180), f(0))
    return {"sunset_hour_angle": where(np.abs(p) >= f(0.001), formula, polar)}


def fold_day(minutes):
    """The clock correction folded by whole days, one pass at a time."""
    m = minutes.copy()
    for sign, outside in ((-1.0, lambda v: v > 720), (1.0, lambda v: v < -720)):
        active = outside(m)
        while active.any():
            nxt = single(wide(m[active]) + sign * 1440.0)
            moved = nxt != m[active]
            idx = np.flatnonzero(active)
            m[idx] = nxt
            active[idx[~moved]] = False
            active[idx[moved]] = outside(m[idx[moved]])
    return m


def true_solar_time(c):
    tst = single((wide(c["hour_angle"]) + 180.0) * 4.0)
    cc = single(wide(tst) - 60.0 * c["hour"] - c["minute"] - c["second"] / 60.0 + c["interval"] / 120.0)
    cc = fold_day(cc)
    eot = single(60.0 * wide(c["time_zone"]) + wide(cc) - 4.0 * wide(c["longitude"]))
    return {"true_solar_time": tst, "clock_correction": cc, "equation_of_time": eot}


def sunrise_sunset(c):
    h, cc = c["sunset_hour_angle"], c["clock_correction"]
    rise = single((720.0 - 4.0 * wide(h)) - wide(cc))
    sets = single((4.0 * wide(h) + 720.0) - wide(cc))
    down, up = h <= 1, h >= 179
    return {
        "sunrise_minutes": where(down, f(2999), where(up, f(-2999), rise)),
        "sunset_minutes": where(down, f(-2999), where(up, f(2999), sets)),
    }


def solar_azimuth(c):
    t = trig_cache(c)
    e = c["elevation_geometric"] * DEG_TO_RAD
    d = single(cos(e)) * t["cos_latitude"]
    with np.errstate(divide="ignore", invalid="ignore"):
        x = (single(sin(e)) * t["sin_latitude"] - t["sin_declination"]) / d
    x = where(x > 1, f(1), where(x < -1, f(-1), x))
    az = single(180.0 - acos(x) * wide(RAD_TO_DEG))
    az = where(c["hour_angle"] > 0, single(360.0 - wide(az)), az)
    return {"azimuth": where(np.abs(d) < f(0.001), f(180), az)}


def refraction(c):
    e = c["elevation_geometric"]
    ew = wide(e)
    t = wide(single(tan(e * DEG_TO_RAD)))
    with np.errstate(divide="ignore", invalid="ignore"):
        upper = single((58.1 / t - 0.07 / power(t, 3.0)) + 0.000086 / power(t, 5.0))
        lower = single(-20.774 / t)
    middle = single((((0.711 * ew - 12.79) * ew + 103.4) * ew - 518.2) * ew + 1735.0)
    arc = where(e >= 5, upper, where(ew >= -0.575, middle, lower))
    k = single((wide(c["pressure"]) * 283.0) / ((wide(c["temperature"]) + 273.0) * 1013.0))
    corr = where(e > 85, f(0), single((wide(k) / 3600.0) * wide(arc)))
    er = e + corr
    er = where(er < -9, f(-9), er)
    zr = single(90.0 - wide(er))
    return {"elevation_refracted": er, "zenith_refracted": zr, "cos_zenith": single(cos_of(zr))}


def air_mass(c):
    z = c["zenith_refracted"]
    with np.errstate(invalid="ignore"):
        m = single(1.0 / (0.50572 * power(96.07995 - wide(z), -1.6364) + cos_of(z)))
    mp = single(wide(m * c["pressure"]) / 1013.0)
    low = z > 93
    return {"air_mass": where(low, f(-1), m), "air_mass_pressure": where(low, f(-1), mp)}


def clearness_factors(c):
    m = wide(c["air_mass"])
    divisor = single(1.031 * exp(-1.4 / (0.9 + 9.4 / m)) + 0.1)
    return {"clearness_divisor": divisor, "clearness_multiplier": single(1.0 / wide(divisor))}


def extraterrestrial(c):
    normal = c["solar_constant"] * c["distance_factor"]
    up = c["cos_zenith"] > 0
    return {"extraterrestrial_normal": where(up, normal, f(0)),
            "extraterrestrial_horizontal": where(up, normal * c["cos_zenith"], f(0))}


def tilt_incidence(c):
    def s_(a): return single(sin_of(a))
    def c_(a): return single(cos_of(a))
    a = s_(c["aspect"]) * s_(c["azimuth"]) + c_(c["aspect"]) * c_(c["azimuth"])
    b = s_(c["zenith_refracted"]) * s_(c["tilt"])
    ci = a * b + c_(c["tilt"]) * c["cos_zenith"]
    return {"cos_incidence": ci,
            "extraterrestrial_tilt": where(ci > 0, ci * c["extraterrestrial_normal"], f(0))}


def shadowband_factor(c):
    t = trig_cache(c)
    w = c["sunset_hour_angle"]
    s = sin_of(w)
    p = t["cos_declination"] * t["cos_latitude"]
    q = ((t["sin_latitude"] * t["sin_declination"]) * w) * DEG_TO_RAD
    g = single(s * wide(p)) + q
    h = single(power(t["cos_declination"], 3.0) *
               ((wide(c["shadowband_width"]) * 0.6366198) / wide(c["shadowband_radius"])))
    k = g * h
    with np.errstate(divide="ignore"):
        corr = single(1.0 / (1.0 - wide(k)) + wide(c["shadowband_sky_factor"]))
    return {"shadowband_correction": corr}


# ------------------------------------------------------------- spectral model

SPEED_OF_LIGHT = f(2.9979244e14)
PHOTON_FLUX_FACTOR = f(5.0340365e14)
ELEMENTARY_CHARGE = f(1.6021891e-19)
PLANCK_CONSTANT = f(6.6261762e-34)
SCATTERING_ALBEDO_REF = f(0.945)
SCATTERING_ALBEDO_DECAY = f(0.095)
DEGREE_FACTOR = single(180.0 / acos(-1.0))
PHOTON_ENERGY_FACTOR = (SPEED_OF_LIGHT * PLANCK_CONSTANT) / ELEMENTARY_CHARGE
DEFAULT_WAVELENGTHS = [f(v) for v in (0.3, 0.7, 0.8, 1.3, 2.5, 4.0)]
DEFAULT_REFLECTANCE = f(0.2)


def ozone_estimate(c):
    lat, lon = c["latitude"], c["longitude"]
    north = lat >= 0
    day_shift = where(north, f(-30), f(152.625))
    amplitude = where(north, f(40), f(30))
    base = where(north, f(150), f(100))
    lon_factor = where(north, f(3), f(2))
    lon_shift = where(north, where(lon > 0, f(20), f(0)), f(-75))
    lat_factor = where(north, f(1.28), f(1.5))
    day = c["day_of_year"].astype(F32) + day_shift
    s_day = single(sin(wide(day) * 0.9865 / wide(DEGREE_FACTOR)))
    s_lon = single(sin(((lon_shift + lon) * lon_factor) / DEGREE_FACTOR))
    s_lat = single(sin((lat_factor * lat) / DEGREE_FACTOR))
    seasonal = s_day * amplitude + base
    return {"ozone": single(square(s_lat) * (wide(seasonal) + 20.0 * wide(s_lon)) / 1000.0 + 0.235)}


def band_columns(data):
    n = len(data) // 5
    cols = np.asarray(data, dtype=np.uint32).view(F32).reshape(5, n)
    return {"wavelength": cols[0], "extraterrestrial_irradiance": cols[1], "water": cols[2],
            "ozone": cols[3], "mixed_gas": cols[4]}


def evaluate_bands(c, table):
    """All bands in table order for each case; returns the five spectra."""
    n = table["wavelength"].size
    cases = c["units"].size
    out = {k: np.zeros((cases, n), dtype=F32) for k in ("extraterrestrial", "axis", "direct", "diffuse", "global")}
    seg = np.ones(cases, dtype=np.int64)
    w = np.stack([c["reflectance_wavelength_%d" % i] for i in range(6)], axis=1)
    r = np.stack([c["reflectance_%d" % i] for i in range(6)], axis=1)
    rows = np.arange(cases)
    m, mp, cz = wide(c["air_mass"]), wide(c["air_mass_pressure"]), c["cos_sun"]
    water, alpha, beta = wide(c["water_vapour"]), wide(c["angstrom_exponent"]), wide(c["aerosol_depth"])
    for b in range(n):
        wl = table["wavelength"][b]
        wl_d = float(wl)
        kw = float(table["water"][b])
        ko = table["ozone"][b]
        km = float(table["mixed_gas"][b])
        h = c["distance_factor"] * table["extraterrestrial_irradiance"][b]
        out["extraterrestrial"][:, b] = h

        advance = (seg < 5) & (wl > w[rows, seg])
        seg = seg + advance

        omega = single(exp(square(log(wl_d / 0.4)) * (-wide(SCATTERING_ALBEDO_DECAY))) * wide(SCATTERING_ALBEDO_REF))
        tau = single(power(2.0 * wl_d, -alpha) * beta)
        dr = (115.6406 - 1.3366 / square(wl_d)) * power(wl_d, 4.0)

        with np.errstate(all="ignore"):
            t_ray = single(exp(-mp / dr))
            t_oz = single(exp(-wide(ko * c["ozone_used"] * c["ozone_air_mass"])))
            t_wv = single(exp(-0.2385 * kw * water * m / power(1.0 + 20.07 * kw * water * m, 0.45)))
            t_mix = single(exp(-1.41 * km * mp / power(1.0 + 118.3 * km * mp, 0.45)))
            t_sca = single(exp(-wide((omega * tau) * c["air_mass"])))
            t_abs = single(exp((wide(omega) - 1.0) * wide(tau) * m))
            t_ext = single(exp(-wide(c["air_mass"] * tau)))
            t_ray18 = single(exp(-1.8 / dr))
            t_wv18 = single(exp(-0.4293 * kw * water / power(1.0 + 36.126 * kw * water, 0.45)))
            t_mix18 = single(exp(-2.538 * km / power(1.0 + 212.94 * km, 0.45)))
            t_sca18 = single(exp(-wide(omega * tau) * 1.8))
            t_abs18 = single(exp((wide(omega) - 1.0) * wide(tau) * 1.8))

            g = ((t_oz * h) * t_wv) * t_mix
            i_dir = (t_ray * g) * t_ext
            x = g * (t_abs * cz)

            w_lo, w_hi = w[rows, seg - 1], w[rows, seg]
            r_lo, r_hi = r[rows, seg - 1], r[rows, seg]
            slope = (r_hi - r_lo) / (w_hi - w_lo)
            rho_g = ((wl - w_lo) * slope) + r_lo
            fsw = single(power(wl_d + 0.55, 1.8)) if wl_d <= 0.45 else f(1)
            rho_s = single((wide(t_ray18) * (1.0 - wide(c["forward_fraction_diffuse"])) * (1.0 - wide(t_sca18)) +
                            (1.0 - wide(t_ray18)) * 0.5) * wide((t_mix18 * t_wv18) * t_abs18))
            i_ray = single((1.0 - power(t_ray, 0.95)) * wide(x) * 0.5)
            i_aer = single(power(t_ray, 1.5) * wide(x) * (1.0 - wide(t_sca)) * wide(c["forward_fraction_sun"]))
            reflected = ((((i_dir * cz) + i_ray) + i_aer) * rho_g) * rho_s
            i_gnd = single(wide(reflected) / (1.0 - wide(rho_g * rho_s)))
            i_dif = ((i_aer + i_ray) + i_gnd) * fsw
            i_glo = (i_dir * cz) + i_dif

            # A tilted plane; one facing away from the sun gets no beam.
            ci = where(c["cos_incidence_used"] < 0, f(0), c["cos_incidence_used"])
            ct = wide(c["cos_tilt"])
            k = i_dir / h
            i_cs = ((i_dif * k) * ci) / cz
            i_gr = single(wide(i_glo * rho_g) * (1.0 - ct) * 0.5)
            i_iso = single((1.0 - wide(k)) * wide(i_dif) * (ct + 1.0) * 0.5)
            t_dif = (i_cs + i_gr) + i_iso
            t_glo = (i_dir * ci) + t_dif
        tilted = wide(c["tilt"]) > 0.0001
        i_dif = where(tilted, t_dif, i_dif)
        i_glo = where(tilted, t_glo, i_glo)

        energy = PHOTON_ENERGY_FACTOR / wl
        flux = where(c["units"] == 2, PHOTON_FLUX_FACTOR * wl,
                     where(c["units"] == 3, (PHOTON_FLUX_FACTOR * wl) * (wl / energy), f(1)))
        up = cz > 0
        out["axis"][:, b] = where(c["units"] == 3, energy, wl)
        out["direct"][:, b] = where(up, i_dir * flux, f(0))
        out["diffuse"][:, b] = where(up, i_dif * flux, f(0))
        out["global"][:, b] = where(up, i_glo * flux, f(0))
    out["segment"] = seg
    return out


def bands_output(out):
    return np.concatenate([out[k] for k in ("extraterrestrial", "axis", "direct", "diffuse", "global")]
                          + [out["segment"].astype(np.int32).view(F32)[:, None]], axis=1)


def band_evaluation(c, data):
    return bands_output(evaluate_bands(c, band_columns(data)))


def spectral_model(c, data):
    """The per-call preparation from the engine's results, then the bands."""
    tracking = c["tilt"] < 0
    c = dict(c)
    c["tilt"] = where(tracking, c["zenith_refracted"], c["tilt"])
    c["cos_incidence_used"] = where(tracking, f(1), c["cos_incidence"])
    c["cos_tilt"] = single(cos(c["tilt"] / DEGREE_FACTOR))
    c["cos_sun"] = cz = single(cos(c["zenith_refracted"] / DEGREE_FACTOR))
    c["angstrom_exponent"] = where(c["angstrom_exponent"] < 0, f(1.14), c["angstrom_exponent"])
    defaults = c["reflectance_0"] < 0
    for i in range(6):
        c["reflectance_wavelength_%d" % i] = where(defaults, DEFAULT_WAVELENGTHS[i], c["reflectance_wavelength_%d" % i])
        c["reflectance_%d" % i] = where(defaults, DEFAULT_REFLECTANCE, c["reflectance_%d" % i])
    c["ozone_used"] = where(c["ozone"] < 0, ozone_estimate(c)["ozone"], c["ozone"])

    lg = single(log(1.0 - wide(c["asymmetry"])))
    lgd = wide(lg)
    fa = single(((0.4129 * lgd + 0.1595) * lgd + 1.459) * lgd)
    fb = single(((-0.3824 - 0.5874 * lgd) * lgd + 0.0783) * lgd)
    c["forward_fraction_diffuse"] = single(1.0 - 0.5 * exp((wide(fb) / 1.8 + wide(fa)) / 1.8))
    c["forward_fraction_sun"] = single(1.0 - 0.5 * exp(wide((fb * cz + fa) * cz)))
    c["ozone_air_mass"] = single(1.003454 / sqrt(square(cz) + 0.006908))
    out = evaluate_bands(c, band_columns(data))
    return np.concatenate([bands_output(out)[:, :-1], c["tilt"][:, None]], axis=1)


CUMULATIVE_DAYS = np.array([0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334])


def kestrum_selection(c):
    """The date step, the ephemeris, zenith, azimuth, refraction and air mass."""
    c = dict(c)
    y, m = c["year"], c["month"]
    leap = (y % 4 == 0) & ((y % 100 != 0) | (y % 400 == 0))
    c["day_of_year"] = (CUMULATIVE_DAYS[m] + c["day_of_month"] + (leap & (m > 2))).astype(np.int32)
    c["interval"] = np.zeros_like(y)
    for step in (solar_ephemeris, geometric_zenith, solar_azimuth, refraction, air_mass):
        c.update(step(c))
    return c


ENGINE_STEPS = {
    "kestrum_selection": kestrum_selection,
    "solar_ephemeris": solar_ephemeris,
    "geometric_zenith": geometric_zenith,
    "sunset_hour_angle": sunset_hour_angle,
    "true_solar_time": true_solar_time,
    "sunrise_sunset": sunrise_sunset,
    "solar_azimuth": solar_azimuth,
    "refraction": refraction,
    "air_mass": air_mass,
    "clearness_factors": clearness_factors,
    "extraterrestrial": extraterrestrial,
    "tilt_incidence": tilt_incidence,
    "shadowband_factor": shadowband_factor,
    "ozone_estimate": ozone_estimate,
}
MODEL_TABLES = {"band_evaluation": band_evaluation, "spectral_model": spectral_model}


def as_word(values):
    values = np.asarray(values)
    if np.issubdtype(values.dtype, np.integer):
        return values.astype(np.int32).view(F32)
    return values.astype(F32)


def main(path):
    table, data, names, kinds, out_names, rows = None, [], [], [], [], []
    with open(path) as cases:
        for line in cases:
            words = line.split()
            if not words:
                continue
            if words[0] == "table":
                table = words[1]
            elif words[0] == "data":
                data = [int(w, 16) for w in words[2:]]
            elif words[0] == "in":
                for w in words[1:]:
                    name, kind = w.split(":")
                    names.append(name)
                    kinds.append(kind)
            elif words[0] == "out":
                out_names = words[1:]
            else:
                rows.append([int(w, 16) for w in words])
    bits = np.asarray(rows, dtype=np.uint32).reshape(len(rows), len(names))
    columns = {}
    for j, (name, kind) in enumerate(zip(names, kinds)):
        column = np.ascontiguousarray(bits[:, j])
        columns[name] = column.view(np.int32) if kind == "i" else column.view(F32)
    if table in ENGINE_STEPS:
        results = ENGINE_STEPS[table](columns)
        out = np.stack([as_word(results[n]) for n in out_names], axis=1)
    else:
        out = MODEL_TABLES[table](columns, data).astype(F32)
    words = out.view(np.uint32)
    sys.stdout.write("".join(" ".join("%08x" % w for w in row) + "\n" for row in words))


if __name__ == "__main__":
    main(sys.argv[1])
