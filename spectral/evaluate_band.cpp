// evaluate_band: the clear-sky spectrum of one band, and evaluate_bands: the
// same for a run of bands, which the model's band loop uses.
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
//
// A run of bands is evaluated in three passes, each over all its bands: the
// library calls that need nothing but the call's inputs, then those that need
// the aerosol depth and the Rayleigh transmittance, then, band after band, the
// arithmetic that combines them. Every value is formed by the same operations
// as in a pass over one band at a time; the bands are only interleaved, so
// that the processor can overlap the calls of neighbouring bands.
#include <cmath>

#include "band_constants.h"
#include "elementary_functions.h"
#include "precision.h"
#include "spectral.h"

namespace {

// The transmittance exp(-x), rounded.
float transmittance(double optical_depth) { return single(elementary::exp(-optical_depth)); }

void write_band(spectral_record& r, int i, float axis, float direct, float diffuse, float global) {
    r.spectral_axis[i] = axis;
    r.direct[i] = direct;
    r.diffuse[i] = diffuse;
    r.global[i] = global;
}

// The values of the library calls of one band.
struct call_terms {
    float tau;      // aerosol optical depth
    float t_ray;    // transmittances along the sun's path
    float t_oz;
    float t_wv;
    float t_mix;
    float t_sca;
    float t_abs;
    float t_ext;
    float t_wv18;   // and at air mass 1.8
    float t_sca18;
    float t_abs18;
    double ray_095;  // T_ray^0.95 and T_ray^1.5, of the Rayleigh and aerosol diffuse
    double ray_15;
};

// The calls that need only the call's inputs and the band's row.
void first_calls(int i, const band_context& c, const spectral_record& r, const band_constants& k,
                 call_terms* t) {
    const float kw = band_table.water_coefficient[i];
    const float ko = band_table.ozone_coefficient[i];
    const float km = band_table.mixed_gas_coefficient[i];
    const double kw_d = widen(kw);
    const double km_d = widen(km);
    const double m = widen(c.air_mass);
    const double mp = widen(c.air_mass_pressure);
    const double water = widen(r.water_vapour);

    // Aerosol optical depth; (2 wl)^-alpha is pow(1, -alpha) at 0.5 um, which
    // is 1 for every alpha.
    const double two_wl = 2.0 * widen(band_table.wavelength[i]);
    const double depth_factor = (two_wl == 1.0) ? 1.0 : elementary::pow(two_wl, -widen(r.angstrom_exponent));
    t->tau = single(depth_factor * widen(r.aerosol_depth));

    // Along the sun's path.
    t->t_ray = transmittance(mp / k.rayleigh_divisor[i]);
    t->t_oz = (ko == 0.0f && std::isfinite(c.ozone_used) && std::isfinite(c.ozone_air_mass))
                  ? 1.0f
                  : transmittance(widen(ko * c.ozone_used * c.ozone_air_mass));
    t->t_wv = (kw == 0.0f && std::isfinite(water) && std::isfinite(m))
                  ? 1.0f
                  : single(elementary::exp(-0.2385 * kw_d * water * m / elementary::pow(1.0 + 20.07 * kw_d * water * m, 0.45)));
    t->t_mix = (km == 0.0f && std::isfinite(mp))
                   ? 1.0f
                   : single(elementary::exp(-1.41 * km_d * mp / elementary::pow(1.0 + 118.3 * km_d * mp, 0.45)));

    // At the fixed air mass 1.8 of the sky reflectance.
    t->t_wv18 = (kw == 0.0f && std::isfinite(water))
                    ? 1.0f
                    : single(elementary::exp(-0.4293 * kw_d * water / elementary::pow(1.0 + 36.126 * kw_d * water, 0.45)));
}

// The calls that need the band's aerosol depth or Rayleigh transmittance.
void second_calls(int i, const band_context& c, const band_constants& k, call_terms* t) {
    const double m = widen(c.air_mass);
    const float omega = k.scattering_albedo[i];
    const float tau = t->tau;

    // Along the sun's path.
    const float omega_tau = omega * tau;
    t->t_sca = transmittance(widen(omega_tau * c.air_mass));
    t->t_abs = single(elementary::exp((widen(omega) - 1.0) * widen(tau) * m));
    t->t_ext = transmittance(widen(c.air_mass * tau));

    // At the fixed air mass 1.8.
    t->t_sca18 = single(elementary::exp(-widen(omega_tau) * 1.8));
    t->t_abs18 = single(elementary::exp((widen(omega) - 1.0) * widen(tau) * 1.8));

    // Of the Rayleigh and aerosol diffuse.
    const double ray = widen(t->t_ray);
    t->ray_095 = elementary::pow(ray, 0.95);
    t->ray_15 = elementary::pow(ray, 1.5);
}

// The rest of the band, from the call values, in the order of its steps.
void combine(int i, const band_context& c, spectral_record& r, const band_constants& k, int s, float h,
             const call_terms& t) {
    const float wl = band_table.wavelength[i];
    const float cz = c.cos_sun;

    // Gases, direct normal irradiance and the source of the sky diffuse (single).
    const float g = ((t.t_oz * h) * t.t_wv) * t.t_mix;
    const float i_dir = (t.t_ray * g) * t.t_ext;
    const float x = g * (t.t_abs * cz);

    // Ground reflectance on the current segment's straight line (single).
    const float w_lo = r.reflectance_wavelength[s - 1];
    const float w_hi = r.reflectance_wavelength[s];
    const float r_lo = r.reflectance[s - 1];
    const float r_hi = r.reflectance[s];
    const float slope = (r_hi - r_lo) / (w_hi - w_lo);
    const float rho_g = ((wl - w_lo) * slope) + r_lo;

    const float short_wave = k.short_wave_factor[i];

    // Sky reflectance.
    const double ray18 = widen(k.rayleigh_transmittance_18[i]);
    const float sky_gases = (k.mixed_gas_transmittance_18[i] * t.t_wv18) * t.t_abs18;
    const float rho_s = single((ray18 * (1.0 - widen(c.forward_fraction_diffuse)) * (1.0 - widen(t.t_sca18)) +
                                (1.0 - ray18) * 0.5) *
                               widen(sky_gases));

    // Rayleigh, aerosol and multiply reflected diffuse light.
    const float i_ray = single((1.0 - t.ray_095) * widen(x) * 0.5);
    const float i_aer = single(t.ray_15 * widen(x) * (1.0 - widen(t.t_sca)) * widen(c.forward_fraction_sun));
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
    const float axis = (r.units == UNITS_PHOTON_ENERGY) ? k.photon_energy[i] : wl;
    const float flux = (r.units == UNITS_PHOTONS)         ? k.photon_flux_factor[i]
                       : (r.units == UNITS_PHOTON_ENERGY) ? k.photon_energy_flux_factor[i]
                                                          : 1.0f;
    write_band(r, i, axis, i_dir * flux, i_dif * flux, i_glo * flux);
}

}  // namespace

