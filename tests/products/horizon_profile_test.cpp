// The horizon profile: its sky view ratio against closed forms and against
// an integration of its own over the plane's hemisphere, the skyline
// between its points, the file read strictly, the spectrum behind it and
// under it against the export and the parts, and sunrise over it against
// spherical astronomy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kestrum.h"
#include "marlux.h"
#include "products/horizon_profile.h"
#include "products/plane_parts.h"
#include "products/solar_events.h"

namespace {

using products::horizon_profile;

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

horizon_profile profile_of(const std::vector<double>& azimuth, const std::vector<double>& elevation) {
    std::string why;
    auto p = products::horizon_from_points(azimuth.data(), elevation.data(), azimuth.size(), "horizon", why);
    EXPECT_TRUE(p) << why;
    return p ? *p : horizon_profile{};
}

TEST(HorizonProfile, ConstantSkylineOnAHorizontalPlaneLeavesCosSquared) {
    for (double h : {0.0, 2.0, 10.0, 30.0, 60.0, 85.0}) {
        // One point, and a ring of equal points: the same skyline.
        for (const horizon_profile& p : {profile_of({100.0}, {h}), profile_of({0, 90, 180, 270}, {h, h, h, h})}) {
            const double c = std::cos(h * degree);
            EXPECT_NEAR(products::horizon_sky_view(p, 0.0, 180.0), c * c, 1e-6) << "h " << h;
        }
    }
    EXPECT_EQ(products::horizon_sky_view(profile_of({0.0}, {0.0}), 40.0, 180.0), 1.0);
    EXPECT_EQ(products::horizon_sky_view(profile_of({0.0, 200.0}, {-3.0, 0.0}), 40.0, 180.0), 1.0);
}

// A vertical plane in front of a skyline of constant elevation h sees
// 2 * integral from h to pi/2 of cos^2 e de of its pi/2: 1 - (2h + sin 2h)/pi.
TEST(HorizonProfile, ConstantSkylineOnAVerticalPlane) {
    for (double aspect : {0.0, 135.0, 270.0}) {
        for (double h : {5.0, 25.0, 50.0}) {
            const double expected = 1.0 - (2.0 * h * degree + std::sin(2.0 * h * degree)) / pi;
            EXPECT_NEAR(products::horizon_sky_view(profile_of({10.0}, {h}), 90.0, aspect), expected, 1e-6)
                << "aspect " << aspect << " h " << h;
        }
    }
}

// The integral over the plane's visible sky taken another way: for each of
// many azimuths, Simpson's rule in elevation from the skyline to the zenith,
// split where the cosine of incidence changes sign (found by bisection).
double integrated_sky_view(const horizon_profile& p, double tilt, double aspect) {
    const double t = tilt * degree;
    const auto cosine = [&](double phi, double e) {
        return std::sin(t) * std::cos(e) * std::cos(phi - aspect * degree) + std::cos(t) * std::sin(e);
    };
    const auto simpson = [&](double phi, double lo, double hi) {
        if (hi <= lo) return 0.0;
        const int n = 400;
        const double step = (hi - lo) / n;
        double sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double e = lo + i * step;
            const double f = std::max(0.0, cosine(phi, e)) * std::cos(e);
            sum += f * ((i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2));
        }
        return sum * step / 3.0;
    };
    const int steps = 9000;
    double seen = 0.0;
    double whole = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double phi = (k + 0.5) * 2.0 * pi / steps;
        const double h = std::max(0.0, products::horizon_elevation(p, phi / degree)) * degree;
        // The sign change of the cosine in (0, pi/2), if any.
        double cut = -1.0;
        if ((cosine(phi, 0.0) > 0.0) != (cosine(phi, pi / 2) > 0.0)) {
            double lo = 0.0, hi = pi / 2;
            for (int i = 0; i < 80; ++i) {
                const double mid = 0.5 * (lo + hi);
                ((cosine(phi, mid) > 0.0) == (cosine(phi, lo) > 0.0) ? lo : hi) = mid;
            }
            cut = 0.5 * (lo + hi);
        }
        const auto span = [&](double lo, double hi) {
            if (cut > lo && cut < hi) return simpson(phi, lo, cut) + simpson(phi, cut, hi);
            return simpson(phi, lo, hi);
        };
        seen += span(h, pi / 2);
        whole += span(0.0, pi / 2);
    }
    return seen / whole;
}

