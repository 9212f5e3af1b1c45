// The standard atmosphere's pressure against the published table of the
// international standard atmosphere (pressure in hPa at geopotential
// altitude), and the accepted elevations' ends.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "products/option_messages.h"
#include "products/standard_atmosphere.h"

namespace products {
namespace {

TEST(StandardAtmosphere, PressureFollowsTheStandardTable) {
    struct row {
        float metres;
        double hectopascals;
    };
    // The ICAO standard atmosphere's table (geopotential metres, Pa / 100).
    const row table[] = {{-500.0f, 1074.775}, {0.0f, 1013.25}, {1000.0f, 898.746}, {2000.0f, 794.952},
                         {5000.0f, 540.199},  {11000.0f, 226.321}};
    for (const row& r : table) {
        SCOPED_TRACE(r.metres);
        EXPECT_NEAR(static_cast<double>(standard_pressure(r.metres)), r.hectopascals, 0.02);
    }
    EXPECT_EQ(standard_pressure(0.0f), 1013.25f);
}

TEST(StandardAtmosphere, ElevationsOutsideTheTableAreRefusedWithTheirValue) {
    EXPECT_EQ(elevation_range_message(highest_elevation + 1.0f),
              "elevation (--elevation) 11001 is outside the accepted range -500..11000 m");
    EXPECT_EQ(elevation_range_message(-600.5f),
              "elevation (--elevation) -600.5 is outside the accepted range -500..11000 m");
}

// The reflectance reader reads its numbers with the reader it is given, so
// that a front end that reads numbers its own way gets the same checks.
TEST(ReflectanceText, NumbersAreReadByTheGivenReader) {
    const decimal_reader halves = [](const std::string& text, float& value) {
        if (text == "half") {
            value = 0.5f;
            return true;
        }
        return false;
    };
    std::array<float, 12> ground{};
    ground[0] = -1.0f;
    std::string why;
    ASSERT_TRUE(read_reflectance({"half"}, halves, ground, why)) << why;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(ground[i], 0.5f);
    EXPECT_FALSE(read_reflectance({"0.5"}, halves, ground, why));
    EXPECT_EQ(why.rfind("--reflectance: '0.5' is not a number; give one value", 0), 0u) << why;
    // No items leave the built-in table as it was.
    std::array<float, 12> built_in{};
    built_in[0] = -1.0f;
    ASSERT_TRUE(read_reflectance({}, halves, built_in, why));
    EXPECT_EQ(built_in[0], -1.0f);
}

}  // namespace
}  // namespace products
