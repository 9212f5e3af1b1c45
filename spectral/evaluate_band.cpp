// evaluate_band: the clear-sky spectrum of one band.
//
// Transmittances along the sun's path (Rayleigh, ozone, water vapour, mixed
// gases, aerosol scattering, absorption and extinction) give the direct normal
// irradiance; Rayleigh- and aerosol-scattered light and the light reflected
// between ground and sky give the diffuse part. A tilted plane receives the
// beam, a circumsolar share of the diffuse light, an isotropic share and the
// ground-reflected light. The results are converted to the record's unit
// system; the extraterrestrial spectrum stays in W/m2/um.
//
// With the sun at or below the horizon there is no direct, diffuse or global
// irradiance; a plane facing away from the sun receives no beam and no
// circumsolar light. The ground reflectance is a straight line through the
// current segment of the reflectance table, extended beyond its ends; the
// segment advances by at most one per band and never past the fifth.
//
// The quantities that depend on the band alone come from band_constants. A
// gas whose coefficient is 0 in the band transmits exactly 1: its exp and pow
// are not called when the other factors of its optical depth are finite
// (0 times a finite value is a signed zero, exp of which is 1; an infinite or
// NaN ozone amount still makes the NaN it makes).
#include <cmath>

#include "band_constants.h"
#include "precision.h"
#include "spectral.h"

namespace {

// The transmittance exp(-x), rounded.
float transmittance(double optical_depth) { return single(std::exp(-optical_depth)); }

void write_band(spectral_record& r, int i, float axis, float direct, float diffuse, float global) {
    r.spectral_axis[i] = axis;
    r.direct[i] = direct;
    r.diffuse[i] = diffuse;
    r.global[i] = global;
}

}  // namespace