TEST(HorizonProfile, SkyViewAgreesWithAnIntegrationOverTheHemisphere) {
    // Hills to the south-east, a building to the west, open to the north.
    const horizon_profile p = profile_of({0, 60, 110, 150, 200, 250, 262, 290, 330}, {2, 4, 18, 12, 6, 35, 35, 3, 0});
    const struct {
        double tilt, aspect;
    } planes[] = {{0, 180}, {20, 180}, {35, 200}, {60, 250}, {90, 110}, {120, 300}, {170, 30}};
    for (const auto& plane : planes) {
        EXPECT_NEAR(products::horizon_sky_view(p, plane.tilt, plane.aspect),
                    integrated_sky_view(p, plane.tilt, plane.aspect), 2e-6)
            << "tilt " << plane.tilt << " aspect " << plane.aspect;
    }
}

TEST(HorizonProfile, SkylineIsStraightBetweenPointsAndWraps) {
    const horizon_profile p = profile_of({10, 90, 350}, {5, 15, 25});
    const struct {
        double azimuth, elevation;
    } cases[] = {{10, 5},  {50, 10}, {90, 15}, {220, 20}, {350, 25}, {355, 20}, {0, 15},
                 {5, 10},  {-5, 20}, {370, 5}, {810, 15}, {-350, 5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(products::horizon_elevation(p, c.azimuth), c.elevation, 1e-9) << "azimuth " << c.azimuth;
    }
    const horizon_profile closed = profile_of({0, 180, 360}, {4, 8, 6});
    EXPECT_NEAR(products::horizon_elevation(closed, 270), 7.0, 1e-12);
    EXPECT_NEAR(products::horizon_elevation(closed, 0), 4.0, 1e-12);
    EXPECT_NEAR(products::horizon_elevation(profile_of({42}, {7}), 300), 7.0, 0.0);
}

TEST(HorizonProfile, FileIsReadStrictly) {
    const struct {
        const char* text;
        const char* message;  // empty: read, with `points` points
        std::size_t points;
    } cases[] = {
        {"azimuth,elevation\n0,3\n90,5.5\r\n180,2\n", "", 3},
        {"# surveyed 2026\n\n10,1\n  200 , 4 \n# end\n", "", 2},
        {"\xEF\xBB\xBF" "az_deg,el_deg\r\n0,0\r\n", "", 1},
        {"0,3\n90,5x\n", "h.csv line 2, field 2 (elevation): '5x' is not a decimal number", 0},
        {"0,3\nnorth,5\n", "h.csv line 2, field 1 (azimuth): 'north' is not a decimal number", 0},
        {"0,3,1\n", "h.csv line 1: expected two comma-separated fields, azimuth and elevation (degrees), found 3", 0},
        {"0\n", "h.csv line 1: expected two comma-separated fields", 0},
        {"0,3\n90,95\n", "h.csv line 2, field 2 (elevation): elevation 95 is outside -90..90", 0},
        {"0,3\n361,5\n", "h.csv line 2, field 1 (azimuth): azimuth 361 is outside 0..360", 0},
        {"0,3\n90,5\n90,6\n", "h.csv line 3, field 1 (azimuth): azimuth 90 does not follow 90: azimuths must rise", 0},
        {"100,3\n20,5\n", "h.csv line 2, field 1 (azimuth): azimuth 20 does not follow 100", 0},
        {"0,nan\n", "h.csv line 1, field 2 (elevation): 'nan' is not a decimal number", 0},
        {"azimuth,elevation\nazimuth,elevation\n", "h.csv line 2, field 1 (azimuth): 'azimuth' is not", 0},
        {"# nothing\n", "h.csv: a horizon profile needs at least one azimuth,elevation line", 0},
        {"", "h.csv: a horizon profile needs at least one", 0},
        {"0,\"3\n", "h.csv line 1: the line has an unclosed quote", 0},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto p = products::parse_horizon_profile(c.text, "h.csv", why);
        if (c.message[0] == '\0') {
            ASSERT_TRUE(p) << c.text << ": " << why;
            EXPECT_EQ(p->azimuth.size(), c.points) << c.text;
        } else {
            EXPECT_FALSE(p) << c.text;
            EXPECT_EQ(why.rfind(c.message, 0), 0u) << c.text << ": " << why;
        }
    }
    std::string why;
    const double az[] = {0, 400}, el[] = {1, 2};
    EXPECT_FALSE(products::horizon_from_points(az, el, 2, "horizon", why));
    EXPECT_EQ(why, "horizon: point 2: azimuth 400 is outside 0..360");
    EXPECT_FALSE(products::horizon_from_points(az, el, 0, "horizon", why));
    EXPECT_EQ(why, "horizon: a horizon profile needs at least one point");
}

struct call {
    int32_t units;
    float location[3];
    int32_t date_time[6];
    float surface[2];
};

struct outputs {
    int32_t status;
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extra[MARLUX_BANDS], global[MARLUX_BANDS], axis[MARLUX_BANDS];
    float sun[2], masses[2], shadowband[3], surface[2];
    int32_t days[2];
};

const float weather[2] = {1013.0f, 15.0f};
const float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.12f, 1.4f};
const float reflectance[12] = {0.3f, 0.5f, 0.7f, 1.0f, 2.0f, 4.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.25f, 0.2f};

