// The input checks and the table of limits against the two exports: what the
// libraries accept and reject is their own word, so every expectation here
// comes from a call of kestrum() or marlux().
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/input_checks.h"
#include "products/input_defaults.h"
#include "products/input_limits.h"
#include "products/input_messages.h"
#include "products/model_tables.h"

namespace products {
namespace {

// A valid marlux call: a summer afternoon in the south of France.
spectral_inputs valid_call() {
    spectral_inputs in;
    in.units = MARLUX_UNITS_ENERGY;
    in.position = {{43.61f, 3.88f, 1.0f}, {2026, 6, 21, 13, 0, 0}, {1012.0f, 25.0f}};
    in.surface[0] = 30.0f;
    in.surface[1] = 180.0f;
    const float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.08f, 2.0f};
    for (int i = 0; i < 5; ++i) in.atmosphere[i] = atmosphere[i];
    return in;
}

struct export_result {
    int32_t status = 0;
    float axis[MARLUX_BANDS];
    float global[MARLUX_BANDS];
    int32_t day_numbers[2];
};

export_result call_marlux(const spectral_inputs& in) {
    export_result r;
    float surface[2] = {in.surface[0], in.surface[1]};
    const float ground[12] = {-1.0f};
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    r.status = marlux(in.units, in.position.location, in.position.date_time, in.position.weather, surface,
                      in.atmosphere, ground, diffuse, direct, extraterrestrial, r.global, r.axis, sun_angles,
                      air_masses, r.day_numbers, shadowband);
    return r;
}

int32_t call_kestrum(const position_inputs& in) {
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    return kestrum(in.location, in.date_time, in.weather, sun_angles, air_masses, day_numbers,
                   surface, shadowband);
}

// The input a limit is about, in a call.
float* float_input(spectral_inputs& in, input_field field) {
    switch (field) {
        case input_field::time_zone: return &in.position.location[2];
        case input_field::latitude: return &in.position.location[0];
        case input_field::longitude: return &in.position.location[1];
        case input_field::pressure: return &in.position.weather[0];
        case input_field::temperature: return &in.position.weather[1];
        case input_field::tilt: return &in.surface[0];
        case input_field::aspect: return &in.surface[1];
        case input_field::aerosol_depth: return &in.atmosphere[3];
        case input_field::water_vapour: return &in.atmosphere[4];
        case input_field::asymmetry: return &in.atmosphere[1];
        default: return nullptr;
    }
}

int32_t* int_input(spectral_inputs& in, input_field field) {
    switch (field) {
        case input_field::year: return &in.position.date_time[0];
        case input_field::month: return &in.position.date_time[1];
        case input_field::day: return &in.position.date_time[2];
        case input_field::hour: return &in.position.date_time[3];
        case input_field::minute: return &in.position.date_time[4];
        case input_field::second: return &in.position.date_time[5];
        case input_field::units: return &in.units;
        default: return nullptr;
    }
}

// The export's verdict on a call, in the checks' terms: a negative status is
// one model rejection, a positive one the engine's mask.
spectral_verdict export_verdict(const spectral_inputs& in) {
    const int32_t status = call_marlux(in).status;
    spectral_verdict v;
    if (status == MARLUX_BAD_UNITS) v.model = rejects_units;
    if (status == MARLUX_BAD_AEROSOL_DEPTH) v.model = rejects_aerosol_depth;
    if (status == MARLUX_BAD_WATER_VAPOUR) v.model = rejects_water_vapour;
    if (status == MARLUX_BAD_ASYMMETRY) v.model = rejects_asymmetry;
    if (status > 0) v.engine = status;
    return v;
}

// Each limit's bounds, and the values just beyond them, as the libraries
// judge them: on the bound accepted (or rejected, for an open range), one
// step beyond rejected with the limit's own bit, and NaN rejected.
TEST(InputLimits, BoundsAreTheLibrariesOwn) {
    bool any = false;
    for (const input_limit& limit : input_limits()) {
        if (limit.field == input_field::none) continue;  // not an input of either export
        SCOPED_TRACE(limit.what);
        any = true;
        const auto judge = [&limit](auto set) {
            spectral_inputs in = valid_call();
            set(in);
            const spectral_verdict v = export_verdict(in);
            const uint32_t bits = limit.checked_by == input_limit::source::model ? v.model
                                                                                  : static_cast<uint32_t>(v.engine);
            // A sole rejection, and only this limit's.
            EXPECT_TRUE(bits == 0 || bits == limit.bit) << bits;
            EXPECT_TRUE(limit.checked_by == input_limit::source::model ? v.engine == 0 : v.model == 0);
            // kestrum, which takes no surface, judges the site, instant and
            // weather as marlux does.
            if (limit.field != input_field::tilt && limit.field != input_field::aspect && v.model == 0) {
                EXPECT_EQ(call_kestrum(in.position), v.engine);
            }
            return bits == limit.bit;
        };
        spectral_inputs probe = valid_call();
        if (int_input(probe, limit.field) != nullptr) {
            const auto at = [&](double value) {
                return judge([&](spectral_inputs& in) { *int_input(in, limit.field) = static_cast<int32_t>(value); });
            };
            EXPECT_FALSE(at(limit.low));
            EXPECT_FALSE(at(limit.high));
            EXPECT_TRUE(at(limit.low - 1));
            EXPECT_TRUE(at(limit.high + 1));
            continue;
        }
        const auto at = [&](float value) {
            return judge([&](spectral_inputs& in) { *float_input(in, limit.field) = value; });
        };
        const float low = static_cast<float>(limit.low);
        const float high = static_cast<float>(limit.high);
        EXPECT_EQ(at(low), limit.open);
        EXPECT_EQ(at(high), limit.open);
        EXPECT_TRUE(at(std::nextafter(low, -INFINITY)));
        EXPECT_TRUE(at(std::nextafter(high, INFINITY)));
        EXPECT_TRUE(at(std::numeric_limits<float>::quiet_NaN()));
    }
    EXPECT_TRUE(any);
}

// Several rejected inputs in one call: the checks name all of them, where
// the export stops at the first of the model's and reaches the engine only
// when the model's pass. Each part is the export's word on that part alone.
TEST(InputChecks, EveryRejectionAtOnce) {
    struct bad_case {
        const char* name;
        void (*spoil)(spectral_inputs&);
    };
    const bad_case cases[] = {
        {"nothing", [](spectral_inputs&) {}},
        {"the built-in asymmetry", [](spectral_inputs& in) { in.atmosphere[1] = -1.0f; }},
        {"site and surface",
         [](spectral_inputs& in) {
             in.position.location[0] = 95.0f;
             in.position.weather[0] = -1.0f;
             in.surface[0] = 200.0f;
         }},
        {"model and site",
         [](spectral_inputs& in) {
             in.atmosphere[3] = 20.0f;
             in.atmosphere[4] = NAN;
             in.position.location[0] = 95.0f;
             in.position.date_time[0] = 2051;
         }},
        {"every model input",
         [](spectral_inputs& in) {
             in.units = 0;
             in.atmosphere[1] = 1.0f;
             in.atmosphere[3] = -0.5f;
             in.atmosphere[4] = 101.0f;
             in.surface[1] = 400.0f;
         }},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        spectral_inputs in = valid_call();
        c.spoil(in);
        const spectral_verdict verdict = check_spectral_inputs(in);

        // The engine's part: the export's mask once the model's inputs pass.
        spectral_inputs engine_only = in;
        const spectral_inputs valid = valid_call();
        engine_only.units = valid.units;
        for (int i = 0; i < 5; ++i) engine_only.atmosphere[i] = valid.atmosphere[i];
        EXPECT_EQ(verdict.engine, export_verdict(engine_only).engine);

        // The model's part: each of its inputs spoilt alone in a valid call.
        uint32_t model = 0;
        for (int i : {1, 3, 4}) {
            spectral_inputs alone = valid;
            alone.atmosphere[i] = in.atmosphere[i];
            model |= export_verdict(alone).model;
        }
        spectral_inputs units_alone = valid;
        units_alone.units = in.units;
        model |= export_verdict(units_alone).model;
        EXPECT_EQ(verdict.model, model);

        // And the export's own status is the first of them.
        const int32_t status = call_marlux(in).status;
        EXPECT_EQ(verdict.accepted(), status == 0);
        if (verdict.model == 0) {
            EXPECT_EQ(status, verdict.engine);
        }
    }
}

TEST(ModelTables, BandAxisIsTheExportsBitForBit) {
    for (int32_t units : {MARLUX_UNITS_ENERGY, MARLUX_UNITS_PHOTONS, MARLUX_UNITS_PHOTON_ENERGY}) {
        SCOPED_TRACE(units);
        spectral_inputs in = valid_call();
        in.units = units;
        const export_result r = call_marlux(in);
        ASSERT_EQ(r.status, 0);
        float axis[MARLUX_BANDS];
        ASSERT_TRUE(band_axis(units, axis));
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(axis[i]), std::bit_cast<uint32_t>(r.axis[i])) << "band " << i + 1;
        }
    }
    float untouched[MARLUX_BANDS] = {7.0f};
    EXPECT_FALSE(band_axis(0, untouched));
    EXPECT_FALSE(band_axis(4, untouched));
    EXPECT_EQ(untouched[0], 7.0f);
}

