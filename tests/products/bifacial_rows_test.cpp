// Bifacial rows: the view factors against an integration of rays cast
// through the rows' section, written here without the strings the code
// uses; the limits the rows must reach.
#include "products/bifacial_rows.h"

#include <gtest/gtest.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/broadband.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// An independent integrator: a periodic scene of segments above the line
// y = 0, rays cast from the points of a face over its half-plane.
// ---------------------------------------------------------------------------

struct scene {
    double width, pitch, height, rotation;  // rotation in radians
    double sun_x = 0.0, sun_y = -1.0;        // toward the sun; sun_y <= 0: night

    double half_x() const { return 0.5 * width * std::cos(rotation); }
    double half_y() const { return 0.5 * width * std::sin(rotation); }
    // Row k: from (kp - hx, h + hy) to (kp + hx, h - hy); front normal (sin r, cos r).
};

enum what { sky = 0, ground_lit = 1, ground_shaded = 2, row_front = 3, row_rear = 4, kinds = 5 };

// Distance along the ray to row k, or infinity.
double hit_row(const scene& s, int k, double px, double py, double dx, double dy) {
    const double ax = k * s.pitch - s.half_x(), ay = s.height + s.half_y();
    const double ex = 2.0 * s.half_x(), ey = -2.0 * s.half_y();
    const double det = dx * (-ey) - dy * (-ex);
    if (det == 0.0) return INFINITY;
    const double rx = ax - px, ry = ay - py;
    const double t = (rx * (-ey) - ry * (-ex)) / det;
    const double u = (dx * ry - dy * rx) / det;
    if (t > 1e-12 && u >= 0.0 && u <= 1.0) return t;
    return INFINITY;
}

// The nearest row along a ray, and its distance (infinite: none).
double nearest_row(const scene& s, double px, double py, double dx, double dy, int& row) {
    const double low = s.height - std::fabs(s.half_y()), high = s.height + std::fabs(s.half_y());
    double x0, x1;
    if (std::fabs(dy) < 1e-15) {
        if (py < low - 1e-12 || py > high + 1e-12) return INFINITY;
        x0 = dx > 0 ? px : px - 1e6;
        x1 = dx > 0 ? px + 1e6 : px;
    } else {
        const double t0 = (low - py) / dy, t1 = (high - py) / dy;
        const double ta = std::max(0.0, std::min(t0, t1)), tb = std::max(t0, t1);
        if (tb < 0.0) return INFINITY;
        x0 = std::min(px + ta * dx, px + tb * dx);
        x1 = std::max(px + ta * dx, px + tb * dx);
    }
    // The rows in the order the ray meets them; the first one hit is the nearest.
    // A ray that grazes the rows' band meets it far away: at most a million
    // rows either side of the point are looked at (and the row numbers stay
    // well inside an int).
    const double here = std::floor(px / s.pitch);
    const auto row_number = [&](double k) { return static_cast<int>(std::clamp(k, here - 1e6, here + 1e6)); };
    const int k0 = row_number(std::floor((x0 - s.width) / s.pitch));
    const int k1 = row_number(std::ceil((x1 + s.width) / s.pitch));
    const int step = dx >= 0.0 ? 1 : -1;
    double best = INFINITY;
    for (int k = step > 0 ? k0 : k1, n = 0; k >= k0 && k <= k1 && n < 1000000; k += step, ++n) {
        const double t = hit_row(s, k, px, py, dx, dy);
        if (t < best) best = t, row = k;
        // Rows further on lie beyond a hit one pitch and more away.
        if (std::isfinite(best) && std::fabs((k * s.pitch - px) - best * dx) > 2.0 * s.width) break;
    }
    return best;
}

bool lit_at(const scene& s, double x) {
    if (s.sun_y <= 0.0) return false;
    int row;
    return !std::isfinite(nearest_row(s, x, 0.0, s.sun_x, s.sun_y, row));
}