outputs export_call(const call& c) {
    outputs o{};
    std::memcpy(o.surface, c.surface, sizeof o.surface);
    o.status = marlux(c.units, c.location, c.date_time, weather, o.surface, atmosphere, reflectance, o.diffuse,
                      o.direct, o.extra, o.global, o.axis, o.sun, o.masses, o.days, o.shadowband);
    return o;
}

outputs horizon_call(const horizon_profile& p, const call& c, products::horizon_outcome* outcome) {
    outputs o{};
    std::memcpy(o.surface, c.surface, sizeof o.surface);
    o.status = products::spectrum_under_horizon(p, c.units, c.location, c.date_time, weather, o.surface, atmosphere,
                                                reflectance, o.diffuse, o.direct, o.extra, o.global, o.axis, o.sun,
                                                o.masses, o.days, o.shadowband, outcome);
    return o;
}

const call calls[] = {
    {1, {47.5f, 8.75f, 1.0f}, {2026, 6, 21, 12, 0, 0}, {0.0f, 180.0f}},
    {2, {47.5f, 8.75f, 1.0f}, {2026, 6, 21, 6, 10, 0}, {30.0f, 180.0f}},
    {3, {-33.9f, 18.4f, 2.0f}, {2026, 12, 21, 17, 30, 0}, {55.0f, 300.0f}},
    {1, {-33.9f, 18.4f, 2.0f}, {2026, 3, 1, 9, 0, 0}, {-1.0f, 180.0f}},
    {1, {64.8f, -147.7f, -9.0f}, {2026, 6, 1, 23, 30, 0}, {90.0f, 0.0f}},
    {2, {0.0f, 0.0f, 0.0f}, {2026, 3, 20, 0, 0, 0}, {20.0f, 90.0f}},
    {1, {40.0f, -3.7f, 1.0f}, {2026, 1, 10, 13, 0, 0}, {150.0f, 10.0f}},
};

TEST(HorizonProfile, ASkylineThatHidesNothingLeavesTheExportsBits) {
    for (const horizon_profile& p : {profile_of({0.0}, {0.0}), profile_of({0, 90, 250}, {0, -2, -0.5})}) {
        for (const call& c : calls) {
            const outputs expected = export_call(c);
            products::horizon_outcome outcome;
            const outputs got = horizon_call(p, c, &outcome);
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof expected), 0);
            EXPECT_FALSE(outcome.recomposed);
            EXPECT_FALSE(outcome.blocked);
        }
    }
}

// A peak in front of the sun: no direct light, and the plane's spectra are
// its parts without beam and circumsolar light, the isotropic sky reduced
// by the peak's share; what was removed is those parts' worth.
TEST(HorizonProfile, APeakInFrontOfTheSunBlocksItsBeam) {
    for (const call& c : calls) {
        const outputs open = export_call(c);
        if (open.global[60] <= 0.0f) continue;
        const double sun_azimuth = open.sun[1];
        const double sun_elevation = 90.0 - open.sun[0];
        if (sun_azimuth < 10.0 || sun_azimuth > 350.0) continue;
        const double top = sun_elevation + 2.0;
        const std::vector<double> az = {sun_azimuth - 4.0, sun_azimuth - 3.0, sun_azimuth + 3.0, sun_azimuth + 4.0};
        const std::vector<double> el = {0.0, top, top, 0.0};
        const horizon_profile peak = profile_of(az, el);

        products::horizon_outcome outcome;
        const outputs got = horizon_call(peak, c, &outcome);
        ASSERT_EQ(got.status, 0);
        EXPECT_TRUE(outcome.blocked);
        EXPECT_TRUE(outcome.recomposed);
        EXPECT_LE(outcome.sky_view, 1.0);
        for (float d : got.direct) EXPECT_EQ(d, 0.0f);

        // The parts of the same call, unchanged, in energy units.
        products::spectral_inputs in;
        in.units = MARLUX_UNITS_ENERGY;
        std::memcpy(in.position.location, c.location, sizeof c.location);
        std::memcpy(in.position.date_time, c.date_time, sizeof c.date_time);
        std::memcpy(in.position.weather, weather, sizeof weather);
        std::memcpy(in.surface, c.surface, sizeof c.surface);
        std::memcpy(in.atmosphere, atmosphere, sizeof atmosphere);
        products::plane_spectra whole;
        products::spectra_in_parts(in, reflectance, {}, whole);
        float unit_global[MARLUX_BANDS], unit_diffuse[MARLUX_BANDS];
        products::sum_on_plane(whole.parts, c.units, unit_diffuse, unit_global);
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            const double removed = double(whole.parts.beam[i]) + whole.parts.circumsolar[i] +
                                   (1.0 - outcome.sky_view) * whole.parts.isotropic[i];
            float in_units[MARLUX_BANDS] = {};
            in_units[i] = 1.0f;
            products::energy_to_units(c.units, in_units);  // the band's unit factor
            const double expected = unit_global[i] - removed * in_units[i];
            EXPECT_NEAR(got.global[i], expected, 1e-5 * unit_global[i] + 1e-20) << "band " << i;
            EXPECT_LE(got.diffuse[i], open.diffuse[i]) << "band " << i;
        }
    }
}