// The estimate is the column the model computes with when asked to
// estimate: given explicitly, it makes the same spectrum, bit for bit.
TEST(ModelTables, OzoneEstimateIsTheModelsOwn) {
    const float sites[][2] = {{43.61f, 3.88f}, {-33.9f, 18.4f}, {0.0f, -78.5f}, {-0.0f, 179.0f}, {64.1f, -21.9f}};
    const int32_t dates[][3] = {{2026, 1, 1}, {2026, 6, 21}, {2024, 12, 31}};
    for (const auto& site : sites) {
        for (const auto& date : dates) {
            spectral_inputs in = valid_call();
            in.position.location[0] = site[0];
            in.position.location[1] = site[1];
            in.position.location[2] = 0.0f;
            in.position.date_time[0] = date[0];
            in.position.date_time[1] = date[1];
            in.position.date_time[2] = date[2];
            in.position.date_time[3] = 12;
            const export_result estimated = call_marlux(in);
            ASSERT_EQ(estimated.status, 0);
            in.atmosphere[2] = estimated_ozone(site[0], site[1], estimated.day_numbers[0]);
            const export_result given = call_marlux(in);
            for (int i = 0; i < MARLUX_BANDS; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(given.global[i]), std::bit_cast<uint32_t>(estimated.global[i]))
                    << site[0] << " " << site[1] << " day " << estimated.day_numbers[0] << " band " << i + 1;
            }
        }
    }
}

