/*
 * Fits a computed clear-sky spectrum to measured broadband irradiance. The measured values are
 * first completed to global, direct normal and diffuse, then compared with the clear sky's totals
 * to get scaling factors, which are applied band by band. measure_hour runs these steps in order
 * and then carries the scaled spectra onto the surface's plane, with a skyline if one is given.
 * Sky flags record what was missing, derived or contradictory along the way.
 */
#include "products/measured_sky.h"

#include <algorithm>
#include <cmath>

namespace products {

// Joins the names of the set flags with '+' in the order listed, such as
// "components_disagree+derived". No known flag gives "none".
std::string sky_flag_text(unsigned flags) {
    static const struct {
        unsigned flag;
        const char* name;
    } names[] = {{sky_missing, "missing"},
                 {sky_light_sun_down, "light_sun_down"},
                 {sky_disagree, "components_disagree"},
                 {sky_derived, "derived"},
                 {sky_decomposed, "decomposed"}};
    std::string text;
    for (const auto& n : names) {
        if ((flags & n.flag) == 0) continue;
        if (!text.empty()) text += '+';
        text += n.name;
    }
    return text.empty() ? "none" : text;
}

// The diffuse share of global light from the clearness index kt, in the three pieces of the Erbs
// correlation. At kt 0.5 the middle piece gives about 0.659. A NaN fails both comparisons and
// would get 0.165, the clearest sky's share, so callers must replace it first.
double diffuse_fraction(double kt) {
    if (kt <= 0.22) return 1.0 - 0.09 * kt;
    if (kt <= 0.80) return 0.9511 - 0.1604 * kt + 4.388 * kt * kt - 16.638 * kt * kt * kt + 12.336 * kt * kt * kt * kt;
    return 0.165;
}

sky_components complete_sky(const measured_irradiance& file, double cos_zenith, double extraterrestrial_horizontal) {
    sky_components sky;
    const bool has_global = !std::isnan(file.global);
    const bool has_direct = !std::isnan(file.direct_normal);
    const bool has_diffuse = !std::isnan(file.diffuse);
    // The ratio is formed only over a positive denominator, so night hours do not divide by zero.
    if (has_global && extraterrestrial_horizontal > 0.0) sky.clearness = file.global / extraterrestrial_horizontal;
    const int given = int{has_global} + int{has_direct} + int{has_diffuse};
    // A global value alone can still be split by the correlation; a direct or diffuse value alone
    // says nothing about the other two.
    if (given == 0 || (given == 1 && !has_global)) {
        sky.flags = sky_missing;
        return sky;
    }
    const bool light = (has_global && file.global > 0.0) || (has_direct && file.direct_normal > 0.0) ||
                       (has_diffuse && file.diffuse > 0.0);
    // Returning here for a sun at or below the horizon also ensures that the divisions by
    // cos_zenith further down have a positive divisor.
    if (cos_zenith <= 0.0) {
        // No sun to shape the light by: the clear sky (no light) stands,
        // flagged; a dark hour is the measured sky's as well as the clear one's.
        if (light) {
            sky.flags = sky_light_sun_down;
            return sky;
        }
        sky.measured = true;
        return sky;
    }
    sky.measured = true;
    if (given == 3) {
        sky.global = file.global;
        sky.direct_normal = file.direct_normal;
        sky.diffuse = file.diffuse;
        // Each value may lie up to half a unit of its last digit from what
        // it rounds: the three together differ by at most the sum, and a
        // millionth of the global more (the single-precision spectra of a
        // clear sky written with every digit differ by that).
        const double sum = file.direct_normal * cos_zenith + file.diffuse;
        // The direct resolution is projected like the direct value itself. With resolutions of 0.5
        // each and cos_zenith 0.5 the tolerance is 1.25: a global of 500 against a sum of 501
        // passes, against 502 it is flagged.
        const double tolerance = file.global_resolution + file.direct_resolution * cos_zenith + file.diffuse_resolution;
        if (std::fabs(file.global - sum) > tolerance * (1.0 + 1e-12) + 1e-6 * std::fabs(file.global)) {
            sky.flags |= sky_disagree;
        }
    } else if (given == 2) {
        sky.flags |= sky_derived;
        if (!has_global) {
            sky.direct_normal = file.direct_normal;
            sky.diffuse = file.diffuse;
            sky.global = file.direct_normal * cos_zenith + file.diffuse;
        } else if (!has_direct) {
            sky.global = file.global;
            sky.diffuse = file.diffuse;
            // This solves global = direct * cos_zenith + diffuse for the direct: 500 and 200 at
            // cos_zenith 0.5 give 600.
            sky.direct_normal = (file.global - file.diffuse) / cos_zenith;
        } else {
            sky.global = file.global;
            sky.direct_normal = file.direct_normal;
            sky.diffuse = file.global - file.direct_normal * cos_zenith;
        }
    } else {
        sky.flags |= sky_decomposed;
        sky.global = file.global;
        // Without a clearness index the light is taken as wholly diffuse, since kt 0 gives a
        // fraction of 1.
        const double kt = std::isnan(sky.clearness) ? 0.0 : sky.clearness;
        sky.diffuse = diffuse_fraction(kt) * file.global;
        // The direct takes what the diffuse leaves, so the three still add up. Global 400 at kt
        // 0.5 gives diffuse 263.7 and, at cos_zenith 0.5, direct 272.7.
        sky.direct_normal = (file.global - sky.diffuse) / cos_zenith;
    }
    // A derived direct or diffuse below 0: the two given disagree.
    if (sky.direct_normal < 0.0 || sky.diffuse < 0.0) {
        sky.flags |= sky_disagree;
        // The global stays as it was, so after this clamp the three components need not add up.
        sky.direct_normal = std::max(sky.direct_normal, 0.0);
        sky.diffuse = std::max(sky.diffuse, 0.0);
    }
    return sky;
}

// Treats the measured diffuse as a mix of clear-sky diffuse, in proportion to the direct that got
// through, and cloud light shaped like the clear global. Clear direct 800, diffuse 100 and global
// 500 against measured direct 400 and diffuse 200 give a clear share of 0.5, cloud light of 150
// and overcast 0.75. The factors are then 0.5 for the diffuse and 0.3 for the global, and 0.5 *
// 100 + 0.3 * 500 restores the 200.
sky_scaling scale_sky(const clear_broadband& clear, const sky_components& measured) {
    sky_scaling s;
    if (!measured.measured) return s;
    const double dni = measured.direct_normal;
    const double dhi = measured.diffuse;
    // Measured light that the clear sky has no spectrum for.
    if ((dni > 0.0 && !(clear.direct_normal > 0.0)) || (dhi > 0.0 && !(clear.diffuse > 0.0 && clear.global > 0.0))) {
        s.shaped = false;
        return s;
    }
    s.direct = dni > 0.0 ? dni / clear.direct_normal : 0.0;
    if (!(dhi > 0.0)) {
        s.from_diffuse = 0.0;
        s.from_global = 0.0;
        return s;
    }
    const double clear_share = clear.direct_normal > 0.0 ? std::clamp(dni / clear.direct_normal, 0.0, 1.0) : 0.0;
    const double cloud_light = dhi - clear_share * clear.diffuse;
    s.overcast = cloud_light > 0.0 ? std::min(cloud_light / dhi, 1.0) : 0.0;
    s.from_diffuse = s.overcast == 1.0 ? 0.0 : (1.0 - s.overcast) * (dhi / clear.diffuse);
    // An exact 0 here lets scale_diffuse leave the global spectrum out altogether.
    s.from_global = s.overcast == 0.0 ? 0.0 : s.overcast * (dhi / clear.global);
    return s;
}

void scale_direct(const sky_scaling& scaling, const float* clear_direct, int count, float* out) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<double>(clear_direct[i]) * scaling.direct);
}