void evaluate_bands(int first, int last, band_context* context, spectral_record* record) {
    const band_context& c = *context;
    spectral_record& r = *record;
    const band_constants& k = band_constants_table();
    const bool sun_up = c.cos_sun > 0.0f;

    call_terms terms[BAND_COUNT];
    if (sun_up) {
        for (int i = first - 1; i < last; ++i) first_calls(i, c, r, k, &terms[i]);
        for (int i = first - 1; i < last; ++i) second_calls(i, c, k, &terms[i]);
    }

    for (int i = first - 1; i < last; ++i) {
        // Extraterrestrial irradiance at the day's distance (single).
        const float h = c.distance_factor * band_table.extraterrestrial_irradiance[i];
        r.extraterrestrial_spectrum[i] = h;

        // Reflectance segment, before the band's reflectance is formed; it
        // walks at night too, though nothing then reads it.
        int& s = context->reflectance_segment;
        if (s < REFLECTANCE_POINTS - 1 && band_table.wavelength[i] > r.reflectance_wavelength[s]) ++s;

        if (sun_up) {
            combine(i, c, r, k, s, h, terms[i]);
        } else {
            const float axis = (r.units == UNITS_PHOTON_ENERGY) ? k.photon_energy[i] : band_table.wavelength[i];
            write_band(r, i, axis, 0.0f, 0.0f, 0.0f);
        }
    }
}

void evaluate_band(int band, band_context* context, spectral_record* record) {
    evaluate_bands(band, band, context, record);
}
