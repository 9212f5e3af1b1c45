// The sun's day and the sun held below the horizon, as the derived products
// give them, against the kestrum export and against what the definitions
// require of them.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "products/capped_sun.h"
#include "products/solar_events.h"

namespace products {
namespace {

position_inputs at(float latitude, float longitude, float time_zone, int32_t year, int32_t month, int32_t day,
                   int32_t hour) {
    return {{latitude, longitude, time_zone}, {year, month, day, hour, 0, 0}, {1013.0f, 15.0f}};
}

// The zenith angle kestrum returns for a sun far below the horizon (local
// midnight at the equator) is the held one, whatever the weather.
TEST(CappedSun, IsTheZenithTheExportHoldsTheSunAt) {
    const float weathers[][2] = {{1013.0f, 15.0f}, {1012.0f, 25.0f}, {500.0f, -40.0f}, {0.0f, 0.0f}, {2000.0f, 100.0f}};
    for (const auto& weather : weathers) {
        position_inputs midnight = at(0.0f, 0.0f, 0.0f, 2026, 3, 20, 0);
        midnight.weather[0] = weather[0];
        midnight.weather[1] = weather[1];
        float sun_angles[2], air_masses[2], surface[2], shadowband[3];
        int32_t day_numbers[2];
        ASSERT_EQ(kestrum(midnight.location, midnight.date_time, midnight.weather, sun_angles, air_masses,
                          day_numbers, surface, shadowband),
                  0);
        EXPECT_TRUE(is_capped(sun_angles[0], capped_zenith(weather[0], weather[1])))
            << weather[0] << " mbar " << weather[1] << " C: " << sun_angles[0];
    }
    // The held elevation is 9 degrees below, less what refraction lifts it.
    EXPECT_NEAR(capped_zenith(1013.0f, 15.0f), 98.96, 0.01);
    EXPECT_FALSE(is_capped(98.0f, capped_zenith(1013.0f, 15.0f)));
}

// Where the site's clock runs ahead of the libraries', every time of the day
// moves by as much and the length of the day does not.
TEST(SolarDay, ClockShiftMovesTheTimesNotTheDay) {
    const civil_time date{2026, 3, 20, 0, 0, 0};
    const position_inputs noon = at(43.61f, 3.88f, 1.0f, 2026, 3, 20, 12);
    const solar_day standard = compute_solar_day(noon, 0.0, date);
    const solar_day summer = compute_solar_day(noon, 60.0, date);
    ASSERT_EQ(standard.status, 0);
    ASSERT_EQ(standard.sun, solar_day::kind::ordinary);
    EXPECT_EQ(summer.sunrise_minutes, standard.sunrise_minutes + 60.0);
    EXPECT_EQ(summer.sunset_minutes, standard.sunset_minutes + 60.0);
    EXPECT_EQ(summer.noon_minutes, standard.noon_minutes + 60.0);
    EXPECT_EQ(summer.day_length_hours, standard.day_length_hours);
    EXPECT_EQ(summer.date.day, 20);
    EXPECT_EQ(summer.date.hour, 0);
    // Near the equinox the day lasts about twelve hours, centred on noon.
    EXPECT_NEAR(standard.day_length_hours, 12.0, 0.25);
    EXPECT_NEAR((standard.sunrise_minutes + standard.sunset_minutes) / 2.0, standard.noon_minutes, 1.0);
}

TEST(SolarDay, PolarDaysAndRejectedInputs) {
    const solar_day night = compute_solar_day(at(80.0f, 0.0f, 0.0f, 2026, 12, 21, 12), 0.0, {2026, 12, 21});
    EXPECT_EQ(night.sun, solar_day::kind::never_rises);
    EXPECT_EQ(night.day_length_hours, 0.0);
    const solar_day midnight_sun = compute_solar_day(at(80.0f, 0.0f, 0.0f, 2026, 6, 21, 12), 0.0, {2026, 6, 21});
    EXPECT_EQ(midnight_sun.sun, solar_day::kind::never_sets);
    EXPECT_EQ(midnight_sun.day_length_hours, 24.0);
    // The engine's mask, as kestrum gives it, and nothing else computed.
    const solar_day rejected = compute_solar_day(at(95.0f, 0.0f, 0.0f, 2051, 6, 21, 12), 0.0, {2051, 6, 21});
    EXPECT_EQ(rejected.status, KESTRUM_BAD_LATITUDE | KESTRUM_BAD_YEAR);
    EXPECT_EQ(rejected.noon_minutes, 0.0);
}

}  // namespace
}  // namespace products
