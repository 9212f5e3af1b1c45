// The sky a weather file measured, hour by hour: its global, direct and
// diffuse irradiance completed from any two of them (or decomposed from the
// global alone), checked against the sun's position, and the clear-sky
// spectra of the hour reshaped to carry them.
//
// The rule, for an hour whose clear sky has the broadband direct normal B,
// diffuse D and global G (W/m2, 0.3 to 4.0 um) and whose file gives the
// direct normal dni and the diffuse dhi:
// - direct spectrum = clear direct spectrum x dni / B;
// - the clear beam's lost share c = 1 - dni / B (0..1) stands for the part
//   of the sky the clouds cover; that part's clear diffuse (c D) is gone and
//   the clouds scatter the rest of the measured diffuse, so the diffuse is
//   made of (1 - c) D of the clear-sky diffuse shape and dhi - (1 - c) D of
//   the overcast shape. Clouds extinguish nearly alike across 0.3-4.0 um, so
//   the light they scatter down has about the shape of the clear global
//   spectrum: the overcast shape is the clear global spectrum. Its weight
//   w = (dhi - (1 - c) D) / dhi, held to 0..1, is 0 under the clear sky
//   (dni = B, dhi = D) and 1 under an overcast one (dni = 0);
// - diffuse spectrum = ((1 - w) clear diffuse / D + w clear global / G) x dhi,
//   whose broadband integral is dhi.
// Each factor is a ratio of broadband totals, the same in every band, so
// the rule applies as it is to spectra in any unit system.
#pragma once

#include <limits>
#include <string>

namespace products {

// What a file measured for one hour, W/m2 (NaN where missing), and how
// finely each value is written: half a unit of its last digit.
struct measured_irradiance {
    double global = std::numeric_limits<double>::quiet_NaN();
    double direct_normal = std::numeric_limits<double>::quiet_NaN();
    double diffuse = std::numeric_limits<double>::quiet_NaN();
    double global_resolution = 0.0;
    double direct_resolution = 0.0;
    double diffuse_resolution = 0.0;
};

// What a row says about its measured sky. The first three are faults of the
// file (each counted on standard error); the others say how the components
// were completed.
enum sky_flag : unsigned {
    sky_missing = 1u,         // fewer than two components (and no global): the clear sky stands
    sky_light_sun_down = 2u,  // light measured with the sun below the horizon at the hour's middle
    sky_disagree = 4u,        // the global and dni cos(z) + dhi differ beyond the values' precision
    sky_derived = 8u,         // one of the three from the other two
    sky_decomposed = 16u,     // the global alone, split by the diffuse-fraction correlation
};
constexpr unsigned sky_faults = sky_missing | sky_light_sun_down | sky_disagree;

// The flags as text, joined by '+': "missing", "light_sun_down",
// "components_disagree", "derived", "decomposed"; "none" for no flag.
std::string sky_flag_text(unsigned flags);

// The components an hour's spectra are shaped to.
struct sky_components {
    bool measured = false;  // false: the clear sky stands (missing, or light with the sun down)
    double global = 0.0;    // W/m2, horizontal
    double direct_normal = 0.0;
    double diffuse = 0.0;   // horizontal
    // The clearness index, global / extraterrestrial on the horizontal; NaN
    // with the sun down or no global.
    double clearness = std::numeric_limits<double>::quiet_NaN();
    unsigned flags = 0;
};

// The diffuse fraction of the global irradiance of an hour of clearness
// index `kt` (Erbs, Klein and Duffie, Solar Energy 28 (1982) 293-302).
double diffuse_fraction(double kt);

// Completes the measured components: the third of two from
// global = direct_normal cz + diffuse, with `cos_zenith` the cosine of the
// refracted zenith at the hour's middle; the global alone split by
// diffuse_fraction. `extraterrestrial_horizontal` (W/m2) gives the
// clearness. A derived component that would be negative is 0, flagged as a
// disagreement.
sky_components complete_sky(const measured_irradiance& file, double cos_zenith, double extraterrestrial_horizontal);

// The clear sky's broadband totals of the hour, W/m2 (energy units).
struct clear_broadband {
    double direct_normal = 0.0;
    double diffuse = 0.0;
    double global = 0.0;
};

// The factors of the rule above: measured direct = clear direct x `direct`;
// measured diffuse = clear diffuse x `from_diffuse` + clear global x
// `from_global`. Under the clear sky (measured = clear) they are exactly 1, 1
// and 0, and `overcast` (w) exactly 0.
struct sky_scaling {
    double direct = 1.0;
    double from_diffuse = 1.0;
    double from_global = 0.0;
    double overcast = 0.0;
    bool shaped = true;  // false: the clear sky has no light to shape the measured one
};
sky_scaling scale_sky(const clear_broadband& clear, const sky_components& measured);

// The measured spectra from the clear ones, band by band, each value rounded
// once to single precision.
void scale_direct(const sky_scaling& scaling, const float* clear_direct, int count, float* out);
void scale_diffuse(const sky_scaling& scaling, const float* clear_diffuse, const float* clear_global, int count,
                   float* out);

}  // namespace products

