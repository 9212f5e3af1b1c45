// The spectrum on a plane in its parts. The marlux export gives the direct
// normal, diffuse and global spectra of a horizontal plane and turns them,
// band by band in single precision, into the diffuse and global spectra of a
// tilted or sun-following plane: the beam on the plane, a circumsolar share
// of the sky's light, an isotropic share and the light reflected by the
// ground. This header gives those parts apart, with the export's own
// geometry, reflectance and roundings, so that a caller can change one part
// (a hidden sun, a smaller sky, another ground) and sum them again in the
// export's order. Unchanged parts sum to the export's tilted diffuse and
// global spectra bit for bit, in each unit system.
//
// Per band, in energy units, with k = direct / extraterrestrial:
//   beam         = direct * ci
//   circumsolar  = ((diffuse * k) * ci) / cz
//   ground       = single(single(global * rho) * (1 - ct) * 0.5)
//   isotropic    = single((1 - k) * diffuse * (ct + 1) * 0.5)
//   diffuse on the plane = (circumsolar + ground) + isotropic
//   global on the plane  = beam + diffuse on the plane
// where cz is the cosine of the sun's refracted zenith angle, ci the cosine
// of the beam's incidence on the plane (0 when the plane faces away, 1 when it
// follows the sun) and ct the cosine of the tilt; the terms marked single are
// formed in double precision and rounded once, the rest is single precision.
// Other unit systems multiply the energy values by a single-precision factor
// per band, as the export does.
#pragma once

#include <cstdint>

#include "marlux.h"
#include "products/library_inputs.h"

namespace products {

// The sun and the plane as the model sees them for one instant and site.
struct plane_geometry {
    int32_t status = 0;         // the position engine's mask of rejected inputs; 0: the rest holds
    float zenith = 0.0f;        // the sun's refracted zenith angle, degrees
    float azimuth = 0.0f;       // the sun's azimuth, degrees clockwise from north
    float tilt = 0.0f;          // the plane's tilt, degrees: the zenith angle for a sun-following plane
    float aspect = 180.0f;      // the plane's aspect, degrees: the sun's azimuth for a sun-following plane
    float cos_sun = 0.0f;       // cz
    float cos_incidence = 0.0f; // ci as the model uses it: 0 for a plane facing away, 1 for a sun-following
                                // plane; on a horizontal plane cz
    float cos_tilt = 1.0f;      // ct
    bool sun_up = false;        // cz > 0: there is light at all
    bool tilted = false;        // the model treats the plane as tilted (its tilt above 0.0001 degrees);
                                // otherwise it gives the horizontal spectra as they are
};

// The geometry for `inputs` and `surface` (tilt, aspect in degrees, as the
// marlux export takes them: a negative tilt follows the sun). The engine runs
// once, as the model runs it; `status` is its mask when it rejects the inputs
// (the tilt and aspect included), and the rest is then left at its defaults.
plane_geometry plane_geometry_of(const position_inputs& inputs, const float surface[2]);

// The ground reflectance of each band exactly as the model forms it from the
// export's `ground_reflectance` argument (six wavelengths, then six values; the
// built-in table when the first wavelength lies in (-2, -1] or the first value
// is negative): a straight line through the current segment, extended beyond
// the table's ends.
void band_reflectance(const float ground_reflectance[12], float reflectance[MARLUX_BANDS]);

// A horizontal plane's spectra in energy units (W/m2/um), as a marlux call
// with a horizontal surface and MARLUX_UNITS_ENERGY writes them.
struct horizontal_spectra {
    const float* direct = nullptr;            // [122] direct normal
    const float* diffuse = nullptr;           // [122] diffuse on the horizontal plane
    const float* global = nullptr;            // [122] global on the horizontal plane
    const float* extraterrestrial = nullptr;  // [122] at the day's distance
};

// What a caller changes before the parts are summed. The defaults change
// nothing.
struct part_changes {
    bool beam_blocked = false;        // the sun hidden from the plane: no beam and no circumsolar part
    double isotropic_factor = 1.0;    // the isotropic part times this (a sky view ratio), rounded once
    const float* ground = nullptr;    // [122] replaces the ground part (energy units)
    // [122] replace the horizontal direct normal and diffuse spectra (energy
    // units); the horizontal global is then (direct * cz) + diffuse, as the
    // model forms it. Either may be given alone.
    const float* direct = nullptr;
    const float* diffuse = nullptr;
};

// The four parts of each band on the plane, in energy units, and what their
// sum needs. With the sun down, or after a rejected call, everything is 0.
struct plane_parts {
    float beam[MARLUX_BANDS] = {};
    float circumsolar[MARLUX_BANDS] = {};
    float isotropic[MARLUX_BANDS] = {};
    float ground[MARLUX_BANDS] = {};
    // A horizontal plane whose parts nothing changed sums to the horizontal
    // spectra themselves, as the model gives them, not to the sum of its
    // parts (which may differ from them in the last bit).
    bool horizontal = false;
    float horizontal_diffuse[MARLUX_BANDS] = {};
    float horizontal_global[MARLUX_BANDS] = {};
};

// The parts on the plane of `geometry` from the horizontal spectra, with the
// ground reflectance of each band (band_reflectance) and the caller's
// changes. A horizontal plane is split with ci = cz and ct = 1: no ground
// part, and a circumsolar share like a tilted plane's.
void split_on_plane(const plane_geometry& geometry, const horizontal_spectra& spectra,
                    const float reflectance[MARLUX_BANDS], const part_changes& changes, plane_parts& parts);

// The diffuse and global spectra on the plane in `units` (MARLUX_UNITS_*):
// the parts summed in the model's order, then converted. A NaN is written as
// the exports write one (0x7fc00000). False, writing nothing, for another
// unit system.
bool sum_on_plane(const plane_parts& parts, int32_t units, float diffuse[MARLUX_BANDS],
                  float global[MARLUX_BANDS]);

// A spectrum in energy units converted to `units`, in place, with the
// export's factor per band (1 in energy units, which leaves every value as
// it is); NaNs written as the exports write them. False, leaving the values
// alone, for another unit system.
bool energy_to_units(int32_t units, float values[MARLUX_BANDS]);

// One instant on a plane, in parts: the marlux export called with a
// horizontal surface in energy units, then the geometry for `inputs.surface`,
// the reflectance and the parts with `changes`. `status` is what the export
// returns for the inputs with their own surface (a rejected unit system,
// aerosol depth, water vapour or asymmetry first, then the engine's mask,
// the tilt and aspect included); after a rejection every spectrum and part
// is 0. `direct` and `extraterrestrial` are in energy units as the export
// gives them for any unit system; the direct normal spectrum in `units` is
// energy_to_units of it.
struct plane_spectra {
    int32_t status = 0;
    plane_geometry geometry;
    float direct[MARLUX_BANDS] = {};
    float diffuse_horizontal[MARLUX_BANDS] = {};
    float global_horizontal[MARLUX_BANDS] = {};
    float extraterrestrial[MARLUX_BANDS] = {};
    float reflectance[MARLUX_BANDS] = {};
    float sun_angles[2] = {0.0f, 0.0f};   // as the export returns them
    float air_masses[2] = {0.0f, 0.0f};
    int32_t day_numbers[2] = {0, 0};
    plane_parts parts;
};
void spectra_in_parts(const spectral_inputs& inputs, const float ground_reflectance[12],
                      const part_changes& changes, plane_spectra& result);

}  // namespace products