// `split`: the ground lit and shaded told apart (their stripes crowd toward
// the horizon, where a scan resolves them less well than the other changes).
what cast(const scene& s, double px, double py, double dx, double dy, bool split) {
    int row = 0;
    const double t_row = nearest_row(s, px, py, dx, dy, row);
    const double t_ground = dy < 0.0 ? -py / dy : INFINITY;
    if (!std::isfinite(t_row) && !std::isfinite(t_ground)) return sky;
    if (t_ground < t_row) return !split || lit_at(s, px + t_ground * dx) ? ground_lit : ground_shaded;
    // The side hit is the one the ray comes from.
    const double nx = std::sin(s.rotation), ny = std::cos(s.rotation);
    return dx * nx + dy * ny < 0.0 ? row_front : row_rear;
}

// The view factors from the point (px, py) whose normal is at angle `facing`
// (radians from +y toward +x): directions scanned at `steps` angles, each
// change of what is hit found by bisection, weighted by d(sin theta)/2.
void point_view(const scene& s, double px, double py, double facing, int steps, bool split, double* out) {
    const auto kind_at = [&](double theta) {
        const double a = facing + theta;
        return cast(s, px, py, std::sin(a), std::cos(a), split);
    };
    const double first = -0.5 * pi + 1e-13, last = 0.5 * pi - 1e-13;
    // What a ray meets changes only where it grazes an edge of a row (or,
    // on the ground, a shadow's edge): the directions to the edges of the
    // nearer rows are scanned beside a uniform grid, so no sliver between
    // two of them is stepped over.
    std::vector<double> angles;
    for (int i = 0; i <= steps; ++i) angles.push_back(first + (last - first) * i / steps);
    for (int k = -40; k <= 40; ++k) {
        for (const double sign : {-1.0, 1.0}) {
            const double ex = k * s.pitch + sign * s.half_x(), ey = s.height - sign * s.half_y();
            double theta = std::atan2(ex - px, ey - py) - facing;
            theta = std::remainder(theta, 2.0 * pi);
            if (theta > first && theta < last) angles.push_back(theta);
        }
    }
    std::sort(angles.begin(), angles.end());
    double start = -0.5 * pi;
    what current = kind_at(first);
    double previous = first;
    for (size_t i = 1; i < angles.size(); ++i) {
        const double theta = angles[i];
        const what here = kind_at(theta);
        if (here != current) {
            double lo = previous, hi = theta;
            for (int b = 0; b < 60; ++b) {
                const double mid = 0.5 * (lo + hi);
                (kind_at(mid) == current ? lo : hi) = mid;
            }
            out[current] += 0.5 * (std::sin(lo) - std::sin(start));
            start = lo;
            current = here;
        }
        previous = theta;
    }
    out[current] += 0.5 * (1.0 - std::sin(start));
}

