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
#include <cmath>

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
    const int i = band - 1;
    const float wl = band_table.wavelength[i];
    const float kw = band_table.water_coefficient[i];
    const float ko = band_table.ozone_coefficient[i];
    const float km = band_table.mixed_gas_coefficient[i];
    const double wl_d = wl;

    const float h = c.distance_factor * band_table.extraterrestrial_irradiance[i];
    r.extraterrestrial_spectrum[i] = h;

    // Reflectance segment, before the band's reflectance is formed.
    int& s = context->reflectance_segment;
    if (s < REFLECTANCE_POINTS - 1 && wl > r.reflectance_wavelength[s]) ++s;

    // Unit conversion factor and spectral axis; in energy units the factor is
    // 1, which leaves every value as it is.
    float axis = wl;
    float flux = 1.0f;
    if (r.units == UNITS_PHOTONS) {
        flux = PHOTON_FLUX_FACTOR * wl;
    } else if (r.units == UNITS_PHOTON_ENERGY) {
        const float energy = c.photon_energy_factor / wl;
        flux = (PHOTON_FLUX_FACTOR * wl) * (wl / energy);
        axis = energy;
    }

    const float cz = c.cos_sun;
    if (!(cz > 0.0f)) {
        write_band(r, i, axis, 0.0f, 0.0f, 0.0f);
        return;
    }

    const double m = c.air_mass;
    const double mp = c.air_mass_pressure;
    const double water = r.water_vapour;

    const float omega = single(std::exp(std::pow(std::log(wl_d / 0.4), 2.0) *
                                        (-static_cast<double>(SCATTERING_ALBEDO_DECAY))) *
                               static_cast<double>(SCATTERING_ALBEDO_REF));
    const float tau = single(std::pow(2.0 * wl_d, -static_cast<double>(r.angstrom_exponent)) *
                             static_cast<double>(r.aerosol_depth));
    const double rayleigh_divisor = (115.6406 - 1.3366 / std::pow(wl_d, 2.0)) * std::pow(wl_d, 4.0);

    // Along the sun's path.
    const float t_ray = transmittance(mp / rayleigh_divisor);
    const float t_oz = transmittance(ko * c.ozone_used * c.ozone_air_mass);
    const float t_wv = single(std::exp(-0.2385 * kw * water * m / std::pow(1.0 + 20.07 * kw * water * m, 0.45)));
    const float t_mix = single(std::exp(-1.41 * km * mp / std::pow(1.0 + 118.3 * km * mp, 0.45)));
    const float omega_tau = omega * tau;
    const float t_sca = transmittance(omega_tau * c.air_mass);
    const float t_abs = single(std::exp((static_cast<double>(omega) - 1.0) * tau * m));
    const float t_ext = transmittance(c.air_mass * tau);

    // At the fixed air mass 1.8 of the sky reflectance.
    const float t_ray18 = transmittance(1.8 / rayleigh_divisor);
    const float t_wv18 = single(std::exp(-0.4293 * kw * water / std::pow(1.0 + 36.126 * kw * water, 0.45)));
    const float t_mix18 = single(std::exp(-2.538 * km / std::pow(1.0 + 212.94 * km, 0.45)));
    const float t_sca18 = single(std::exp(-static_cast<double>(omega_tau) * 1.8));
    const float t_abs18 = single(std::exp((static_cast<double>(omega) - 1.0) * tau * 1.8));

    const float g = ((t_oz * h) * t_wv) * t_mix;
    const float i_dir = (t_ray * g) * t_ext;
    const float x = g * (t_abs * cz);

    // Ground reflectance on the current segment's straight line.
    const float w_lo = r.reflectance_wavelength[s - 1];
    const float w_hi = r.reflectance_wavelength[s];
    const float r_lo = r.reflectance[s - 1];
    const float r_hi = r.reflectance[s];
    const float slope = (r_hi - r_lo) / (w_hi - w_lo);
    const float rho_g = ((wl - w_lo) * slope) + r_lo;

    const float short_wave = (wl_d <= 0.45) ? single(std::pow(wl_d + 0.55, 1.8)) : 1.0f;

    const double ray18 = t_ray18;
    const float sky_gases = (t_mix18 * t_wv18) * t_abs18;
    const float rho_s = single((ray18 * (1.0 - static_cast<double>(c.forward_fraction_diffuse)) *
                                    (1.0 - static_cast<double>(t_sca18)) +
                                (1.0 - ray18) * 0.5) *
                               static_cast<double>(sky_gases));

    const double ray = t_ray;
    const float i_ray = single((1.0 - std::pow(ray, 0.95)) * x * 0.5);
    const float i_aer = single(std::pow(ray, 1.5) * x * (1.0 - static_cast<double>(t_sca)) *
                               static_cast<double>(c.forward_fraction_sun));
    const float reflected = ((((i_dir * cz) + i_ray) + i_aer) * rho_g) * rho_s;
    const float i_gnd = single(static_cast<double>(reflected) / (1.0 - static_cast<double>(rho_g * rho_s)));

    float i_dif = ((i_aer + i_ray) + i_gnd) * short_wave;
    float i_glo = (i_dir * cz) + i_dif;

    if (static_cast<double>(r.tilt) > 0.0001) {
        // A plane facing away from the sun receives no beam from behind.
        const float ci = (c.cos_incidence_used < 0.0f) ? 0.0f : c.cos_incidence_used;
        const double ct = c.cos_tilt;
        const float k = i_dir / h;
        const float i_cs = ((i_dif * k) * ci) / cz;
        const float i_gr = single(static_cast<double>(i_glo * rho_g) * (1.0 - ct) * 0.5);
        const float i_iso = single((1.0 - static_cast<double>(k)) * i_dif * (ct + 1.0) * 0.5);
        i_dif = (i_cs + i_gr) + i_iso;
        i_glo = (i_dir * ci) + i_dif;
    }

    write_band(r, i, axis, i_dir * flux, i_dif * flux, i_glo * flux);
}
