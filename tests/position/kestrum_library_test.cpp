// The kestrum shared library as a caller sees it: loaded by path, its one
// exported function, the status bits under its fixed selection, the outputs on
// success and on failure, and inputs read before outputs are written.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "canonical_nan.h"
#include "kestrum_export.h"
#include "reference_sun.h"
#include "symbol_table.h"

namespace {

using KestrumLibrary = KestrumExport;
using inputs = kestrum_inputs;
using outputs = kestrum_outputs;

TEST_F(KestrumLibrary, ExportsOnlyKestrum) {
    EXPECT_EQ(exported_names(KESTRUM_LIBRARY_PATH), std::set<std::string>{"kestrum"});
}

TEST_F(KestrumLibrary, ValidCallGivesTheSunAndTheFixedOutputs) {
    const outputs out = run(inputs{});
    ASSERT_EQ(out.status, 0);
    const reference::sun s = reference::at(2000, 6, 21, 19.0, -105.0);
    const double zenith = reference::deg(std::acos(
        std::cos(reference::rad(40)) * std::cos(reference::rad(s.declination)) * std::cos(reference::rad(s.hour_angle)) +
        std::sin(reference::rad(40)) * std::sin(reference::rad(s.declination))));
    EXPECT_NEAR(out.sun_angles[0], zenith - 0.0048, 0.03) << "refracted zenith angle";
    EXPECT_GT(out.sun_angles[1], 170.0f) << "late morning, close to south";
    EXPECT_LT(out.sun_angles[1], 180.0f);
    EXPECT_NEAR(out.air_masses[0], 1.0 / std::cos(reference::rad(out.sun_angles[0])), 2e-3);
    EXPECT_NEAR(out.air_masses[1], out.air_masses[0], 1e-6);
    EXPECT_EQ(out.day_numbers[0], 173);
    EXPECT_EQ(out.day_numbers[1], 0);
    EXPECT_EQ(out.surface[0], 0.0f);
    EXPECT_EQ(out.surface[1], 180.0f);
    EXPECT_EQ(out.shadowband[0], static_cast<float>(7.6));
    EXPECT_EQ(out.shadowband[1], static_cast<float>(31.7));
    EXPECT_EQ(out.shadowband[2], static_cast<float>(0.04));
}

TEST_F(KestrumLibrary, NightGivesTheSentinels) {
    inputs in;
    in.date_time[3] = 0;  // midnight: the sun far below the horizon
    const outputs out = run(in);
    ASSERT_EQ(out.status, 0);
    // The capped geometric elevation -9, lifted by the tangent band's 131 arc
    // seconds of refraction.
    EXPECT_NEAR(out.sun_angles[0], 99.0 - 283.0 / 288.0 * 20.774 / std::tan(reference::rad(9)) / 3600.0, 1e-4);
    EXPECT_EQ(out.air_masses[0], -1.0f);
    EXPECT_EQ(out.air_masses[1], -1.0f);
}

// Under its fixed selection the export validates the date in month form, the
// time, the site, pressure and temperature; interval, surface and shadowband
// hold passing defaults.
TEST_F(KestrumLibrary, StatusBits) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct { const char* what; void (*change)(inputs&); int32_t expected; } cases[] = {
        {"year 1949", [](inputs& in) { in.date_time[0] = 1949; }, KESTRUM_BAD_YEAR},
        {"24:00:00", [](inputs& in) { in.date_time[3] = 24; }, 0},
        {"24:01:00", [](inputs& in) { in.date_time[3] = 24; in.date_time[4] = 1; }, 0x30},
        {"pressure 2000", [](inputs& in) { in.weather[0] = 2000.0f; }, 0},
        {"pressure above 2000", [](inputs& in) { in.weather[0] = std::nextafter(2000.0f, 3000.0f); }, 0x1000},
        {"pressure -0.5", [](inputs& in) { in.weather[0] = -0.5f; }, 0x1000},
        {"temperature 100", [](inputs& in) { in.weather[1] = 100.0f; }, 0},
        {"temperature -100", [](inputs& in) { in.weather[1] = -100.0f; }, 0},
        {"temperature above 100", [](inputs& in) { in.weather[1] = std::nextafter(100.0f, 200.0f); }, 0x800},
        {"temperature below -100", [](inputs& in) { in.weather[1] = std::nextafter(-100.0f, -200.0f); }, 0x800},
        {"month 13 and minute 60", [](inputs& in) { in.date_time[1] = 13; in.date_time[4] = 60; }, 0x22},
        {"NaN time zone", [](inputs& in) { in.location[2] = kNaN; }, KESTRUM_BAD_TIME_ZONE},
        {"NaN pressure", [](inputs& in) { in.weather[0] = kNaN; }, KESTRUM_BAD_PRESSURE},
        {"every input bad", [](inputs& in) {
             in.location[0] = 91.0f; in.location[1] = -181.0f; in.location[2] = 13.0f;
             for (int i = 0; i < 6; ++i) in.date_time[i] = -1;
             in.weather[0] = -1.0f; in.weather[1] = 101.0f;
         }, 0x1EF7},
    };
    for (const auto& c : cases) {
        inputs in;
        c.change(in);
        EXPECT_EQ(run(in).status, c.expected) << c.what;
    }
}