// One rejected input of each kind, as each front end names it.
TEST(InputMessages, NameTheArgumentOfTheFrontEnd) {
    quoted_inputs values;
    values.time = {2051, 1, 1, 0, 0, 0};
    values.latitude = 95.0f;
    values.model.units = 7;
    values.model.asymmetry = 2.0f;
    values.model.tilt = 200.0f;
    const spectral_verdict verdict{rejects_units | rejects_asymmetry,
                                   KESTRUM_BAD_YEAR | KESTRUM_BAD_LATITUDE | KESTRUM_BAD_TILT |
                                       KESTRUM_BAD_SHADOWBAND_WIDTH};
    const std::vector<std::string> command = {
        "unit system 7 is not one of energy, photons or photon-energy",
        "aerosol asymmetry factor (--asymmetry) 2 is outside the accepted range: strictly between 0 and 1",
        "year (--time 2051-01-01T00:00) 2051 is outside the accepted range 1950..2050",
        "latitude (--latitude) 95 is outside the accepted range -90..90 degrees",
        "shadowband width is outside the accepted range 1..100",
        "tilt (--tilt) 200 is outside the accepted range -180..180 degrees",
    };
    const std::vector<std::string> python = {
        "units=7 is not one of energy, photons or photon-energy",
        "asymmetry=2 is outside the accepted range: strictly between 0 and 1",
        "year 2051 of time=2051-01-01T00:00:00 is outside the accepted range 1950..2050",
        "latitude=95 is outside the accepted range -90..90 degrees",
        "shadowband width is outside the accepted range 1..100",
        "tilt=200 is outside the accepted range -180..180 degrees",
    };
    EXPECT_EQ(spectral_verdict_lines(verdict, values, front_end::command, "--time 2051-01-01T00:00"), command);
    EXPECT_EQ(spectral_verdict_lines(verdict, values, front_end::python, "time=2051-01-01T00:00:00"), python);

    // Values not given are left out of the lines.
    quoted_inputs unknown;
    unknown.not_given = 1u << static_cast<unsigned>(input_field::latitude) |
                        1u << static_cast<unsigned>(input_field::year);
    const int32_t status = KESTRUM_BAD_YEAR | KESTRUM_BAD_LATITUDE;
    EXPECT_EQ(position_status_lines(status, unknown, front_end::command, "--time"),
              (std::vector<std::string>{"year (--time) is outside the accepted range 1950..2050",
                                        "latitude (--latitude) is outside the accepted range -90..90 degrees"}));
    EXPECT_EQ(position_status_lines(status, unknown, front_end::python, "time"),
              (std::vector<std::string>{"year of time is outside the accepted range 1950..2050",
                                        "latitude is outside the accepted range -90..90 degrees"}));

    // A status with no known bit still says something.
    EXPECT_EQ(position_status_lines(0x40000, values, front_end::python, "time"),
              std::vector<std::string>{"the position library failed with status 262144"});
    quoted_inputs accepted;
    accepted.model = {MARLUX_UNITS_ENERGY, 0.08f, 2.0f, 0.65f, 0.0f, 180.0f};
    EXPECT_EQ(spectral_status_lines(-9, accepted, front_end::command, ""),
              std::vector<std::string>{"the spectral library failed with status -9"});
}