void evaluate_band(int band, band_context* context, spectral_record* record) {
    const band_context& c = *context;
    spectral_record& r = *record;
    const band_constants& k = band_constants_table();
    const int i = band - 1;
    const float wl = band_table.wavelength[i];
    const float kw = band_table.water_coefficient[i];
    const float ko = band_table.ozone_coefficient[i];
    const float km = band_table.mixed_gas_coefficient[i];
    const double wl_d = widen(wl);
    const double kw_d = widen(kw);
    const double km_d = widen(km);
    const float cz = c.cos_sun;

    // Extraterrestrial irradiance at the day's distance (single).
    const float h = c.distance_factor * band_table.extraterrestrial_irradiance[i];
    r.extraterrestrial_spectrum[i] = h;

    // Reflectance segment, before the band's reflectance is formed; it walks
    // at night too, though nothing then reads it.
    int& s = context->reflectance_segment;
    if (s < REFLECTANCE_POINTS - 1 && wl > r.reflectance_wavelength[s]) ++s;

    const float axis = (r.units == UNITS_PHOTON_ENERGY) ? k.photon_energy[i] : wl;
    if (!(cz > 0.0f)) {
        write_band(r, i, axis, 0.0f, 0.0f, 0.0f);
        return;
    }

    // Aerosol single-scattering albedo and optical depth; (2 wl)^-alpha is
    // pow(1, -alpha) at 0.5 um, which is 1 for every alpha.
    const float omega = k.scattering_albedo[i];
    const double two_wl = 2.0 * wl_d;
    const double depth_factor = (two_wl == 1.0) ? 1.0 : std::pow(two_wl, -widen(r.angstrom_exponent));
    const float tau = single(depth_factor * widen(r.aerosol_depth));

    const double rayleigh_divisor = k.rayleigh_divisor[i];

    // Along the sun's path.
    const double m = widen(c.air_mass);
    const double mp = widen(c.air_mass_pressure);
    const double water = widen(r.water_vapour);
    const bool water_finite = std::isfinite(water) && std::isfinite(m);
    const float t_ray = transmittance(mp / rayleigh_divisor);
    const float t_oz = (ko == 0.0f && std::isfinite(c.ozone_used) && std::isfinite(c.ozone_air_mass))
                           ? 1.0f
                           : transmittance(widen(ko * c.ozone_used * c.ozone_air_mass));
    const float t_wv = (kw == 0.0f && water_finite)
                           ? 1.0f
                           : single(std::exp(-0.2385 * kw_d * water * m /
                                             std::pow(1.0 + 20.07 * kw_d * water * m, 0.45)));
    const float t_mix = (km == 0.0f && std::isfinite(mp))
                            ? 1.0f
                            : single(std::exp(-1.41 * km_d * mp / std::pow(1.0 + 118.3 * km_d * mp, 0.45)));
    const float omega_tau = omega * tau;
    const float t_sca = transmittance(widen(omega_tau * c.air_mass));
    const float t_abs = single(std::exp((widen(omega) - 1.0) * widen(tau) * m));
    const float t_ext = transmittance(widen(c.air_mass * tau));

    // At the fixed air mass 1.8 of the sky reflectance.
    const float t_ray18 = k.rayleigh_transmittance_18[i];
    const float t_wv18 = (kw == 0.0f && std::isfinite(water))
                             ? 1.0f
                             : single(std::exp(-0.4293 * kw_d * water / std::pow(1.0 + 36.126 * kw_d * water, 0.45)));
    const float t_mix18 = k.mixed_gas_transmittance_18[i];
    const float t_sca18 = single(std::exp(-widen(omega_tau) * 1.8));
    const float t_abs18 = single(std::exp((widen(omega) - 1.0) * widen(tau) * 1.8));

    // Gases, direct normal irradiance and the source of the sky diffuse (single).
    const float g = ((t_oz * h) * t_wv) * t_mix;
    const float i_dir = (t_ray * g) * t_ext;
    const float x = g * (t_abs * cz);

    // Ground reflectance on the current segment's straight line (single).
    const float w_lo = r.reflectance_wavelength[s - 1];
    const float w_hi = r.reflectance_wavelength[s];
    const float r_lo = r.reflectance[s - 1];
    const float r_hi = r.reflectance[s];
    const float slope = (r_hi - r_lo) / (w_hi - w_lo);
    const float rho_g = ((wl - w_lo) * slope) + r_lo;

    const float short_wave = k.short_wave_factor[i];

    // Sky reflectance.
    const double ray18 = widen(t_ray18);
    const float sky_gases = (t_mix18 * t_wv18) * t_abs18;
    const float rho_s = single((ray18 * (1.0 - widen(c.forward_fraction_diffuse)) * (1.0 - widen(t_sca18)) +
                                (1.0 - ray18) * 0.5) *
                               widen(sky_gases));

    // Rayleigh, aerosol and multiply reflected diffuse light.
    const double ray = widen(t_ray);
    const float i_ray = single((1.0 - std::pow(ray, 0.95)) * widen(x) * 0.5);
    const float i_aer = single(std::pow(ray, 1.5) * widen(x) * (1.0 - widen(t_sca)) *
                               widen(c.forward_fraction_sun));
    const float reflected = ((((i_dir * cz) + i_ray) + i_aer) * rho_g) * rho_s;
    const float i_gnd = single(widen(reflected) / (1.0 - widen(rho_g * rho_s)));

    float i_dif = ((i_aer + i_ray) + i_gnd) * short_wave;
    float i_glo = (i_dir * cz) + i_dif;

    if (widen(r.tilt) > 0.0001) {
        // A plane facing away from the sun receives no beam from behind.
        const float ci = (c.cos_incidence_used < 0.0f) ? 0.0f : c.cos_incidence_used;
        const double ct = widen(c.cos_tilt);
        const float beam_fraction = i_dir / h;
        const float i_cs = ((i_dif * beam_fraction) * ci) / cz;
        const float i_gr = single(widen(i_glo * rho_g) * (1.0 - ct) * 0.5);
        const float i_iso = single((1.0 - widen(beam_fraction)) * widen(i_dif) * (ct + 1.0) * 0.5);
        i_dif = (i_cs + i_gr) + i_iso;
        i_glo = (i_dir * ci) + i_dif;
    }

    // In energy units the factor is 1, which leaves every value as it is.
    const float flux = (r.units == UNITS_PHOTONS)         ? k.photon_flux_factor[i]
                       : (r.units == UNITS_PHOTON_ENERGY) ? k.photon_energy_flux_factor[i]
                                                          : 1.0f;
    write_band(r, i, axis, i_dir * flux, i_dif * flux, i_glo * flux);
}