TEST_F(KestrumLibrary, FailureStillWritesEveryOutput) {
    inputs in;
    in.date_time[0] = 1949;
    const outputs out = run(in);
    ASSERT_EQ(out.status, KESTRUM_BAD_YEAR);
    EXPECT_EQ(out.day_numbers[0], -999);
    EXPECT_EQ(out.day_numbers[1], 0);
    for (float v : {out.sun_angles[0], out.sun_angles[1], out.air_masses[0], out.air_masses[1]}) {
        EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(out.surface[0], 0.0f);
    EXPECT_EQ(out.surface[1], 180.0f);
    EXPECT_EQ(out.shadowband[0], static_cast<float>(7.6));
    EXPECT_EQ(out.shadowband[1], static_cast<float>(31.7));
    EXPECT_EQ(out.shadowband[2], static_cast<float>(0.04));
}

// Outputs sharing storage with the inputs: every input is read before any
// output is written, so the results are those of separate arrays.
TEST_F(KestrumLibrary, OutputsMayAliasInputs) {
    const outputs separate = run(inputs{});
    {
        inputs in;
        float surface[2], shadowband[3];
        const int32_t status = call_(in.location, in.date_time, in.weather, in.location, in.weather, in.date_time,
                                     surface, shadowband);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(in.location[0], separate.sun_angles[0]);
        EXPECT_EQ(in.location[1], separate.sun_angles[1]);
        EXPECT_EQ(in.weather[0], separate.air_masses[0]);
        EXPECT_EQ(in.weather[1], separate.air_masses[1]);
        EXPECT_EQ(in.date_time[0], separate.day_numbers[0]);
        EXPECT_EQ(in.date_time[1], separate.day_numbers[1]);
    }
    {
        // One float array behind every float argument, written last by shadowband.
        inputs in;
        float shared[3] = {in.location[0], in.location[1], in.location[2]};
        float weather_and_masses[2] = {in.weather[0], in.weather[1]};
        int32_t days[2];
        const int32_t status = call_(shared, in.date_time, weather_and_masses, shared, weather_and_masses, days,
                                     shared + 1, shared);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(days[0], separate.day_numbers[0]);
        EXPECT_EQ(weather_and_masses[0], separate.air_masses[0]);
        EXPECT_EQ(shared[0], separate.shadowband[0]);
        EXPECT_EQ(shared[1], separate.shadowband[1]);
        EXPECT_EQ(shared[2], separate.shadowband[2]);
    }
}

// Every NaN an output can carry leaves as the one quiet NaN 0x7fc00000: the
// sign and payload a platform's arithmetic gives differ (x86-64 makes
// 0xffc00000, aarch64 0x7fc00000). Other values pass bit for bit.
TEST(CanonicalNan, EveryNanBecomesTheOneQuietNan) {
    struct { uint32_t in, out; } cases[] = {
        {0xffc00000u, 0x7fc00000u},  // x86-64's default NaN
        {0x7fc00000u, 0x7fc00000u},
        {0x7fc00001u, 0x7fc00000u},  // payload
        {0x7f800001u, 0x7fc00000u},  // signalling
        {0xff800001u, 0x7fc00000u},
        {0xffffffffu, 0x7fc00000u},
        {0x7f800000u, 0x7f800000u},  // infinities, zeros, a subnormal, the largest float stay
        {0xff800000u, 0xff800000u},
        {0x80000000u, 0x80000000u},
        {0x00000000u, 0x00000000u},
        {0x00000001u, 0x00000001u},
        {0x7f7fffffu, 0x7f7fffffu},
        {0x3f800000u, 0x3f800000u},
    };
    for (const auto& c : cases) {
        float value;
        std::memcpy(&value, &c.in, sizeof value);
        const float result = canonical_nan(value);
        uint32_t word;
        std::memcpy(&word, &result, sizeof word);
        EXPECT_EQ(word, c.out) << std::hex << c.in;
    }
}

// Through the export, on inputs at and beyond every edge: no float output is
// a NaN other than 0x7fc00000.
TEST_F(KestrumLibrary, NoOtherNanLeaves) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float edges[] = {kNaN, -kNaN, kInf, -kInf, 0.0f, -0.0f, 1e-45f, 90.0f, -90.0f, 180.0f,
                           -180.0f, 12.0f, 2000.0f, -100.0f, 100.0f, 1e30f};
    for (int slot = 0; slot < 5; ++slot) {
        for (float edge : edges) {
            inputs in;
            float* field = slot < 3 ? &in.location[slot] : &in.weather[slot - 3];
            *field = edge;
            const outputs out = run(in);
            for (float v : {out.sun_angles[0], out.sun_angles[1], out.air_masses[0], out.air_masses[1],
                            out.surface[0], out.surface[1], out.shadowband[0], out.shadowband[1],
                            out.shadowband[2]}) {
                if (v != v) {
                    uint32_t word;
                    std::memcpy(&word, &v, sizeof word);
                    EXPECT_EQ(word, CANONICAL_NAN_BITS) << "input " << slot << " = " << edge;
                }
            }
        }
    }
}

}  // namespace