// The average over the segment (x0, y0)..(x1, y1) with normal angle
// `facing`: Gauss-Legendre, three points in each of `panels` panels.
void face_view(const scene& s, double x0, double y0, double x1, double y1, double facing, int panels, int steps,
               bool split, double* out) {
    const double nodes[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
    const double weights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    for (int k = 0; k < kinds; ++k) out[k] = 0.0;
    for (int panel = 0; panel < panels; ++panel) {
        for (int g = 0; g < 3; ++g) {
            const double u = (panel + 0.5 + 0.5 * nodes[g]) / panels;
            double here[kinds] = {};
            point_view(s, x0 + u * (x1 - x0), y0 + u * (y1 - y0), facing, steps, split, here);
            for (int k = 0; k < kinds; ++k) out[k] += 0.5 * weights[g] / panels * here[k];
        }
    }
}

struct layout_case {
    const char* name;
    double width, coverage, height, rotation_degrees, sun_zenith, sun_across_sign;
};

// Fixed and tracked rows, steep and shallow, the sun on either side.
const layout_case cases[] = {
    {"tracker morning", 2.0, 0.4, 1.5, -45.0, 50.0, -1.0},
    {"fixed 25 south", 1.0, 0.5, 1.0, 25.0, 30.0, 1.0},
    {"vertical, sun behind", 2.0, 0.3, 2.0, 90.0, 60.0, -1.0},
    {"steep and dense", 2.0, 0.7, 1.2, 60.0, 70.0, 1.0},
};

scene scene_of(const layout_case& c) {
    scene s{c.width, c.width / c.coverage, c.height, c.rotation_degrees * pi / 180.0};
    s.sun_x = c.sun_across_sign * std::sin(c.sun_zenith * pi / 180.0);
    s.sun_y = std::cos(c.sun_zenith * pi / 180.0);
    return s;
}

TEST(BifacialRowsTest, SideViewFactorsAgreeWithRaysCastThroughTheSection) {
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scene s = scene_of(c);
        const products::row_layout layout{c.width, c.coverage, c.height};
        const products::row_section section =
            products::section_of_rows(layout, c.rotation_degrees, s.sun_x, s.sun_y);
        const double ax = -s.half_x(), ay = s.height + s.half_y(), bx = s.half_x(), by = s.height - s.half_y();
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "front" : "rear");
            const double facing = s.rotation + (side == 0 ? 0.0 : pi);
            double rays[kinds], stripes[kinds];
            face_view(s, ax, ay, bx, by, facing, 96, 3000, false, rays);
            face_view(s, ax, ay, bx, by, facing, 96, 20000, true, stripes);
            const products::row_side_view& view = side == 0 ? section.front : section.rear;
            const double neighbour = rays[row_front] + rays[row_rear];
            EXPECT_NEAR(view.sky, rays[sky], 1e-6);
            EXPECT_NEAR(view.row, neighbour, 1e-6);
            EXPECT_NEAR(view.ground, rays[ground_lit], 1e-6);
            // The split of the ground follows its stripes out to a hundred
            // pitches, and the farthest ones as the average of a pitch.
            EXPECT_NEAR(view.ground_lit, stripes[ground_lit], 1e-5);
            EXPECT_NEAR(view.ground_shaded, stripes[ground_shaded], 1e-5);
            EXPECT_NEAR(view.sky + view.ground + view.row, 1.0, 1e-12);
            EXPECT_NEAR(view.ground_lit + view.ground_shaded, view.ground, 1e-12);
            // The side sees the side of its neighbour that faces it.
            EXPECT_LT(side == 0 ? rays[row_front] : rays[row_rear], 1e-9);
        }
    }
}

TEST(BifacialRowsTest, GroundSkyViewAgreesWithRaysCastThroughTheGaps) {
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scene s = scene_of(c);
        const products::row_layout layout{c.width, c.coverage, c.height};
        const double p = s.pitch;
        for (const double at : {0.0, 0.3, 0.55, 0.8}) {
            const double x0 = at * p, x1 = (at + 0.2) * p;
            double rays[kinds];
            face_view(s, x0, 0.0, x1, 0.0, 0.0, 48, 3000, false, rays);
            const products::ground_view view = products::ground_view_of(layout, c.rotation_degrees, x0, x1);
            EXPECT_NEAR(view.sky, rays[sky], 1e-6) << "at " << at;
            EXPECT_NEAR(view.fronts, rays[row_front], 1e-6) << "at " << at;
            EXPECT_NEAR(view.rears, rays[row_rear], 1e-6) << "at " << at;
            EXPECT_NEAR(view.sky + view.fronts + view.rears, 1.0, 1e-9);
        }
    }
}

// Shadows by construction: the ground's shadow of a row tilted r under a
// sun at zenith z across the rows runs from each edge cast along the beam.
TEST(BifacialRowsTest, ShadowOnTheGroundAndOnTheNeighbour) {
    const products::row_layout layout{2.0, 0.4, 1.5};
    // Level rows under a high sun: the shadow is the row itself, gcr of the ground.
    products::row_section flat = products::section_of_rows(layout, 0.0, 0.0, 1.0);
    EXPECT_NEAR(flat.shaded_fraction, 0.4, 1e-15);
    EXPECT_NEAR(flat.shade_begin, -1.0, 1e-15);
    EXPECT_NEAR(flat.shade_end, 1.0, 1e-15);
    // A row facing the sun (r = z) casts a shadow w / cos z long.
    const double z = 40.0 * pi / 180.0;
    products::row_section facing = products::section_of_rows(layout, 40.0, std::sin(z), std::cos(z));
    EXPECT_NEAR(facing.shaded_fraction, 2.0 / std::cos(z) / 5.0, 1e-12);
    EXPECT_NEAR(facing.front.beam_unshaded, 1.0, 0.0);
    EXPECT_EQ(facing.rear.beam_unshaded, 0.0);
    // Vertical rows, the sun at elevation e in front: the upper p tan e of each is lit.
    const double e = 20.0 * pi / 180.0;
    products::row_section vertical = products::section_of_rows(layout, 90.0, std::cos(e), std::sin(e));
    EXPECT_NEAR(vertical.front.beam_unshaded, 5.0 * std::tan(e) / 2.0, 1e-12);
    // Night: all of the ground shaded, no side lit.
    products::row_section night = products::section_of_rows(layout, 30.0, 0.3, -0.2);
    EXPECT_EQ(night.shaded_fraction, 1.0);
    EXPECT_EQ(night.front.ground_lit, 0.0);
    EXPECT_EQ(night.rear.beam_unshaded, 0.0);
}