// The defaults the front ends show and pass are the model's own: a negative
// exponent and an asymmetry of exactly -1 give the same spectrum, word for
// word, as these values; and a spectrum changes with either (so the
// comparison can fail).
TEST(ModelDefaults, AreTheValuesTheModelTakesWhenAskedForItsOwn) {
    spectral_inputs own = valid_call();
    own.atmosphere[0] = -1.0f;
    own.atmosphere[1] = -1.0f;
    spectral_inputs given = valid_call();
    given.atmosphere[0] = default_angstrom_exponent;
    given.atmosphere[1] = default_asymmetry;
    const export_result a = call_marlux(own);
    const export_result b = call_marlux(given);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    for (int band = 0; band < MARLUX_BANDS; ++band) {
        EXPECT_EQ(std::bit_cast<uint32_t>(a.global[band]), std::bit_cast<uint32_t>(b.global[band])) << band;
    }
    for (const auto& [angstrom, asymmetry] : {std::pair{1.3f, -1.0f}, {-1.0f, 0.7f}}) {
        spectral_inputs other = own;
        other.atmosphere[0] = angstrom;
        other.atmosphere[1] = asymmetry;
        const export_result c = call_marlux(other);
        bool differs = false;
        for (int band = 0; band < MARLUX_BANDS; ++band) differs = differs || c.global[band] != a.global[band];
        EXPECT_TRUE(differs) << angstrom << " " << asymmetry;
    }
}

}  // namespace
}  // namespace products