// Sunrise over a skyline of constant elevation h: the hour angle H of the
// sun's centre at elevation h, cos H = (sin h - sin lat sin dec) / (cos lat
// cos dec), before solar noon; the refraction at 10 degrees (about 5') and
// the declination's change within the day make up the tolerance.
TEST(HorizonProfile, SunriseOverASkylineFollowsSphericalAstronomy) {
    const struct {
        float latitude, longitude, zone;
        int month, day;
    } days[] = {{40.0f, -3.7f, 1.0f, 3, 20}, {52.0f, 13.4f, 1.0f, 6, 21}, {-33.9f, 18.4f, 2.0f, 6, 21}};
    for (const auto& d : days) {
        products::position_inputs noon;
        noon.location[0] = d.latitude;
        noon.location[1] = d.longitude;
        noon.location[2] = d.zone;
        const int32_t at_noon[6] = {2026, d.month, d.day, 12, 0, 0};
        std::memcpy(noon.date_time, at_noon, sizeof at_noon);
        noon.weather[0] = 1013.0f;
        noon.weather[1] = 15.0f;
        const products::solar_day sun = products::compute_solar_day(noon, 0.0, {2026, d.month, d.day, 0, 0, 0});
        const double h = 10.0 * degree, lat = d.latitude * degree, dec = sun.declination * degree;
        const double hour_angle = std::acos((std::sin(h) - std::sin(lat) * std::sin(dec)) / (std::cos(lat) * std::cos(dec)));
        const double expected_rise = sun.noon_minutes - hour_angle / degree * 4.0;
        const double expected_set = sun.noon_minutes + hour_angle / degree * 4.0;
        const products::horizon_sun_times t = products::horizon_sun_times_of(profile_of({0.0}, {10.0}), noon, 0.0);
        ASSERT_EQ(t.status, 0);
        ASSERT_TRUE(t.rises && t.sets);
        EXPECT_NEAR(t.sunrise_minutes, expected_rise, 2.0) << d.latitude;
        EXPECT_NEAR(t.sunset_minutes, expected_set, 2.0) << d.latitude;
        // A flat skyline: up a few minutes before the centre reaches the
        // horizon without refraction (the engine's sunrise), down after.
        const products::horizon_sun_times flat = products::horizon_sun_times_of(profile_of({0.0}, {0.0}), noon, 0.0);
        EXPECT_GT(flat.sunrise_minutes, sun.sunrise_minutes - 8.0);
        EXPECT_LT(flat.sunrise_minutes, sun.sunrise_minutes);
        EXPECT_GT(flat.sunset_minutes, sun.sunset_minutes);
        EXPECT_LT(flat.sunset_minutes, sun.sunset_minutes + 8.0);
    }
    // A winter's day far north behind a high ridge: the sun never clears it.
    products::position_inputs north;
    north.location[0] = 62.0f;
    north.location[2] = 1.0f;
    const int32_t winter[6] = {2026, 12, 21, 12, 0, 0};
    std::memcpy(north.date_time, winter, sizeof winter);
    north.weather[0] = 1013.0f;
    north.weather[1] = 0.0f;
    const products::horizon_sun_times hidden = products::horizon_sun_times_of(profile_of({0.0}, {20.0}), north, 0.0);
    EXPECT_FALSE(hidden.rises);
    EXPECT_FALSE(hidden.sets);
    EXPECT_FALSE(hidden.always_above);
}

}  // namespace