// Rows far apart and high up: each side sees what a lone plane of its tilt
// sees, (1 + cos t) / 2 of sky and the rest ground, all of it lit.
TEST(BifacialRowsTest, FarApartAndHighUpTheSidesSeeAsLonePlanes) {
    for (const double r : {-60.0, -20.0, 0.0, 35.0, 90.0}) {
        SCOPED_TRACE(r);
        const products::row_layout layout{1.0, 0.002, 400.0};
        const double z = 30.0 * pi / 180.0;
        const products::row_section section = products::section_of_rows(layout, r, std::sin(z), std::cos(z));
        const double c = std::cos(r * pi / 180.0);
        EXPECT_NEAR(section.front.sky, (1.0 + c) / 2.0, 2e-3);
        EXPECT_NEAR(section.rear.sky, (1.0 - c) / 2.0, 2e-3);
        EXPECT_NEAR(section.rear.ground, (1.0 + c) / 2.0, 2e-3);
        EXPECT_NEAR(section.rear.ground_sky, section.rear.ground, 4e-3);
        EXPECT_NEAR(section.rear.ground_lit, section.rear.ground, 4e-3);
        EXPECT_NEAR(section.ground_sky, 1.0, 4e-3);
    }
}

TEST(BifacialRowsTest, LayoutProblemsNameTheOption) {
    EXPECT_TRUE(products::row_layout_problems({2.0, 0.4, 1.5}, 90.0).empty());
    const auto problems = products::row_layout_problems({2.0, 1.0, 0.9}, 90.0);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("--gcr 1:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("--row-height 0.9:", 0), 0u);
    EXPECT_TRUE(products::row_layout_problems({2.0, 0.5, 0.9}, 60.0).empty());
    EXPECT_EQ(products::row_layout_problems({NAN, 0.5, 1.0}, 0.0).size(), 1u);
}

// ---------------------------------------------------------------------------
// The spectra of both sides.
// ---------------------------------------------------------------------------

products::spectral_inputs site_inputs(float latitude, float longitude, float zone, int year, int month, int day,
                                      int hour, int minute, int second) {
    products::spectral_inputs in;
    in.units = MARLUX_UNITS_ENERGY;
    in.position.location[0] = latitude;
    in.position.location[1] = longitude;
    in.position.location[2] = zone;
    const int32_t when[6] = {year, month, day, hour, minute, second};
    std::copy(when, when + 6, in.position.date_time);
    in.position.weather[0] = 1013.0f;
    in.position.weather[1] = 15.0f;
    const float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.1f, 1.4f};
    std::copy(atmosphere, atmosphere + 5, in.atmosphere);
    return in;
}

// A ground that reflects more in the near infrared, as vegetation does.
const float green_ground[12] = {0.3f, 0.5f, 0.7f, 0.8f, 1.3f, 4.0f, 0.05f, 0.08f, 0.1f, 0.45f, 0.35f, 0.1f};

struct export_plane {
    int32_t status;
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS];
};