void scale_diffuse(const sky_scaling& scaling, const float* clear_diffuse, const float* clear_global, int count,
                   float* out) {
    for (int i = 0; i < count; ++i) {
        double value = static_cast<double>(clear_diffuse[i]) * scaling.from_diffuse;
        if (scaling.from_global != 0.0) value += static_cast<double>(clear_global[i]) * scaling.from_global;
        out[i] = static_cast<float>(value);
    }
}

}  // namespace products

#include "products/broadband.h"
#include "products/plane_parts.h"

namespace products {

namespace {

// The level plane of the same instant, as plane_geometry_of makes it for a
// horizontal surface: the beam's incidence is the sun's own cosine, no tilt.
plane_geometry level_of(const plane_geometry& geometry) {
    plane_geometry level = geometry;
    level.tilt = 0.0f;
    level.aspect = 180.0f;
    level.cos_incidence = geometry.cos_sun;
    level.cos_tilt = 1.0f;
    level.tilted = false;
    return level;
}

}  // namespace

// The sky and scaling in out are filled on every path, the spectra only when out.used ends up
// true. A null horizon means no skyline.
void measure_hour(const spectral_inputs& inputs, const float ground_reflectance[12], const clear_hour& clear,
                  double extraterrestrial_horizontal, const measured_irradiance& file, measured_hour& out,
                  const horizon_profile* horizon) {
    const plane_geometry geometry = plane_geometry_of(inputs.position, inputs.surface);
    out.used = false;
    out.horizon = horizon_outcome{};
    out.sky = complete_sky(file, static_cast<double>(geometry.cos_sun), extraterrestrial_horizontal);
    const clear_broadband totals{broadband_total(clear.axis, clear.direct, MARLUX_BANDS),
                                 broadband_total(clear.axis, clear.diffuse, MARLUX_BANDS),
                                 broadband_total(clear.axis, clear.global, MARLUX_BANDS)};
    out.scaling = scale_sky(totals, out.sky);
    if (!out.sky.measured || geometry.status != 0) return;
    // Light was measured where the clear sky has none to scale, so the hour is withdrawn from the
    // measured ones and flagged.
    if (!out.scaling.shaped) {
        out.sky.measured = false;
        out.sky.flags |= sky_light_sun_down;
        return;
    }
    out.used = true;
    scale_direct(out.scaling, clear.direct, MARLUX_BANDS, out.direct);
    scale_diffuse(out.scaling, clear.diffuse, clear.global, MARLUX_BANDS, out.diffuse_horizontal);
    const float cz = geometry.cos_sun;
    // The global is rebuilt from its scaled parts, so it agrees with them in each band.
    for (int i = 0; i < MARLUX_BANDS; ++i) out.global_horizontal[i] = (out.direct[i] * cz) + out.diffuse_horizontal[i];
    // The open-site copies must be taken before the skyline alters the direct and the diffuse
    // below.
    std::copy(out.direct, out.direct + MARLUX_BANDS, out.direct_open);
    std::copy(out.diffuse_horizontal, out.diffuse_horizontal + MARLUX_BANDS, out.diffuse_open);

    // What a skyline does on the surface's plane and on the level one.
    const plane_geometry level = level_of(geometry);
    horizon_outcome on_level;
    if (horizon != nullptr) {
        // The clear hour's own sun angles take precedence over those of the plane geometry when it
        // supplies them.
        const float zenith = clear.sun_angles != nullptr ? clear.sun_angles[0] : geometry.zenith;
        const float azimuth = clear.sun_angles != nullptr ? clear.sun_angles[1] : geometry.azimuth;
        out.horizon = horizon_on_plane(*horizon, geometry, zenith, azimuth);
        on_level = horizon_on_plane(*horizon, level, zenith, azimuth);
    }
    const bool level_changed = horizon_changes_parts(on_level);
    // On a level surface that the skyline leaves unchanged, the surface spectra are simply the
    // horizontal ones.
    if (!geometry.tilted && !level_changed) {
        std::copy(out.diffuse_horizontal, out.diffuse_horizontal + MARLUX_BANDS, out.diffuse_surface);
        std::copy(out.global_horizontal, out.global_horizontal + MARLUX_BANDS, out.global_surface);
        return;
    }

    // The measured horizontal direct and diffuse split on a plane once, with
    // the skyline's changes; the ground part reflects the measured global of
    // the open site. A horizontal surface is the level plane.
    float reflectance[MARLUX_BANDS];
    band_reflectance(ground_reflectance, reflectance);
    const horizontal_spectra horizontal{clear.direct, clear.diffuse, clear.global, clear.extraterrestrial};
    const auto sum_parts = [&](const plane_geometry& plane, const horizon_outcome& outcome, float* diffuse,
                               float* global) {
        part_changes changes = horizon_changes(outcome);
        changes.direct = out.direct;
        changes.diffuse = out.diffuse_horizontal;
        plane_parts parts;
        split_on_plane(plane, horizontal, reflectance, changes, parts);
        sum_on_plane(parts, MARLUX_UNITS_ENERGY, diffuse, global);
    };
    // sum_parts reads out.direct and out.diffuse_horizontal, so the tilted plane must be done
    // before the level result overwrites the diffuse.
    if (geometry.tilted) sum_parts(geometry, out.horizon, out.diffuse_surface, out.global_surface);
    out.horizon.recomposed = horizon_changes_parts(out.horizon);
    if (level_changed) {
        // Local buffers are needed because out.diffuse_horizontal is still the input while the
        // sums are written.
        float diffuse[MARLUX_BANDS], global[MARLUX_BANDS];
        sum_parts(level, on_level, diffuse, global);
        std::copy(diffuse, diffuse + MARLUX_BANDS, out.diffuse_horizontal);
        std::copy(global, global + MARLUX_BANDS, out.global_horizontal);
    }
    if (!geometry.tilted) {
        std::copy(out.diffuse_horizontal, out.diffuse_horizontal + MARLUX_BANDS, out.diffuse_surface);
        std::copy(out.global_horizontal, out.global_horizontal + MARLUX_BANDS, out.global_surface);
    }
    // The direct is cleared last, since the plane sums above start from the unblocked beam and
    // take the skyline's effect through their part changes.
    if (out.horizon.blocked) std::fill(out.direct, out.direct + MARLUX_BANDS, 0.0f);
}

}  // namespace products
