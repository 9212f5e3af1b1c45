// The spectrum on a plane in its parts: the model's tilted-plane step taken
// apart, with the model's geometry (one run of the position engine, as the
// model runs it), its ground reflectance per band, its roundings and its
// order of sums.
#include "products/plane_parts.h"

#include <cstring>

#include "band_constants.h"
#include "canonical_nan.h"
#include "elementary_functions.h"
#include "engine_record.h"
#include "position.h"
#include "precision.h"
#include "spectral.h"

namespace products {

static_assert(MARLUX_BANDS == BAND_COUNT, "the export's band count");
static_assert(MARLUX_UNITS_ENERGY == UNITS_ENERGY && MARLUX_UNITS_PHOTONS == UNITS_PHOTONS &&
                  MARLUX_UNITS_PHOTON_ENERGY == UNITS_PHOTON_ENERGY,
              "the export's unit systems");

namespace {

bool known_units(int32_t units) { return units >= UNITS_ENERGY && units <= UNITS_PHOTON_ENERGY; }

// The factor that turns W/m2/um into the unit system's spectrum.
float unit_factor(int32_t units, int band) {
    const band_constants& k = band_constants_table();
    return (units == UNITS_PHOTONS)         ? k.photon_flux_factor[band]
           : (units == UNITS_PHOTON_ENERGY) ? k.photon_energy_flux_factor[band]
                                            : 1.0f;
}

// The export keeps its built-in reflectance when the first wavelength
// truncates to -1, and the model uses it when the first value is negative.
bool built_in_reflectance(const float ground_reflectance[12]) {
    const float first_wavelength = ground_reflectance[0];
    return (first_wavelength > -2.0f && first_wavelength <= -1.0f) || ground_reflectance[REFLECTANCE_POINTS] < 0.0f;
}

}  // namespace

plane_geometry plane_geometry_of(const position_inputs& inputs, const float surface[2]) {
    plane_geometry g;
    position_record position = engine_record(inputs, model_step_mask);
    position.tilt = surface[0];
    position.aspect = surface[1];
    g.status = S_compute(&position);
    if (g.status != 0) return g;

    // As the model forms them: a sun-following plane tilts by the zenith
    // angle and faces the sun; a plane facing away receives no beam.
    const bool tracking = surface[0] < 0.0f;
    g.zenith = position.zenith_refracted;
    g.azimuth = position.azimuth;
    g.tilt = tracking ? position.zenith_refracted : surface[0];
    g.aspect = tracking ? position.azimuth : surface[1];
    g.cos_sun = single(elementary::cos(widen(radians_by_single_division(position.zenith_refracted))));
    g.cos_tilt = single(elementary::cos(widen(radians_by_single_division(g.tilt))));
    g.sun_up = g.cos_sun > 0.0f;
    g.tilted = widen(g.tilt) > 0.0001;
    const float ci = tracking ? 1.0f : position.cos_incidence;
    g.cos_incidence = g.tilted ? ((ci < 0.0f) ? 0.0f : ci) : g.cos_sun;
    if (!g.tilted) g.cos_tilt = 1.0f;
    return g;
}

void band_reflectance(const float ground_reflectance[12], float reflectance[MARLUX_BANDS]) {
    const bool built_in = built_in_reflectance(ground_reflectance);
    const float* wavelengths = built_in ? default_reflectance_wavelength : ground_reflectance;
    const float* values = built_in ? default_reflectance : ground_reflectance + REFLECTANCE_POINTS;

    // The segment walks by at most one point per band, before the band's
    // value is formed, and never past the fifth.
    int s = 1;
    for (int i = 0; i < BAND_COUNT; ++i) {
        const float wl = band_table.wavelength[i];
        if (s < REFLECTANCE_POINTS - 1 && wl > wavelengths[s]) ++s;
        const float w_lo = wavelengths[s - 1];
        const float w_hi = wavelengths[s];
        const float r_lo = values[s - 1];
        const float r_hi = values[s];
        const float slope = (r_hi - r_lo) / (w_hi - w_lo);
        reflectance[i] = ((wl - w_lo) * slope) + r_lo;
    }
}

void split_on_plane(const plane_geometry& geometry, const horizontal_spectra& spectra,
                    const float reflectance[MARLUX_BANDS], const part_changes& changes, plane_parts& parts) {
    parts = plane_parts{};
    if (geometry.status != 0 || !geometry.sun_up) return;

    const bool changed = changes.beam_blocked || changes.isotropic_factor != 1.0 || changes.ground != nullptr;
    const bool sky_replaced = changes.direct != nullptr || changes.diffuse != nullptr;
    const float* direct = changes.direct != nullptr ? changes.direct : spectra.direct;
    const float* diffuse = changes.diffuse != nullptr ? changes.diffuse : spectra.diffuse;
    const float cz = geometry.cos_sun;
    const float ci = geometry.cos_incidence;
    const double ct = widen(geometry.cos_tilt);
    parts.horizontal = !geometry.tilted && !changed;

    for (int i = 0; i < BAND_COUNT; ++i) {
        const float i_dir = direct[i];
        const float i_dif = diffuse[i];
        const float i_glo = sky_replaced ? (i_dir * cz) + i_dif : spectra.global[i];
        parts.horizontal_diffuse[i] = i_dif;
        parts.horizontal_global[i] = i_glo;

        const float beam_fraction = i_dir / spectra.extraterrestrial[i];
        parts.beam[i] = i_dir * ci;
        parts.circumsolar[i] = ((i_dif * beam_fraction) * ci) / cz;
        parts.ground[i] = single(widen(i_glo * reflectance[i]) * (1.0 - ct) * 0.5);
        parts.isotropic[i] = single((1.0 - widen(beam_fraction)) * widen(i_dif) * (ct + 1.0) * 0.5);

        if (changes.beam_blocked) {
            parts.beam[i] = 0.0f;
            parts.circumsolar[i] = 0.0f;
        }
        if (changes.isotropic_factor != 1.0) {
            parts.isotropic[i] = single(widen(parts.isotropic[i]) * changes.isotropic_factor);
        }
        if (changes.ground != nullptr) parts.ground[i] = changes.ground[i];
    }
}

bool energy_to_units(int32_t units, float values[MARLUX_BANDS]) {
    if (!known_units(units)) return false;
    for (int i = 0; i < BAND_COUNT; ++i) values[i] = canonical_nan(values[i] * unit_factor(units, i));
    return true;
}

bool sum_on_plane(const plane_parts& parts, int32_t units, float diffuse[MARLUX_BANDS], float global[MARLUX_BANDS]) {
    if (!known_units(units)) return false;
    for (int i = 0; i < BAND_COUNT; ++i) {
        if (parts.horizontal) {
            diffuse[i] = parts.horizontal_diffuse[i];
            global[i] = parts.horizontal_global[i];
        } else {
            diffuse[i] = (parts.circumsolar[i] + parts.ground[i]) + parts.isotropic[i];
            global[i] = parts.beam[i] + diffuse[i];
        }
    }
    energy_to_units(units, diffuse);
    energy_to_units(units, global);
    return true;
}

void spectra_in_parts(const spectral_inputs& inputs, const float ground_reflectance[12], const part_changes& changes,
                      plane_spectra& result) {
    result = plane_spectra{};
    float surface[2] = {0.0f, 180.0f};
    float axis[MARLUX_BANDS];
    float shadowband[3];
    const int32_t horizontal_status =
        marlux(MARLUX_UNITS_ENERGY, inputs.position.location, inputs.position.date_time, inputs.position.weather,
               surface, inputs.atmosphere, ground_reflectance, result.diffuse_horizontal, result.direct,
               result.extraterrestrial, result.global_horizontal, axis, result.sun_angles, result.air_masses,
               result.day_numbers, shadowband);

    // The export's checks in its order: the unit system, which the call in
    // energy units does not see, then the atmosphere, then the engine's mask
    // for the inputs with their own surface.
    result.geometry = plane_geometry_of(inputs.position, inputs.surface);
    if (!known_units(inputs.units)) {
        result.status = STATUS_BAD_UNITS;
    } else if (horizontal_status < 0) {
        result.status = horizontal_status;
    } else {
        result.status = result.geometry.status;
    }
    if (result.status != 0) {
        std::memset(result.direct, 0, sizeof result.direct);
        std::memset(result.diffuse_horizontal, 0, sizeof result.diffuse_horizontal);
        std::memset(result.global_horizontal, 0, sizeof result.global_horizontal);
        std::memset(result.extraterrestrial, 0, sizeof result.extraterrestrial);
        if (result.geometry.status == 0) result.geometry = plane_geometry{.status = result.status};
        return;
    }

    band_reflectance(ground_reflectance, result.reflectance);
    const horizontal_spectra spectra{result.direct, result.diffuse_horizontal, result.global_horizontal,
                                     result.extraterrestrial};
    split_on_plane(result.geometry, spectra, result.reflectance, changes, result.parts);
}

}  // namespace products