export_plane plane_from_export(const products::spectral_inputs& in, float tilt, float aspect,
                               const float reflectance[12]) {
    export_plane out{};
    float surface[2] = {tilt, aspect};
    float reflect[12];
    std::copy(reflectance, reflectance + 12, reflect);
    float sun[2], masses[2], band[3];
    int32_t days[2];
    out.status = marlux(in.units, in.position.location, in.position.date_time, in.position.weather, surface,
                        in.atmosphere, reflect, out.diffuse, out.direct, out.extraterrestrial, out.global, out.axis,
                        sun, masses, days, band);
    return out;
}

// Fixed rows of the default layout at `tilt` and `aspect`, both sides.
products::row_spectra fixed_rows(const products::spectral_inputs& in, float tilt, float aspect) {
    products::bifacial_rows fixed;
    fixed.tilt = tilt;
    fixed.aspect = aspect;
    products::row_spectra rows;
    products::rows_spectra(fixed, in, green_ground, rows);
    return rows;
}

// Without the rows' view of the ground, the front is the marlux export's
// plane for the rows' surface, to the bit; for a tracker, the tracker's own
// sequence.
TEST(BifacialRowsTest, FrontIsTheExportsPlaneBitForBit) {
    const products::spectral_inputs in = site_inputs(40.0f, -105.0f, -7.0f, 2024, 6, 21, 9, 30, 0);
    products::row_spectra rows = fixed_rows(in, 25.0f, 170.0f);
    ASSERT_EQ(rows.status, 0);
    const export_plane plane = plane_from_export(in, 25.0f, 170.0f, green_ground);
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        EXPECT_EQ(rows.front_global[b], plane.global[b]) << b;
        EXPECT_EQ(rows.front_diffuse[b], plane.diffuse[b]) << b;
    }

    products::bifacial_rows tracker;
    tracker.tracked = true;
    tracker.axis.backtrack = true;
    products::rows_spectra(tracker, in, green_ground, rows);
    ASSERT_EQ(rows.status, 0);
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extra[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS], sun[2], masses[2], band[3];
    int32_t days[2];
    products::tracked_sun tracked;
    ASSERT_EQ(products::tracked_spectrum(products::frame_of(tracker.axis), in.units, in.position.location,
                                         in.position.date_time, in.position.weather, in.atmosphere, green_ground,
                                         diffuse, direct, extra, global, axis, sun, masses, days, band, &tracked),
              0);
    EXPECT_EQ(rows.tilt, tracked.surface.tilt);
    EXPECT_EQ(rows.aspect, tracked.surface.aspect);
    for (int b = 0; b < MARLUX_BANDS; ++b) EXPECT_EQ(rows.front_global[b], global[b]) << b;
}

// Rows far apart and high up: the rear is the lone plane facing the other
// way (tilt 180 - t, the opposite aspect) that the marlux export computes,
// here with the sun behind the rows; the front seeing the ground through
// the rows' view factors is then the lone front plane too.
TEST(BifacialRowsTest, FarApartAndHighUpTheRearIsTheOppositePlane) {
    products::bifacial_rows fixed;
    fixed.layout = {1.0, 0.002, 400.0};
    fixed.tilt = 60.0f;
    fixed.aspect = 180.0f;
    const products::spectral_inputs in = site_inputs(40.0f, -105.0f, -7.0f, 2024, 6, 21, 18, 0, 0);
    products::row_spectra rows;
    products::rows_spectra(fixed, in, green_ground, rows);
    ASSERT_EQ(rows.status, 0);
    ASSERT_GT(rows.rear_geometry.cos_incidence, 0.1f);  // the sun behind the rows
    EXPECT_EQ(rows.rear_tilt, 120.0f);
    EXPECT_EQ(rows.rear_aspect, 0.0f);
    const export_plane rear = plane_from_export(in, 120.0f, 0.0f, green_ground);
    const double rear_total = products::broadband_total(rear.axis, rear.global, MARLUX_BANDS);
    EXPECT_NEAR(products::broadband_total(rear.axis, rows.rear, MARLUX_BANDS), rear_total, 3e-3 * rear_total);
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        EXPECT_NEAR(rows.rear[b], rear.global[b], 3e-3 * rear.global[b] + 1e-3) << b;
    }
    // The ground part carries the ground's reflectance: the near infrared
    // (0.45 at 1.0 um) against the blue (0.05 to 0.08).
    fixed.front_sees_rows = true;
    products::row_spectra seen;
    products::rows_spectra(fixed, in, green_ground, seen);
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        EXPECT_NEAR(seen.front_global[b], rows.front_global[b], 3e-3 * rows.front_global[b] + 1e-3) << b;
    }
}

