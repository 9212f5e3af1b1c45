"""marlux.spectrum against direct calls of the marlux export."""

import json
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command, reasons, same_bits

SPECTRA = ("extraterrestrial", "direct", "diffuse", "global_", "spectral_axis")
SCALARS = ("zenith", "azimuth", "air_mass", "air_mass_pressure_corrected", "day_of_year")

SITE = dict(latitude=43.61, longitude=3.88, time_zone=1.0, time="2026-06-21T13:00:00", pressure=1012.0,
            temperature=25.0)
PARTS = (2026, 6, 21, 13, 0, 0)
DEFAULT_WAVELENGTHS = [0.3, 0.7, 0.8, 1.3, 2.5, 4.0]
BUILT_IN = [-1.0] + [0.0] * 11
PAIRS_WAVELENGTHS = [0.35, 0.6, 0.9, 1.5, 2.2, 3.8]
PAIRS_VALUES = [0.05, 0.08, 0.3, 0.35, 0.2, 0.1]

# (what, keywords of marlux.spectrum beyond SITE, and the export's own
# arguments written out by hand: units, time parts, surface, atmosphere
# (Angstrom, asymmetry, ozone, aerosol depth, water), ground reflectance)
CASES = [
    ("defaults", {}, 1, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
    ("tilted south", dict(tilt=30.0, aspect=180.0), 1, PARTS, (30.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0),
     BUILT_IN),
    ("steep, facing east, morning", dict(tilt=75.0, aspect=90.0, time="2026-06-21T08:15:00"), 1,
     (2026, 6, 21, 8, 15, 0), (75.0, 90.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
    ("just above horizontal", dict(tilt=0.0002), 1, PARTS, (0.0002, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0),
     BUILT_IN),
    ("tracking", dict(tracking=True, tilt=30.0), 1, PARTS, (-1.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
    ("night", dict(time="2026-06-21T01:00:00", tilt=20.0), 1, (2026, 6, 21, 1, 0, 0), (20.0, 180.0),
     (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
    ("one reflectance", dict(reflectance=0.35), 1, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0),
     DEFAULT_WAVELENGTHS + [0.35] * 6),
    ("six reflectance pairs, tilted", dict(reflectance=PAIRS_VALUES, reflectance_wavelength=PAIRS_WAVELENGTHS,
                                           tilt=45.0), 1, PARTS, (45.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0),
     PAIRS_WAVELENGTHS + PAIRS_VALUES),
    ("photons", dict(units="photons", tilt=30.0), 2, PARTS, (30.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0),
     BUILT_IN),
    ("photon energy", dict(units="photon-energy", tilt=30.0), 3, PARTS, (30.0, 180.0),
     (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
    ("atmosphere given", dict(angstrom=1.4, asymmetry=0.7, ozone=0.29, aerosol_depth=0.15, water=1.2), 1, PARTS,
     (0.0, 180.0), (1.4, 0.7, 0.29, 0.15, 1.2), BUILT_IN),
    ("no aerosol exponent, no ozone", dict(angstrom=0.0, ozone=0.0), 1, PARTS, (0.0, 180.0),
     (0.0, -1.0, 0.0, 0.08, 2.0), BUILT_IN),
    ("south, facing north", dict(latitude=-33.92, longitude=18.42, time_zone=2.0, time="2026-12-21T10:30:00",
                                 tilt=30.0, aspect=0.0), 1, (2026, 12, 21, 10, 30, 0), (30.0, 0.0),
     (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN),
]

# Elements the library rejects, with their status.
BAD_CASES = [
    ("no aerosol depth", dict(aerosol_depth=-1.0), 1, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, -1.0, 2.0),
     BUILT_IN, -2),
    ("too much water", dict(water=150.0), 1, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 150.0), BUILT_IN, -3),
    ("asymmetry 1", dict(asymmetry=1.0), 1, PARTS, (0.0, 180.0), (-1.0, 1.0, -1.0, 0.08, 2.0), BUILT_IN, -4),
    ("unit system 4", dict(units=4), 4, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN, -1),
    ("tilt 200", dict(tilt=200.0), 1, PARTS, (200.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN, 0x2000),
    ("year 1949", dict(time="1949-06-21T13:00:00"), 1, (1949, 6, 21, 13, 0, 0), (0.0, 180.0),
     (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN, 0x1),
    ("latitude 95", dict(latitude=95.0), 1, PARTS, (0.0, 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN, 0x200),
]


def direct_call(direct, keywords, units, parts, surface, atmosphere, ground):
    site = dict(SITE, **keywords)
    return direct.marlux(units, (site["latitude"], site["longitude"], site["time_zone"]), parts,
                         (site["pressure"], site["temperature"]), surface, atmosphere, ground)


def check_element(result, index, expected, what):
    assert result.status[index] == expected["status"], what
    if expected["status"] == 0:
        for field in SPECTRA + SCALARS:
            assert same_bits(getattr(result, field)[index], expected[field]), (what, field)
    else:
        for field in SPECTRA[:4] + SCALARS[:4]:
            assert np.isnan(getattr(result, field)[index]).all(), (what, field)
        assert result.day_of_year[index] == -999 and not result.sun_far_below[index], what


@pytest.mark.parametrize("case", CASES + BAD_CASES, ids=[c[0] for c in CASES + BAD_CASES])
def test_each_case_is_the_direct_call(direct, case):
    what, keywords = case[:2]
    result = marlux.spectrum(**dict(SITE, **keywords))
    check_element(result, (), direct_call(direct, *case[1:7]), what)
    assert result.global_.shape == (122,)
    if len(case) == 8:
        assert result.status == case[7]


def test_one_batch_of_all_cases_is_the_direct_calls(direct):
    """Every case as one element of a single batch, each argument an array."""
    cases = CASES + BAD_CASES
    sites = [dict(SITE, **c[1]) for c in cases]
    column = {name: np.array([s[name] for s in sites]) for name in SITE}
    column["time"] = column["time"].astype("datetime64[s]")
    ground = np.array([c[6] for c in cases], np.float32)
    result = marlux.spectrum(
        **column,
        units=np.array([c[2] for c in cases]),
        tilt=np.array([c[4][0] for c in cases]),
        aspect=np.array([c[4][1] for c in cases]),
        angstrom=np.array([c[5][0] for c in cases]),
        asymmetry=np.array([c[5][1] for c in cases]),
        ozone=np.array([c[5][2] for c in cases]),
        aerosol_depth=np.array([c[5][3] for c in cases]),
        water=np.array([c[5][4] for c in cases]),
        reflectance_wavelength=ground[:, :6], reflectance=ground[:, 6:])
    for index, case in enumerate(cases):
        check_element(result, index, direct_call(direct, *case[1:7]), case[0])


def test_every_element_keeps_its_own_surface(direct):
    """The export overwrites its surface argument with 0 and 180. Reusing that
    array would compute every element after the first for a horizontal
    surface; each element must get its own tilt and aspect."""
    tilt = np.array([60.0, 60.0, 60.0])
    aspect = np.array([90.0, 90.0, 90.0])
    result = marlux.spectrum(**dict(SITE, time="2026-06-21T09:00"), tilt=tilt, aspect=aspect)
    assert (tilt == 60.0).all() and (aspect == 90.0).all()          # the caller's arrays are untouched
    parts = (2026, 6, 21, 9, 0, 0)
    fresh = direct_call(direct, {}, 1, parts, (60.0, 90.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN)
    reused_surface = fresh["surface_after"]                          # now 0, 180
    reused = direct_call(direct, {}, 1, parts, reused_surface, (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN)
    assert not same_bits(fresh["global_"], reused["global_"])
    for i in range(3):
        assert same_bits(result.global_[i], fresh["global_"])
        assert same_bits(result.diffuse[i], fresh["diffuse"])


def test_broadcast_shapes_pair_the_right_elements(direct):
    lat = np.array([[35.0], [55.0]])                                      # (2, 1)
    hours = np.array(["2026-04-10T09:00", "2026-04-10T12:00", "2026-04-10T15:00"], "datetime64[m]")  # (3,)
    tilt = np.array([0.0, 20.0, 40.0, 90.0])[:, np.newaxis, np.newaxis]  # (4, 1, 1)
    result = marlux.spectrum(lat, 10.0, 1.0, hours, tilt=tilt)
    assert result.global_.shape == (4, 2, 3, 122) and result.zenith.shape == (4, 2, 3)
    assert result.units.shape == (4, 2, 3)
    for k, i, j in [(0, 0, 0), (3, 1, 2), (2, 0, 1), (1, 1, 0)]:
        expected = direct.marlux(1, (lat[i, 0], 10.0, 1.0), (2026, 4, 10, 9 + 3 * j, 0, 0), (1012.0, 25.0),
                                 (tilt[k, 0, 0], 180.0), (-1.0, -1.0, -1.0, 0.08, 2.0), BUILT_IN)
        assert same_bits(result.global_[k, i, j], expected["global_"])
        assert same_bits(result.zenith[k, i, j], expected["zenith"])


def test_reflectance_broadcasts_per_element(direct):
    values = np.array([[0.1], [0.6]])                     # one value per row
    result = marlux.spectrum(40.0, 0.0, 0.0, "2026-05-01T12:00", tilt=[30.0, 60.0], reflectance=values)
    assert result.global_.shape == (2, 2, 122)
    expected = direct.marlux(1, (40.0, 0.0, 0.0), (2026, 5, 1, 12, 0, 0), (1012.0, 25.0), (60.0, 180.0),
                             (-1.0, -1.0, -1.0, 0.08, 2.0), DEFAULT_WAVELENGTHS + [0.6] * 6)
    assert same_bits(result.global_[1, 1], expected["global_"])


def test_results_do_not_depend_on_threads_or_chunks():
    rng = np.random.default_rng(5)
    n = 3000
    call = dict(latitude=rng.uniform(-95, 95, n), longitude=rng.uniform(-180, 180, n), time_zone=0.0,
                time=np.datetime64("2026-01-01") + rng.integers(0, 365 * 24, n).astype("timedelta64[h]"),
                tilt=rng.uniform(-10, 100, n), aspect=rng.uniform(0, 360, n),
                aerosol_depth=rng.uniform(-0.1, 1.0, n), units=rng.integers(1, 4, n))
    whole = marlux.spectrum(**call, threads=1)
    assert 0 < np.count_nonzero(whole.status) < n
    for threads in (3, None):
        again = marlux.spectrum(**call, threads=threads)
        for field in marlux.Spectrum._fields:
            assert same_bits(getattr(whole, field), getattr(again, field)), (threads, field)
    pieces = np.full((n, 122), -7.0, np.float32)
    for index, part in marlux.spectrum_chunks(**call, chunk_elements=97, threads=2):
        assert part.global_.shape[0] <= 97
        pieces[index] = part.global_
    assert same_bits(whole.global_, pieces)


def test_results_written_into_given_arrays():
    hours = np.arange("2026-06-21T04", "2026-06-21T22", dtype="datetime64[h]")
    first = marlux.spectrum(43.61, 3.88, 1.0, hours, tilt=30.0)
    reused = marlux.spectrum(43.61, 3.88, 1.0, hours, tilt=60.0, units="photons", out=first)
    assert reused.global_ is first.global_ and (reused.units == 2).all()
    expected = marlux.spectrum(43.61, 3.88, 1.0, hours, tilt=60.0, units="photons")
    for field in marlux.Spectrum._fields:
        assert same_bits(getattr(reused, field), getattr(expected, field)), field
    mixed = marlux.spectrum(43.61, 3.88, 1.0, hours, units=["energy", "photons"] * 9, out=first)
    assert same_bits(mixed.spectral_axis, marlux.spectrum(43.61, 3.88, 1.0, hours,
                                                          units=["energy", "photons"] * 9).spectral_axis)
    with pytest.raises(ValueError):
        marlux.spectrum(43.61, 3.88, 1.0, hours[:-1], out=first)            # another shape
    with pytest.raises(TypeError):
        marlux.spectrum(43.61, 3.88, 1.0, hours, out=first._asdict())


def test_chunks_of_a_batch_too_large_for_memory_stay_small():
    """A year of hours for 1,000 sites is 17 GB of spectra: the chunked form
    must neither build the batch nor copy its broadcast inputs to full size."""
    import tracemalloc

    hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[h]")
    lat = np.linspace(42.0, 51.0, 1000)[:, np.newaxis]
    tracemalloc.start()
    try:
        chunks = marlux.spectrum_chunks(lat, 3.0, 1.0, hours, tilt=30.0, reflectance=0.3, chunk_elements=2000,
                                        threads=2)
        for _, (index, part) in zip(range(3), chunks):
            assert part.global_.shape == (2000, 122) and index[0] == 0 and isinstance(index[1], slice)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < 50e6, peak


def test_a_long_batch_stops_at_ctrl_c():
    """The loop runs without the interpreter lock; it must still look at
    Python's signals, or Ctrl-C would wait for the whole batch (and only then
    raise). Elements the loop never reached keep what the arrays held."""
    import _thread
    import threading

    n = 1_500_000                                         # seconds of work on two threads
    lat = np.linspace(-60.0, 60.0, n)
    out = marlux.Spectrum(*(np.empty((n, 122), np.float32) for _ in range(5)),
                          *(np.empty(n, np.float32) for _ in range(4)),
                          np.empty(n, np.int32), np.full(n, 12345, np.int32), None, np.empty(n, bool))
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            marlux.spectrum(lat, 0.0, 0.0, "2026-06-21T12:00", threads=2, out=out)
    finally:
        timer.cancel()
    assert 0 < np.count_nonzero(out.status == 12345) < n      # stopped part of the way
    again = marlux.spectrum(lat[:1000], 0.0, 0.0, "2026-06-21T12:00", threads=2)   # the pool still works
    assert (again.status == 0).all()


def test_chunks_of_a_grid_land_in_their_places():
    lat = np.linspace(30, 60, 5)[:, np.newaxis]
    hours = np.arange("2026-06-01", "2026-06-03", dtype="datetime64[h]")
    whole = marlux.spectrum(lat, 2.0, 1.0, hours, tilt=25.0)
    out = np.zeros_like(whole.direct)
    for index, part in marlux.spectrum_chunks(lat, 2.0, 1.0, hours, tilt=25.0, chunk_elements=20):
        out[index] = part.direct
    assert same_bits(out, whole.direct)


@pytest.mark.parametrize("arguments, error, words", [
    (dict(units="watts"), ValueError, "units"),
    (dict(units=np.array(["energy", "lumens"])), ValueError, "lumens"),
    (dict(units=1.0), TypeError, "units"),
    (dict(tracking="yes"), TypeError, "tracking"),
    (dict(tilt=np.zeros(3), aspect=np.zeros(4)), ValueError, "broadcast"),
    (dict(reflectance=[0.1, 0.2, 0.3], reflectance_wavelength=[0.3, 0.7, 4.0]), ValueError, "last axis of 6"),
    (dict(reflectance_wavelength=DEFAULT_WAVELENGTHS), ValueError, "reflectance"),
    (dict(reflectance=np.zeros((3, 6)), reflectance_wavelength=np.ones((2, 6))), ValueError, "broadcast"),
    (dict(reflectance="grass"), TypeError, "reflectance"),
    (dict(ozone="estimate"), TypeError, "ozone"),
    (dict(time=np.zeros((2, 5), np.int32)), ValueError, "length 6"),
    (dict(threads=-2), ValueError, "threads"),
])
def test_bad_arguments_raise_before_computing(arguments, error, words):
    with pytest.raises(error) as raised:
        marlux.spectrum(**dict(SITE, **arguments))
    assert words in str(raised.value)
    with pytest.raises(error):
        marlux.spectrum_chunks(**dict(SITE, **arguments))


# (command-line options, the same inputs as keywords of marlux.spectrum)
COMMAND_CASES = [
    ([], {}),
    (["--lat", "46.2", "--lon", "6.15", "--tz", "1", "--time", "2026-09-23T11:00", "--tilt", "35", "--aod", "0.12",
      "--reflectance", "0.3"],
     dict(latitude=46.2, longitude=6.15, time="2026-09-23T11:00", tilt=35.0, aerosol_depth=0.12, reflectance=0.3)),
    (["--track", "--angstrom", "1.3", "--asymmetry", "0.7", "--ozone", "0.31", "--water", "0.8"],
     dict(tracking=True, angstrom=1.3, asymmetry=0.7, ozone=0.31, water=0.8)),
]


@pytest.mark.parametrize("arguments, keywords", COMMAND_CASES)
def test_spectra_and_totals_are_the_commands(arguments, keywords):
    program = command("MARLUX_COMMAND")
    run = subprocess.run([program, "--json", *arguments], capture_output=True, text=True, check=True)
    printed = json.loads(run.stdout)
    result = marlux.spectrum(**dict(SITE, **keywords))
    totals = marlux.broadband(result)
    for name, field in (("extraterrestrial", "extraterrestrial"), ("direct_normal", "direct"),
                        ("diffuse", "diffuse"), ("global", "global_")):
        assert printed["broadband_W_m2"][name] == getattr(totals, field), name
    assert np.float32(printed["sun"]["zenith_deg"]) == result.zenith


MESSAGE_CASES = [
    (["--aod", "12"], dict(aerosol_depth=12.0)),
    (["--water", "200"], dict(water=200.0)),
    (["--asymmetry", "1"], dict(asymmetry=1.0)),
    (["--tilt", "200", "--aspect", "400", "--lon", "181"], dict(tilt=200.0, aspect=400.0, longitude=181.0)),
    (["--track", "--time", "1949-12-31T23:59", "--pressure", "-3"],
     dict(tracking=True, time="1949-12-31T23:59", pressure=-3.0)),
    # Every rejected input at once, though the library stops at the first.
    (["--aod", "12", "--water", "200", "--lat", "95", "--tilt", "200"],
     dict(aerosol_depth=12.0, water=200.0, latitude=95.0, tilt=200.0)),
]


@pytest.mark.parametrize("arguments, keywords", MESSAGE_CASES)
def test_status_message_names_the_arguments_and_the_commands_ranges(arguments, keywords):
    program = command("MARLUX_COMMAND")
    run = subprocess.run([program, "--summary", *arguments], capture_output=True, text=True)
    assert run.returncode == 1
    printed = [line.removeprefix("marlux: ") for line in run.stderr.splitlines()]
    call = dict(SITE, aerosol_depth=0.08, water=2.0, asymmetry=0.65, tilt=0.0, aspect=180.0, **{})
    call.update(keywords)
    tracking = call.pop("tracking", False)
    result = marlux.spectrum(**call, tracking=tracking)
    if tracking:
        call["tilt"] = -1.0
    lines = marlux.status_message(result.status, units="energy", **call).splitlines()
    assert reasons(lines) == reasons(printed)
    assert not any("--" in line for line in lines), lines


def test_status_messages_of_the_spectral_checks_without_values():
    assert marlux.status_message(-1, units=7) == "units=7 is not one of energy, photons or photon-energy"
    assert marlux.status_message(-2, aerosol_depth=12.0) == "aerosol_depth=12 is outside the accepted range 0..10"
    assert marlux.status_message(-4) == "asymmetry is outside the accepted range: strictly between 0 and 1"
    assert marlux.status_message(0x4000 | 0x1).splitlines() == [
        "year of time is outside the accepted range 1950..2050",
        "aspect is outside the accepted range -360..360 degrees"]


def test_dataset_has_a_wavelength_coordinate_and_units():
    pytest.importorskip("xarray")
    hours = np.arange("2026-06-21T06", "2026-06-21T18", dtype="datetime64[h]")
    data = marlux.spectrum_dataset(43.61, 3.88, 1.0, hours, tilt=30.0)
    plain = marlux.spectrum(43.61, 3.88, 1.0, hours, tilt=30.0)
    assert data["global_"].dims == ("time", "wavelength")
    assert same_bits(data["global_"].values, plain.global_)
    assert same_bits(data.wavelength.values, plain.spectral_axis[0])
    assert data["global_"].attrs["units"] == "W m-2 um-1" and data.wavelength.attrs["units"] == "um"
    photons = marlux.spectrum_dataset(43.61, 3.88, 1.0, hours, units="photon-energy", dims=["hour"])
    assert photons.attrs["units"] == "photon-energy"
    assert photons["direct"].attrs["units"] == "photons cm-2 s-1 eV-1"
    assert photons["extraterrestrial"].attrs["units"] == "W m-2 um-1"
    energy_axis = marlux.spectrum(43.61, 3.88, 1.0, hours[:1], units="photon-energy").spectral_axis[0]
    assert same_bits(photons.photon_energy.values, energy_axis)
    with pytest.raises(ValueError):
        marlux.spectrum_dataset(43.61, 3.88, 1.0, hours, units=[1, 2])


# Six reflectance values: a batch of six elements or one spectral reflectance,
# never silently one for the other.

@pytest.mark.parametrize("keywords, words", [
    (dict(reflectance=[0.1] * 6), "ambiguous"),
    (dict(reflectance=np.full((3, 6), 0.2)), "ambiguous"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, 0.7, 0.8, 0.6, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[4.0, 2.5, 1.3, 0.8, 0.7, 0.3]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, 0.3, 0.8, 1.3, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength=[0.3, np.nan, 0.8, 1.3, 2.5, 4.0]), "ascend"),
    (dict(reflectance=[0.1] * 6, reflectance_wavelength="default-ish"), "default"),
])
def test_six_reflectances_are_not_silently_a_batch_and_wavelengths_ascend(keywords, words):
    with pytest.raises(ValueError, match=words):
        marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", **keywords)


def test_six_reflectances_say_what_they_are(direct):
    """"all" is a batch of six elements, "default" six values at the default
    wavelengths: each the direct call with the matching ground argument."""
    values = [0.05, 0.1, 0.2, 0.3, 0.25, 0.15]
    batch = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", reflectance=values, reflectance_wavelength="all")
    assert batch.global_.shape == (6, 122)
    spectral = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T12:00", reflectance=values,
                               reflectance_wavelength="default")
    assert spectral.global_.shape == (122,)
    site = ((43.61, 3.88, 1.0), (2026, 6, 21, 12, 0, 0), (1012.0, 25.0), (0.0, 180.0),
            (-1.0, -1.0, -1.0, 0.08, 2.0))
    wavelengths = [0.3, 0.7, 0.8, 1.3, 2.5, 4.0]
    assert same_bits(spectral.global_, direct.marlux(1, *site, wavelengths + values)["global_"])
    assert same_bits(batch.global_[3], direct.marlux(1, *site, wavelengths + [values[3]] * 6)["global_"])
