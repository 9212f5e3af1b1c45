// Bifacial rows: infinitely long rows of modules of one width, at one height
// above flat ground, either fixed or turning about a horizontal axis. What
// each side of a row receives is worked out in the plane across the rows,
// in two dimensions.
//
// The section across the rows. x runs horizontally across the rows, toward
// the side the front faces when it tilts (for fixed rows, the aspect; for a
// tracker, the side positive rotations turn to), y runs up. Row k is the
// segment of length `width` centred at (k p, axis_height), p = width over
// the ground coverage ratio; the front's normal is (sin r, cos r), r the
// rotation (for fixed rows, the tilt), the rear's its opposite.
//
// What each side sees. Every ray leaving one side of row 0 crosses the
// parallelogram it forms with the neighbour it faces (the row at +p for the
// front when r > 0, at -p for the rear; mirrored for r < 0): its two other
// sides are the horizontal line through the rows' upper edges, beyond which
// lies the sky, and the line through their lower edges, beyond which lies
// only the ground. The view factors to those three sides are Hottel's
// crossed strings in that convex enclosure; the ground is seen through the
// lower side, the sky by a point of the ground through the gaps between rows
// (each gap a parallelogram of the same kind). Where a view is bounded by
// several such openings, the strings are split where the bounding point
// changes, so every factor is exact (see docs/horizon_and_rows.md).
//
// The light. The rows are taken as black: neither side receives light that
// the other rows reflect. The ground is a diffuse reflector, lit by the beam
// and the circumsolar part where the rows do not shade it, and by the
// isotropic sky it sees between the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "marlux.h"
#include "products/library_inputs.h"
#include "products/horizon_profile.h"
#include "products/plane_parts.h"
#include "products/single_axis_tracker.h"