// The sun at the zenith's meridian: the second of solar noon, found with the
// kestrum export as the azimuth passes north or south.
int noon_second(const products::spectral_inputs& in) {
    const auto east_of_meridian = [&](int second) {
        int32_t when[6] = {in.position.date_time[0], in.position.date_time[1], in.position.date_time[2], 0, 0,
                           second};
        when[3] = second / 3600;
        when[4] = second / 60 % 60;
        when[5] = second % 60;
        float sun[2], masses[2], surface[2] = {0.0f, 180.0f}, band[3];
        int32_t days[2];
        kestrum(in.position.location, when, in.position.weather, sun, masses, days, surface, band);
        return std::sin(sun[1] * pi / 180.0) > 0.0;
    };
    int lo = 11 * 3600, hi = 13 * 3600;  // the sun east at 11:00, west at 13:00
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (east_of_meridian(mid) ? lo : hi) = mid;
    }
    return lo;
}

// A vertical row facing east, at noon on the equator: the sun on neither
// side, and the rear (facing west) receives what the front does. In June
// the noon sun stands 23 degrees north, away from the zenith where its
// azimuth turns fastest.
TEST(BifacialRowsTest, VerticalEastFacingRowAtNoonOnTheEquatorIsSymmetric) {
    products::spectral_inputs in = site_inputs(0.0f, 0.0f, 0.0f, 2024, 6, 21, 12, 0, 0);
    // Of the seconds about noon, the one where the beam is most nearly
    // parallel to the row (the engine's angles are single precision).
    const auto set_second = [&](int second) {
        in.position.date_time[3] = second / 3600;
        in.position.date_time[4] = second / 60 % 60;
        in.position.date_time[5] = second % 60;
    };
    const int noon = noon_second(in);
    int best = noon;
    float least = 1.0f;
    for (int second = noon - 30; second <= noon + 30; ++second) {
        set_second(second);
        const float surface[2] = {90.0f, 90.0f};
        const float ci = std::fabs(products::plane_geometry_of(in.position, surface).cos_incidence);
        const float surface_west[2] = {90.0f, 270.0f};
        const float cw = std::fabs(products::plane_geometry_of(in.position, surface_west).cos_incidence);
        if (std::max(ci, cw) < least) least = std::max(ci, cw), best = second;
    }
    set_second(best);
    const products::row_spectra rows = fixed_rows(in, 90.0f, 90.0f);
    ASSERT_EQ(rows.status, 0);
    EXPECT_NEAR(rows.section.front.sky, rows.section.rear.sky, 1e-12);
    EXPECT_NEAR(rows.section.front.ground_lit, rows.section.rear.ground_lit, 1e-6);
    EXPECT_NEAR(rows.section.front.ground_sky, rows.section.rear.ground_sky, 1e-6);
    EXPECT_LT(std::fabs(rows.front_parts.geometry.cos_incidence - rows.rear_geometry.cos_incidence), 2e-5);
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        EXPECT_NEAR(rows.rear_energy[b], rows.front_rows_energy[b], 2e-4 * rows.front_rows_energy[b] + 1e-4) << b;
    }
}

TEST(BifacialRowsTest, RowsRefuseTiltedAxesAndRowsOnTheGround) {
    products::bifacial_rows tracker;
    tracker.tracked = true;
    tracker.axis.axis_tilt = 10.0;
    tracker.layout.axis_height = 0.9;  // half of 2 m reaches 1 m turned to 90 degrees
    tracker.axis.max_angle = 90.0;
    const auto problems = products::bifacial_rows_problems(tracker);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("--axis-tilt 10:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("--row-height 0.9:", 0), 0u);
    tracker.axis.axis_tilt = 0.0;
    tracker.axis.max_angle = 60.0;
    EXPECT_TRUE(products::bifacial_rows_problems(tracker).empty());
}

}  // namespace
