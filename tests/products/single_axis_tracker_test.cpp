// The tracker's rotations against the geometry itself: a normal built by
// turning a model row step by step (rotation, then the axis's tilt, then its
// heading), a brute-force search for the rotation closest to the sun, and
// rays from one row's edge to the next row's. The tracked spectrum's
// sequence against the two exports called one after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kestrum.h"
#include "marlux.h"
#include "products/single_axis_tracker.h"

namespace {

using products::tracker_axis;

constexpr double degree = 3.14159265358979323846 / 180.0;

struct vec {
    double x, y, z;  // east, north, up
};
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(double k, vec a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A row modelled with its axis along north and its normal up, turned by
// `rotation` clockwise as seen looking north (the normal toward the east),
// then dipped at its north end by the axis tilt, then headed to the azimuth.
vec place(const tracker_axis& axis, double rotation, vec v) {
    const double r = rotation * degree;
    v = {v.x * std::cos(r) + v.z * std::sin(r), v.y, -v.x * std::sin(r) + v.z * std::cos(r)};
    const double b = axis.axis_tilt * degree;
    v = {v.x, v.y * std::cos(b) + v.z * std::sin(b), -v.y * std::sin(b) + v.z * std::cos(b)};
    const double g = axis.axis_azimuth * degree;
    return {v.x * std::cos(g) + v.y * std::sin(g), -v.x * std::sin(g) + v.y * std::cos(g), v.z};
}

vec sun(double zenith, double azimuth) {
    return {std::sin(zenith * degree) * std::sin(azimuth * degree),
            std::sin(zenith * degree) * std::cos(azimuth * degree), std::cos(zenith * degree)};
}

double incidence(const tracker_axis& axis, double rotation, vec s) {
    return std::acos(std::clamp(dot(place(axis, rotation, {0, 0, 1}), s), -1.0, 1.0)) / degree;
}

// The rotation closest to the sun by search: a coarse sweep, then finer
// sweeps around the best.
double searched_rotation(const tracker_axis& axis, vec s) {
    double best = 0.0;
    double best_angle = 1e9;
    for (double step : {1.0, 0.01, 0.0001, 0.000001}) {
        const double centre = best;
        const double span = step == 1.0 ? 180.0 : step * 200.0;
        for (double r = centre - span; r <= centre + span; r += step) {
            const double angle = incidence(axis, r, s);
            if (angle < best_angle) best_angle = angle, best = r;
        }
    }
    return std::remainder(best, 360.0);
}

struct sun_case {
    double zenith, azimuth;
};
const sun_case suns[] = {{10, 180}, {35, 120}, {60, 250}, {85, 75}, {89, 290}, {40, 10}, {70, 350}, {20, 90}};
const double axis_tilts[] = {0, 10, 30, 60};
const double axis_azimuths[] = {180, 0, 165, 270};

TEST(SingleAxisTracker, TrueTrackingIsTheRotationOfLeastIncidence) {
    for (double azimuth : axis_azimuths) {
        for (double tilt : axis_tilts) {
            for (const sun_case& c : suns) {
                tracker_axis axis;
                axis.axis_azimuth = azimuth;
                axis.axis_tilt = tilt;
                const double found = products::true_tracking_rotation(axis, c.zenith, c.azimuth);
                const double searched = searched_rotation(axis, sun(c.zenith, c.azimuth));
                SCOPED_TRACE(testing::Message() << "axis " << azimuth << "/" << tilt << ", sun " << c.zenith
                                                << "/" << c.azimuth);
                EXPECT_NEAR(std::remainder(found - searched, 360.0), 0.0, 1e-4);
            }
        }
    }
}

TEST(SingleAxisTracker, SurfaceOrientationIsTheTurnedNormal) {
    for (double azimuth : axis_azimuths) {
        for (double tilt : axis_tilts) {
            for (double rotation : {-90.0, -45.0, -5.0, 0.0, 20.0, 60.0, 90.0}) {
                tracker_axis axis;
                axis.axis_azimuth = azimuth;
                axis.axis_tilt = tilt;
                double surface_tilt = 0.0;
                double surface_aspect = 0.0;
                products::surface_of_rotation(axis, rotation, surface_tilt, surface_aspect);
                const vec normal = place(axis, rotation, {0, 0, 1});
                const vec expected = sun(surface_tilt, surface_aspect);  // the normal from tilt and aspect
                SCOPED_TRACE(testing::Message() << "axis " << azimuth << "/" << tilt << ", rotation " << rotation);
                EXPECT_NEAR(dot(normal, expected), 1.0, 1e-12);
                EXPECT_GE(surface_aspect, 0.0);
                EXPECT_LT(surface_aspect, 360.0);
            }
        }
    }
    // The default axis: positive rotations face west, negative east; flat at 0.
    tracker_axis axis;
    double tilt = 0.0, aspect = 0.0;
    products::surface_of_rotation(axis, 30.0, tilt, aspect);
    EXPECT_NEAR(tilt, 30.0, 1e-12);
    EXPECT_NEAR(aspect, 270.0, 1e-12);
    products::surface_of_rotation(axis, -30.0, tilt, aspect);
    EXPECT_NEAR(aspect, 90.0, 1e-12);
    products::surface_of_rotation(axis, 0.0, tilt, aspect);
    EXPECT_EQ(tilt, 0.0);
    EXPECT_EQ(aspect, 180.0);
}

// On the equator at an equinox the sun turns about the north-south axis at
// the rate of the hour angle; elsewhere tan(rotation) = tan(h) / cos(lat).
// Mornings mirror afternoons.
TEST(SingleAxisTracker, EquinoxDayIsSymmetricAboutNoon) {
    tracker_axis axis;
    axis.max_angle = 90.0;
    for (double latitude : {0.0, 20.0, 45.0, -35.0}) {
        const double phi = latitude * degree;
        for (double hour_angle = 5.0; hour_angle < 90.0; hour_angle += 7.5) {
            double rotation[2];
            for (int side = 0; side < 2; ++side) {
                const double h = (side == 0 ? hour_angle : -hour_angle) * degree;
                const vec s = {-std::sin(h), -std::sin(phi) * std::cos(h), std::cos(phi) * std::cos(h)};
                const double zenith = std::acos(s.z) / degree;
                const double azimuth = std::atan2(s.x, s.y) / degree;
                rotation[side] = products::orient_tracker(axis, zenith, azimuth).rotation;
            }
            SCOPED_TRACE(testing::Message() << "latitude " << latitude << ", hour angle " << hour_angle);
            // Afternoon (h > 0, sun in the west): positive rotations.
            EXPECT_NEAR(rotation[0],
                        std::atan(std::tan(hour_angle * degree) / std::cos(phi)) / degree, 1e-9);
            EXPECT_NEAR(rotation[0], -rotation[1], 1e-9);
        }
    }
}

// Backtracking, checked by rays: in the plane normal to the axis, the sun's
// ray through one row's edge nearest its neighbour (on the side away from
// the sun) passes that neighbour's near edge exactly when the rows turn back,
// and passes above it with true tracking where that does not shade.
double clearance(const tracker_axis& axis, double rotation, vec s) {
    const double width = 1.0;
    const double pitch = width / axis.ground_coverage;
    const double c = axis.cross_axis_slope * degree;
    const vec along = place(axis, 0.0, {0, 1, 0});
    // The neighbour across the rows, at the slope, on the side away from the sun.
    vec offset = place(axis, 0.0, {pitch * std::cos(c), 0, pitch * std::sin(c)});
    if (dot(offset, s) > 0) offset = -1.0 * offset;
    const vec across = place(axis, rotation, {1, 0, 0});
    const vec half = (dot(across, offset) > 0 ? 0.5 * width : -0.5 * width) * across;
    const vec edge_here = half;                // toward the neighbour
    const vec edge_there = offset - 1.0 * half;  // the neighbour's edge toward this row
    vec q = cross(along, s);
    const double length = std::sqrt(dot(q, q));
    q = (1.0 / length) * q;
    const vec ground_normal = place(axis, 0.0, {-std::sin(c), 0, std::cos(c)});
    if (dot(q, ground_normal) < 0) q = -1.0 * q;
    return dot(edge_there - edge_here, q);
}

TEST(SingleAxisTracker, BacktrackingJustClearsTheNextRow) {
    const sun_case low_suns[] = {{50, 100}, {70, 95}, {80, 250}, {87, 260}, {75, 60}, {84, 120}, {65, 300}};
    int backtracked = 0;
    for (double tilt : {0.0, 10.0, 25.0}) {
        for (double ratio : {0.3, 0.5, 0.9}) {
            for (double slope : {0.0, -8.0, 12.0}) {
                for (const sun_case& c : low_suns) {
                    tracker_axis axis;
                    axis.axis_tilt = tilt;
                    axis.max_angle = 90.0;
                    axis.backtrack = true;
                    axis.ground_coverage = ratio;
                    axis.cross_axis_slope = slope;
                    const vec s = sun(c.zenith, c.azimuth);
                    const auto o = products::orient_tracker(axis, c.zenith, c.azimuth);
                    SCOPED_TRACE(testing::Message() << "tilt " << tilt << ", ratio " << ratio << ", slope " << slope
                                                    << ", sun " << c.zenith << "/" << c.azimuth);
                    if (std::fabs(o.true_tracking + slope) >= 90.0) continue;  // behind the rows' plane
                    if (o.backtracking) {
                        ++backtracked;
                        EXPECT_NEAR(clearance(axis, o.rotation, s), 0.0, 1e-9);
                        EXPECT_LT(clearance(axis, o.true_tracking, s), 0.0);
                        // Turned back: less steep than true tracking.
                        EXPECT_LT(std::fabs(o.rotation + slope), std::fabs(o.true_tracking + slope));
                    } else {
                        EXPECT_EQ(o.rotation, o.true_tracking);
                        EXPECT_GE(clearance(axis, o.rotation, s), -1e-12);
                    }
                }
            }
        }
    }
    EXPECT_GT(backtracked, 20);  // the table reaches the backtracking branch, not only the other
}

TEST(SingleAxisTracker, LimitsNightSunOnAxisAndBehind) {
    tracker_axis axis;  // horizontal north-south, limit 60
    // Beyond the limit the rows stop at it.
    EXPECT_EQ(products::orient_tracker(axis, 80.0, 270.0).rotation, 60.0);
    EXPECT_EQ(products::orient_tracker(axis, 80.0, 90.0).rotation, -60.0);
    // At night the rows stow, whatever the sun's azimuth.
    axis.stow_angle = -15.0;
    const auto night = products::orient_tracker(axis, 110.0, 300.0);
    EXPECT_TRUE(night.stowed);
    EXPECT_EQ(night.rotation, -15.0);
    EXPECT_NEAR(night.surface_tilt, 15.0, 1e-12);
    EXPECT_NEAR(night.surface_aspect, 90.0, 1e-12);
    // The sun on a north-south axis (at the horizon due north or south):
    // every rotation sees it alike; the rows lie flat.
    axis.max_angle = 90.0;
    EXPECT_EQ(products::true_tracking_rotation(axis, 90.0, 180.0), 0.0);
    EXPECT_EQ(products::true_tracking_rotation(axis, 90.0, 0.0), 0.0);
    tracker_axis tilted;
    tilted.axis_tilt = 30.0;  // the axis points 30 degrees below the south horizon
    tilted.max_angle = 90.0;
    // The sun 30 degrees up in the north lies on the axis' upper end.
    EXPECT_EQ(products::true_tracking_rotation(tilted, 60.0, 0.0), 0.0);
    // The sun behind the plane of tilted rows (low in the north, the axis
    // sloping down to the south): true tracking turns past 90 degrees, the
    // limit holds, and backtracking lays the rows in their plane.
    const auto behind = products::orient_tracker(tilted, 85.0, 20.0);
    EXPECT_GT(std::fabs(behind.true_tracking), 90.0);
    EXPECT_EQ(std::fabs(behind.rotation), 90.0);
    tilted.backtrack = true;
    tilted.ground_coverage = 0.4;
    EXPECT_EQ(products::orient_tracker(tilted, 85.0, 20.0).rotation, 0.0);
}

TEST(SingleAxisTracker, SettingsOutsideTheirRangesAreAllReported) {
    tracker_axis axis;
    EXPECT_TRUE(products::tracker_axis_problems(axis).empty());
    axis.max_angle = 95.0;
    axis.ground_coverage = 0.0;
    axis.axis_tilt = -1.0;
    axis.cross_axis_slope = std::nan("");
    const auto problems = products::tracker_axis_problems(axis);
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("--axis-tilt -1"), std::string::npos);
    EXPECT_NE(problems[1].find("--max-angle 95"), std::string::npos);
    EXPECT_NE(problems[2].find("--gcr 0"), std::string::npos);
    EXPECT_NE(problems[3].find("--cross-axis-slope"), std::string::npos);
    tracker_axis stow;
    stow.stow_angle = 70.0;  // beyond the limit of 60
    ASSERT_EQ(products::tracker_axis_problems(stow).size(), 1u);
    stow.ground_coverage = 1.0;  // a ratio of 1 is allowed
    stow.stow_angle = -60.0;
    EXPECT_TRUE(products::tracker_axis_problems(stow).empty());
}

// One instant of the table below: the site, the instant and the weather.
struct instant {
    float location[3];
    int32_t date_time[6];
    float weather[2];
};

bool same_floats(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

TEST(SingleAxisTracker, TrackedSpectrumIsTheKestrumSunThenOneMarluxCall) {
    // Morning, noon, a southern evening, night, and four the exports reject
    // (latitude, pressure, month, hour 24 with minutes).
    const instant table[] = {
        {{30.0f, 15.0f, 1.0f}, {2026, 3, 20, 7, 15, 0}, {1012.0f, 25.0f}},
        {{43.61f, 3.88f, 1.0f}, {2026, 6, 21, 13, 0, 0}, {1012.0f, 25.0f}},
        {{-35.0f, 150.0f, 10.0f}, {2026, 12, 21, 18, 40, 0}, {900.0f, 30.0f}},
        {{60.0f, -120.0f, -8.0f}, {2026, 1, 1, 0, 0, 0}, {1012.0f, -20.0f}},
        {{95.0f, 0.0f, 0.0f}, {2026, 6, 21, 12, 0, 0}, {1012.0f, 25.0f}},
        {{10.0f, 10.0f, 1.0f}, {2026, 6, 21, 12, 0, 0}, {-3.0f, 25.0f}},
        {{10.0f, 10.0f, 1.0f}, {2026, 13, 21, 12, 0, 0}, {1012.0f, 25.0f}},
        {{10.0f, 10.0f, 1.0f}, {2026, 6, 21, 24, 5, 0}, {1012.0f, 25.0f}},
    };
    tracker_axis axis;
    axis.axis_azimuth = 170.0;
    axis.axis_tilt = 3.0;
    axis.max_angle = 55.0;
    axis.backtrack = true;
    axis.ground_coverage = 0.4;
    axis.stow_angle = -5.0;
    const products::tracker_frame frame = products::frame_of(axis);
    const float atmosphere[5] = {-1.0f, -1.0f, -1.0f, 0.2f, 2.0f};
    const float ground[12] = {-1.0f};
    int rejected = 0;
    for (const instant& at : table) {
        float sun[2], air[2], surface[2], band[3];
        int32_t days[2];
        const int32_t position = kestrum(at.location, at.date_time, at.weather, sun, air, days, surface, band);
        // What a caller of the two exports does by hand: the rows' surface
        // for the kestrum sun, then the spectrum on it (on the level surface
        // where there is no sun to face).
        float expected_surface[2] = {0.0f, 180.0f};
        products::tracker_orientation expected{};
        if (position == 0) {
            expected = products::orient_tracker(axis, static_cast<double>(sun[0]), static_cast<double>(sun[1]));
            expected_surface[0] = static_cast<float>(expected.surface_tilt);
            expected_surface[1] = static_cast<float>(expected.surface_aspect);
        }
        const float given_surface[2] = {expected_surface[0], expected_surface[1]};  // the call overwrites it
        float want[5][MARLUX_BANDS], got[5][MARLUX_BANDS];
        float want_sun[2], got_sun[2], want_air[2], got_air[2];
        int32_t want_days[2], got_days[2];
        const int32_t want_status =
            marlux(MARLUX_UNITS_ENERGY, at.location, at.date_time, at.weather, expected_surface, atmosphere, ground,
                   want[0], want[1], want[2], want[3], want[4], want_sun, want_air, want_days, band);
        products::tracked_sun tracked;
        const int32_t got_status =
            products::tracked_spectrum(frame, MARLUX_UNITS_ENERGY, at.location, at.date_time, at.weather, atmosphere,
                                       ground, got[0], got[1], got[2], got[3], got[4], got_sun, got_air, got_days,
                                       band, &tracked);
        EXPECT_EQ(got_status, want_status);
        EXPECT_EQ(tracked.status, position);
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(same_floats(got[k], want[k], MARLUX_BANDS)) << k;
        EXPECT_TRUE(same_floats(got_sun, want_sun, 2) && same_floats(got_air, want_air, 2));
        EXPECT_EQ(got_days[0], want_days[0]);
        if (position == 0) {
            EXPECT_TRUE(same_floats(tracked.sun_angles, sun, 2));
            EXPECT_EQ(tracked.surface.orientation.rotation, expected.rotation);
            EXPECT_EQ(tracked.surface.orientation.stowed, expected.stowed);
            EXPECT_TRUE(same_floats(&tracked.surface.tilt, &given_surface[0], 1));
            EXPECT_TRUE(same_floats(&tracked.surface.aspect, &given_surface[1], 1));
        } else {
            // The status names what was rejected, and no surface: none was given.
            ++rejected;
            EXPECT_EQ(got_status, position);
            EXPECT_EQ(got_status & (KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT), 0);
            EXPECT_TRUE(std::isnan(tracked.surface.orientation.rotation) && std::isnan(tracked.surface.tilt));
            EXPECT_FALSE(tracked.surface.orientation.stowed || tracked.surface.orientation.backtracking);
        }
    }
    EXPECT_EQ(rejected, 4);
}

TEST(SingleAxisTracker, FrameWorkedOutOnceGivesTheAxisOwnBits) {
    // Signed zeros included: -0 turns the frame's zero components' signs.
    const double axes[][2] = {{180.0, 0.0}, {-0.0, -0.0}, {0.0, 0.0}, {90.0, 30.0}, {-200.0, 89.5}, {360.0, 90.0}};
    for (const auto& heading : axes) {
        tracker_axis axis;
        axis.axis_azimuth = heading[0];
        axis.axis_tilt = heading[1];
        axis.max_angle = 90.0;
        const products::tracker_frame frame = products::frame_of(axis);
        for (double zenith : {0.0, 15.0, 60.0, 89.9, 95.0}) {
            for (double azimuth : {0.0, 90.0, 180.0, 270.0, 359.0}) {
                const auto once = products::orient_tracker(frame, zenith, azimuth);
                const auto each = products::orient_tracker(axis, zenith, azimuth);
                double tilt = 0.0, aspect = 0.0;
                products::surface_of_rotation(axis, each.rotation, tilt, aspect);
                EXPECT_EQ(std::memcmp(&once.surface_aspect, &aspect, sizeof aspect), 0) << heading[0];
                EXPECT_EQ(std::memcmp(&once.surface_tilt, &tilt, sizeof tilt), 0) << heading[0];
                EXPECT_EQ(once.true_tracking,
                          products::true_tracking_rotation(axis, zenith, azimuth)) << heading[0];
            }
        }
    }
}

}  // namespace