namespace products {

struct row_layout {
    double width = 2.0;            // of a module across the row, m (any unit: only ratios matter)
    double ground_coverage = 0.4;  // width over the distance between neighbouring axes, (0, 1)
    double axis_height = 1.5;      // of the row's centre line above the ground, m
};

struct row_names {
    const char* width = "--row-width";
    const char* ground_coverage = "--gcr";
    const char* axis_height = "--row-height";
};

// What is wrong with the layout, one message each (empty when sound): a
// value that is not finite, a width or height not above 0, a ratio outside
// (0, 1), or rows that would reach the ground when turned up to
// `largest_rotation` degrees (90 for a tracker, the tilt for fixed rows).
std::vector<std::string> row_layout_problems(const row_layout& layout, double largest_rotation,
                                             const row_names& names = {});

// What one side of a row sees, as view factors (each between 0 and 1; sky,
// ground and row sum to one), and how much of it the beam reaches.
struct row_side_view {
    double sky = 0.0;            // the sky above the rows
    double ground = 0.0;         // the ground, lit and shaded parts together
    double ground_lit = 0.0;     // the ground that the beam reaches
    double ground_shaded = 0.0;  // the ground in the rows' shadow (all of it with no beam)
    double row = 0.0;            // the neighbouring row it faces
    // The ground it sees weighted by what each part of the ground sees of
    // the sky: the view factor to the ground times the ground's sky view
    // factor, averaged as the side sees it.
    double ground_sky = 0.0;
    double beam_unshaded = 0.0;  // the fraction of the side the beam reaches: 0 when the sun is behind it
};

struct row_section {
    double rotation = 0.0;          // r, degrees (-90..90)
    double sun_across = 0.0;        // the sun's direction projected on the section: x
    double sun_up = 0.0;            //   and y (the cosine of its zenith angle)
    double pitch = 0.0;             // p
    double shaded_fraction = 0.0;   // of the ground, 0..1 (1 with the sun down)
    double shade_begin = 0.0;       // the shadow of row 0 on the ground, x from .. to (begin <= end)
    double shade_end = 0.0;
    double ground_sky = 0.0;        // the sky view factor of the ground, averaged over one pitch
    row_side_view front;
    row_side_view rear;
};

// The section of rows at rotation `rotation` (degrees) with the sun in the
// direction (sun_across, sun_up) of the section (any length; sun_up <= 0: no
// beam). `ground_cells` divides the pitch for the ground's sky view factor.
row_section section_of_rows(const row_layout& layout, double rotation, double sun_across, double sun_up,
                            int ground_cells = 32);

// The sky view factor of the ground from x0 to x1 (x0 < x1) between the
// rows at `rotation`, averaged over that stretch.
double ground_sky_view(const row_layout& layout, double rotation, double x0, double x1);

// The view factors of the ground from x0 to x1 to the sky, the rows' fronts
// and the rows' rears (they sum to one).
struct ground_view {
    double sky = 0.0;
    double fronts = 0.0;
    double rears = 0.0;
};
ground_view ground_view_of(const row_layout& layout, double rotation, double x0, double x1);

// The sun's direction on the section across rows whose front faces
// `aspect` (degrees clockwise from north) when it tilts, for the sun at
// `zenith` and `azimuth` (degrees).
void sun_on_section(double aspect, double zenith, double azimuth, double& sun_across, double& sun_up);

// One band of one side's spectrum, from the model's parts of the
// horizontal spectrum:
//   beam_normal   the direct irradiance normal to the beam (I_dir)
//   circumsolar   the circumsolar part of the horizontal diffuse (k I_dif)
//   isotropic     the isotropic part of the horizontal diffuse ((1 - k) I_dif)
//   reflectance   the ground's reflectance in the band
// `cos_incidence` is the cosine of the beam's angle of incidence on that
// side and `cos_zenith` the sun's. The side receives the beam and the
// circumsolar part (as on a tilted plane, cos_incidence / cos_zenith of the
// horizontal's) on its unshaded fraction when the sun is in front of it, the
// isotropic sky it sees, and the ground's reflection of what the ground
// receives where the side sees it.
double side_irradiance(const row_side_view& view, double cos_incidence, double cos_zenith, double beam_normal,
                       double circumsolar, double isotropic, double reflectance);

// The ground part alone (the reflection of the ground the side sees).
double side_ground_irradiance(const row_side_view& view, double cos_zenith, double beam_normal,
                              double circumsolar, double isotropic, double reflectance);

// The same under a skyline: the isotropic sky the side sees is
// `side_isotropic` and the one the ground sees `ground_isotropic` (each the
// horizontal's isotropic part times the share of it the skyline leaves; the
// ground part is side_ground_irradiance with `ground_isotropic`). With both
// equal to `isotropic` it is the function above, bit for bit.
double side_irradiance(const row_side_view& view, double cos_incidence, double cos_zenith, double beam_normal,
                       double circumsolar, double side_isotropic, double ground_isotropic, double reflectance);

// ---------------------------------------------------------------------------
// The spectra of both sides of a row for one instant.
// ---------------------------------------------------------------------------

// The sky over the rows when it is not the model's clear sky over a flat
// horizon. The defaults change nothing.
struct row_sky {
    // [122] the horizontal direct normal and diffuse spectra (energy units)
    // in place of the model's clear ones, a measured sky as measured_sky.h
    // makes them: both or neither. Every side and the ground are lit by them.
    const float* direct = nullptr;
    const float* diffuse = nullptr;
    // A skyline around the site. With the sun's centre behind it, neither
    // side nor the ground receives beam or circumsolar light. The isotropic
    // sky each side sees between the rows is its view factor to the sky
    // times the sky view ratio of that side's own plane under the skyline
    // (horizon_sky_view), and the ground's the same with the ratio of a
    // level plane: the skyline is taken to hide the same share of the sky
    // a surface sees between the rows as of the sky it would see alone.
    const horizon_profile* horizon = nullptr;
};

// Rows fixed at a tilt and aspect, or turning about a horizontal axis.
struct bifacial_rows {
    row_layout layout;
    bool tracked = false;
    tracker_axis axis;          // when tracked: its tilt and cross-axis slope must be 0
    float tilt = 20.0f;         // fixed rows: the front's tilt, degrees, 0..90
    float aspect = 180.0f;      //   and aspect, degrees clockwise from north
    bool front_sees_rows = false;  // the front's ground part from the rows' view factors
                                   // (otherwise the lone plane's, as the marlux export gives it)
};

// What is wrong with the rows, one message each (empty when sound).
std::vector<std::string> bifacial_rows_problems(const bifacial_rows& rows, const row_names& names = {});

struct row_spectra {
    int32_t status = 0;         // the marlux export's status for the site, instant and weather
    float rotation = 0.0f;      // the section's r, degrees (a fixed row's tilt)
    float tilt = 0.0f;          // the front's tilt and aspect, as the export takes them
    float aspect = 180.0f;
    float rear_tilt = 180.0f;   // the rear's: 180 - tilt, the opposite aspect
    float rear_aspect = 0.0f;
    tracker_orientation orientation;  // when tracked
    row_section section;
    plane_spectra front_parts;  // the horizontal spectra and the front's parts (energy units)
    plane_geometry rear_geometry;
    // In `units`: the front's diffuse and global spectra, the rear's
    // irradiance (all it receives: beam, sky and ground) and its ground part.
    float front_diffuse[MARLUX_BANDS] = {};
    float front_global[MARLUX_BANDS] = {};
    float rear[MARLUX_BANDS] = {};
    float rear_ground[MARLUX_BANDS] = {};
    // In energy units (W/m2/um), for totals, band integrals and mismatch.
    float front_energy[MARLUX_BANDS] = {};
    float rear_energy[MARLUX_BANDS] = {};
    // The front as the rows see it throughout (its sky, ground and beam by
    // the view factors and shading of side_irradiance, like the rear).
    float front_rows_energy[MARLUX_BANDS] = {};
    bool under_horizon = false;  // a skyline was given (row_sky::horizon)
    // Under a skyline (row_sky::horizon): the sun behind it, and the sky view
    // ratios taken for the front's plane, the rear's and the level ground
    // (all 1 without one, or with the sun down).
    bool horizon_blocked = false;
    double front_sky_view = 1.0;
    double rear_sky_view = 1.0;
    double ground_sky_view = 1.0;
    // The horizontal spectra the sides were lit by (energy units): the
    // model's, or the measured sky's of row_sky.
    float direct[MARLUX_BANDS] = {};
    float diffuse_horizontal[MARLUX_BANDS] = {};
};

// One instant for rows: the sun and, for a tracker, the rotation (the
// tracker's own sequence), the front as the marlux export gives it for the
// rows' surface (bit for bit, unless front_sees_rows), the section and its
// view factors, and the rear band by band (side_irradiance, each band
// formed in double precision and rounded once). `inputs.surface` is not
// read: the rows give it. After a rejected call every spectrum is 0; with
// the sun down the rear is 0 and no section is worked out (`section` keeps
// its zeros). Under `sky` the front's parts (and so its spectra, as the
// measured sky and the skyline make a lone plane's: the replaced direct and
// diffuse, the beam and circumsolar blocked, the isotropic sky times the
// plane's ratio) and the rear, the ground and --front-ground rows carry it.
void rows_spectra(const bifacial_rows& rows, const spectral_inputs& inputs, const float ground_reflectance[12],
                  row_spectra& result, const row_sky& sky = {});

// The bifacial gain, rear over front broadband (NaN with no light on the
// front), and the effective total front + bifaciality x rear.
double bifacial_gain(double front_total, double rear_total);
double effective_total(double front_total, double rear_total, double bifaciality);

}  // namespace products
