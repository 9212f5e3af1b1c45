"""The photon measures and the measures of a period in Python: bit for bit
the marlux command's for the hours of a weather file, and the average photon
energy against the photon flux of the library's own photon units."""

import csv
import io
import subprocess

import numpy as np
import pytest

import marlux
from conftest import command

EPW_HEADER = ("LOCATION,Testville,Region,Country,Made here,000001,37.2,-5.9,1.0,30.0\n"
              "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
              "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,test\nCOMMENTS 2,\n"
              "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n")

RESPONSE = ([0.30, 0.60, 0.90, 1.10, 1.20], [0.0, 0.5, 0.9, 0.3, 0.0])
REFERENCE = ([0.30, 0.50, 0.80, 1.20], [400.0, 1600.0, 1300.0, 900.0])


def epw_hour(month, day, hour, temperature, pressure, water, aod, albedo):
    fields = ["0"] * 35
    fields[:6] = ["2026", str(month), str(day), str(hour), "60", "A7"]
    fields[6], fields[9], fields[28], fields[29], fields[32] = temperature, pressure, water, aod, albedo
    return ",".join(fields) + "\n"


def write_curve(path, header, curve):
    path.write_text(header + "\n" + "".join(f"{x},{y}\n" for x, y in zip(*curve)))


def test_period_measures_are_the_commands_for_a_weather_file(tmp_path):
    # Two days whose hours change their water and aerosol, so that the
    # hours' spectra differ in shape.
    lines = [epw_hour(5, d, h, "21.5", str(100500 + 10 * h), str(10 + h), f"{0.05 + 0.01 * (h % 7):.2f}", "0.2")
             for d in (14, 15) for h in range(1, 25)]
    path = tmp_path / "site.epw"
    path.write_text(EPW_HEADER + "".join(lines))
    write_curve(tmp_path / "response.csv", "wavelength_um,response", RESPONSE)
    write_curve(tmp_path / "reference.csv", "wavelength_um,irradiance", REFERENCE)
    run = subprocess.run([command("MARLUX_COMMAND"), "--weather", str(path), "--tilt", "25", "--daily", "--ape",
                          "--response", str(tmp_path / "response.csv"), "--reference",
                          str(tmp_path / "reference.csv"), "--output", str(tmp_path / "rows.csv")],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    days = list(csv.DictReader(io.StringIO(run.stdout)))
    rows = list(csv.DictReader(open(tmp_path / "rows.csv")))
    assert [d["date"] for d in days] == ["2026-05-14", "2026-05-15", "total"]

    w = marlux.read_weather(path)
    site = w.site
    sky = marlux.spectrum(site["latitude"], site["longitude"], site["time_zone"], w.time, w.pressure, w.temperature,
                          water=w.water, aerosol_depth=w.aerosol_depth, reflectance=w.albedo, tilt=25.0)
    assert np.all(sky.status == 0)
    ape = marlux.average_photon_energy(sky)
    for k, row in enumerate(rows):
        if np.isnan(ape[k]):
            assert row["average_photon_energy_eV"] == ""
        else:
            assert np.float32(row["average_photon_energy_eV"]) == np.float32(ape[k]), row["local_standard_time"]
    for day, hours in ((days[0], slice(0, 24)), (days[1], slice(24, 48)), (days[2], slice(0, 48))):
        part = marlux.Spectrum(*(np.asarray(f)[hours] if np.ndim(f) and len(f) == 48 else f for f in sky))
        m = marlux.period_measures(part, 3600.0, response=RESPONSE, reference=REFERENCE)
        assert np.float32(day["average_photon_energy_eV"]) == np.float32(m.average_photon_energy), day["date"]
        assert np.float32(day["daily_light_integral_mol_m2"]) == np.float32(m.light_integral), day["date"]
        assert float(day["mismatch_factor"]) == m.mismatch, day["date"]


def test_average_photon_energy_is_energy_over_the_librarys_photons():
    # The library's photon units (photons/cm2/s/um) give the photon flux
    # directly: the energy over e times the photons, both by the trapezoid
    # rule on the bands, agrees with the measure from the energy spectrum.
    hours = np.arange("2026-03-20T07", "2026-03-20T18", 2, dtype="datetime64[h]")
    energy = marlux.spectrum(48.0, 11.0, 1.0, hours)
    photons = marlux.spectrum(48.0, 11.0, 1.0, hours, units="photons")
    x = energy.spectral_axis.astype(np.float64)
    watts = np.trapz(energy.global_.astype(np.float64), x, axis=-1)
    count = np.trapz(photons.global_.astype(np.float64), x, axis=-1) * 1e4  # per m2
    expected = watts / (count * 1.602176634e-19)
    # The model's photon units take 5.0340365e14 photons/cm2/s per W/m2 and um
    # of wavelength, 1.6e-5 below the exact 1e-10 / (h c): they count that
    # many fewer photons.
    model_factor = 5.0340365e14 * (6.62607015e-34 * 299792458.0) / 1e-10
    np.testing.assert_allclose(marlux.average_photon_energy(energy), expected * model_factor, rtol=1e-6)
    # A narrower range moves the value as the red end does: 0.35-1.05 um
    # leaves out the low-energy infrared, so its photons are more energetic.
    assert np.all(marlux.average_photon_energy(energy, (0.35, 1.05)) > marlux.average_photon_energy(energy) + 0.2)


@pytest.mark.parametrize("photon_range, text", [((0.2, 1.0), "within the model's bands"), ((1.0, 0.5), "below its last")])
def test_ranges_outside_the_bands_are_refused(photon_range, text):
    sky = marlux.spectrum(48.0, 11.0, 1.0, "2026-03-20T12:00")
    with pytest.raises(ValueError, match=text):
        marlux.average_photon_energy(sky, photon_range)


def test_dask_measures_are_the_numpy_calls():
    da = pytest.importorskip("dask.array")
    import marlux.dask as marlux_dask

    lat = np.array([-20.0, 35.0, 55.0])[:, None]
    hours = np.arange("2026-06-01T00", "2026-06-03T00", dtype="datetime64[h]")
    lazy = marlux_dask.spectrum(lat, 10.0, 1.0, hours, tilt=20.0, spectra=("global_",), chunks=(2, 7))
    sky = marlux.spectrum(lat, 10.0, 1.0, hours, tilt=20.0)
    ape = marlux_dask.average_photon_energy(lazy["global_"], (0.35, 1.05)).compute(scheduler="synchronous")
    np.testing.assert_array_equal(ape, marlux.average_photon_energy(sky, (0.35, 1.05)))
    period = marlux_dask.period_measures(lazy["global_"], 3600.0, response=RESPONSE, reference=REFERENCE)
    computed = {name: value.compute(scheduler="synchronous") for name, value in period.items()}
    for i in range(lat.shape[0]):
        serial = marlux.period_measures((sky.spectral_axis[i], sky.global_[i]), 3600.0, response=RESPONSE,
                                        reference=REFERENCE)
        for name in serial._fields:
            assert computed[name][i] == getattr(serial, name), (i, name)