#include "marlux.h"
#include "products/horizon_profile.h"
#include "products/library_inputs.h"

namespace products {

// One hour's spectra under the measured sky, in energy units (W/m2/um).
struct measured_hour {
    sky_components sky;
    sky_scaling scaling;
    // Under a horizon profile, what its skyline did on the surface's plane
    // (blocked is also what it did on the horizontal).
    horizon_outcome horizon;
    // The sky the spectra below carry: false when the clear sky stands
    // (sky.measured false, or measured light the clear sky has no spectrum
    // for, then flagged light_sun_down), and the arrays are unset.
    bool used = false;
    float direct[MARLUX_BANDS] = {};               // direct normal (0 behind a skyline)
    float diffuse_horizontal[MARLUX_BANDS] = {};
    float global_horizontal[MARLUX_BANDS] = {};    // (direct x cz) + diffuse, as the model forms it, or under
                                                   // a skyline the level plane's parts summed
    float diffuse_surface[MARLUX_BANDS] = {};      // on the plane of the inputs' surface
    float global_surface[MARLUX_BANDS] = {};
    // The measured direct normal and horizontal diffuse of the open site,
    // before any skyline: what a caller that applies the skyline itself
    // (bifacial rows) starts from.
    float direct_open[MARLUX_BANDS] = {};
    float diffuse_open[MARLUX_BANDS] = {};
};

// The hour's clear-sky spectra, as the marlux export gives them for a
// horizontal surface in energy units.
struct clear_hour {
    const float* axis = nullptr;  // wavelengths, um
    const float* direct = nullptr;
    const float* diffuse = nullptr;
    const float* global = nullptr;
    const float* extraterrestrial = nullptr;
    const float* sun_angles = nullptr;  // [2] the refracted zenith and the azimuth, degrees, as the export returns
                                        // them (needed under a horizon profile)
};

// The measured sky of one hour: the components completed (complete_sky)
// with the model's cosine of the sun's zenith, the clear spectra reshaped
// (scale_sky), and the global recomposed from the horizontal direct and
// diffuse by the model's own surface rule on the plane of `inputs.surface`
// (plane_parts.h). `ground_reflectance` as the export takes it;
// `extraterrestrial_horizontal` (W/m2) gives the clearness.
//
// Under `horizon` the file's sky is taken as measured in the open (a
// station's instruments see the whole sky) and the skyline is the
// surface's: the measured spectra are split into their parts on the plane
// once, and the skyline changes those parts there (horizon_profile.h): with
// the sun's centre behind it the beam and the circumsolar part are blocked
// and the direct normal spectrum is 0; the isotropic part is multiplied
// by the plane's sky view ratio; the ground part, reflecting the open site's
// measured global, is unchanged. The horizontal spectra are those of a level
// plane under the same skyline. `clear` is the clear sky of the open site
// (without the skyline), and its `sun_angles` tell where the sun is. A
// skyline that changes nothing leaves every value as without it.
void measure_hour(const spectral_inputs& inputs, const float ground_reflectance[12], const clear_hour& clear,
                  double extraterrestrial_horizontal, const measured_irradiance& file, measured_hour& out,
                  const horizon_profile* horizon = nullptr);

}  // namespace products
