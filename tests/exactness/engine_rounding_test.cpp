// Every rounding rule of the engine's steps, pinned: one table per step, each
// step driven on its own through position.h, the expected bits of every
// output from the reference evaluation (reference.py).
//
// A table holds the cases where a rule decides the stored bits (bounds of
// the comparisons, values just beside them, the inputs where rounding a
// partial result earlier or later, or in the other precision, gives other
// bits), followed by a seeded sweep over the step's input range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "position.h"
#include "reference_tables.h"

namespace {

using exactness::sweep;
using exactness::word_name;
using exactness::words;

struct field {
    const char* name;
    char kind;
    size_t offset;
};

#define INT_FIELD(n) {#n, 'i', offsetof(position_record, n)}
#define FLOAT_FIELD(n) {#n, 'f', offsetof(position_record, n)}
constexpr field fields[] = {
    INT_FIELD(day_of_month), INT_FIELD(day_of_year), INT_FIELD(step_mask), INT_FIELD(hour),
    INT_FIELD(interval), INT_FIELD(minute), INT_FIELD(month), INT_FIELD(second), INT_FIELD(year),
    FLOAT_FIELD(air_mass), FLOAT_FIELD(air_mass_pressure), FLOAT_FIELD(aspect), FLOAT_FIELD(azimuth),
    FLOAT_FIELD(cos_incidence), FLOAT_FIELD(cos_zenith), FLOAT_FIELD(day_angle), FLOAT_FIELD(declination),
    FLOAT_FIELD(ecliptic_longitude), FLOAT_FIELD(obliquity), FLOAT_FIELD(epoch_days),
    FLOAT_FIELD(elevation_geometric), FLOAT_FIELD(elevation_refracted), FLOAT_FIELD(equation_of_time),
    FLOAT_FIELD(distance_factor), FLOAT_FIELD(extraterrestrial_horizontal), FLOAT_FIELD(extraterrestrial_normal),
    FLOAT_FIELD(extraterrestrial_tilt), FLOAT_FIELD(greenwich_sidereal_time), FLOAT_FIELD(hour_angle),
    FLOAT_FIELD(julian_day), FLOAT_FIELD(latitude), FLOAT_FIELD(longitude), FLOAT_FIELD(local_sidereal_time),
    FLOAT_FIELD(mean_anomaly), FLOAT_FIELD(mean_longitude), FLOAT_FIELD(right_ascension), FLOAT_FIELD(pressure),
    FLOAT_FIELD(clearness_multiplier), FLOAT_FIELD(shadowband_correction), FLOAT_FIELD(shadowband_width),
    FLOAT_FIELD(shadowband_radius), FLOAT_FIELD(shadowband_sky_factor), FLOAT_FIELD(solar_constant),
    FLOAT_FIELD(sunset_hour_angle), FLOAT_FIELD(sunrise_minutes), FLOAT_FIELD(sunset_minutes),
    FLOAT_FIELD(temperature), FLOAT_FIELD(tilt), FLOAT_FIELD(time_zone), FLOAT_FIELD(true_solar_time),
    FLOAT_FIELD(clock_correction), FLOAT_FIELD(clearness_divisor), FLOAT_FIELD(universal_time),
    FLOAT_FIELD(zenith_geometric), FLOAT_FIELD(zenith_refracted),
};
#undef INT_FIELD
#undef FLOAT_FIELD
static_assert(sizeof fields / sizeof fields[0] == 55, "every field of the record");

const field& field_named(const char* name) {
    for (const field& f : fields) {
        if (std::strcmp(f.name, name) == 0) return f;
    }
    ADD_FAILURE() << "no field " << name;
    return fields[0];
}

uint32_t word_of(const position_record& r, const field& f) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(&r) + f.offset, sizeof w);
    return w;
}

void set(position_record& r, const char* name, double value) {
    const field& f = field_named(name);
    const uint32_t w = f.kind == 'i' ? bits_of(static_cast<int32_t>(value)) : bits_of(static_cast<float>(value));
    std::memcpy(reinterpret_cast<char*>(&r) + f.offset, &w, sizeof w);
}

// A record with its defaults and the given inputs.
position_record with(std::initializer_list<std::pair<const char*, double>> values) {
    position_record r;
    std::memset(&r, 0, sizeof r);
    S_reset(&r);
    for (const auto& v : values) set(r, v.first, v.second);
    return r;
}

// The float next to value, towards the given direction.
double beside(double value, double towards) {
    return static_cast<double>(std::nextafter(static_cast<float>(value), static_cast<float>(towards)));
}

struct step_table {
    const char* step;
    std::vector<const char*> inputs;
    std::vector<const char*> outputs;
    void (*run)(position_record*);
};

// A cache as the driver creates it, not yet filled.
trig_cache unfilled() { return trig_cache{1.0f, 1.0f, 1.0f, -999.0f, 1.0f}; }

void check_step(const step_table& t, const std::vector<position_record>& records) {
    std::vector<word_name> inputs;
    for (const char* name : t.inputs) inputs.push_back({name, field_named(name).kind});
    std::vector<std::string> outputs(t.outputs.begin(), t.outputs.end());

    std::vector<words> cases, actual;
    for (position_record r : records) {
        words in;
        for (const char* name : t.inputs) in.push_back(word_of(r, field_named(name)));
        t.run(&r);
        words out;
        for (const char* name : t.outputs) out.push_back(word_of(r, field_named(name)));
        cases.push_back(in);
        actual.push_back(out);
    }
    const auto reference = exactness::run_reference(t.step, inputs, outputs, cases);
    EXACTNESS_REQUIRE(reference);
    exactness::compare_table(t.step, inputs, outputs, cases, actual, reference.rows);
}

// ------------------------------------------------------------------ ephemeris

const step_table ephemeris_table = {
    "solar_ephemeris",
    {"day_of_year", "hour", "minute", "second", "interval", "year", "time_zone", "longitude"},
    {"day_angle", "distance_factor", "universal_time", "julian_day", "epoch_days", "mean_longitude",
     "mean_anomaly", "ecliptic_longitude", "obliquity", "declination", "right_ascension",
     "greenwich_sidereal_time", "local_sidereal_time", "hour_angle"},
    solar_ephemeris};

position_record instant(int year, int day, int hour, int minute, int second, double zone, double longitude,
                        int interval = 0) {
    return with({{"year", year}, {"day_of_year", day}, {"hour", hour}, {"minute", minute}, {"second", second},
                 {"time_zone", zone}, {"longitude", longitude}, {"interval", interval}});
}

TEST(EphemerisRounding, EveryFieldAsDefinedAcrossTheAdmittedYears) {
    std::vector<position_record> records = {
        // The epoch, and the first and last days of the admitted years.
        instant(2000, 1, 12, 0, 0, 0.0, 0.0),
        instant(1950, 1, 0, 0, 0, 12.0, 180.0),
        instant(2050, 366, 24, 0, 0, -12.0, -180.0),
        // Universal time moved into the day before and after.
        instant(2000, 2, 5, 0, 0, 10.0, 150.0),
        instant(1987, 200, 23, 59, 59, -11.75, -170.25),
        // Half an interval before the clock time, at every parity of the interval.
        instant(2012, 81, 12, 0, 0, 1.0, 7.5, 60),
        instant(2012, 81, 12, 0, 0, 1.0, 7.5, 28799),
        instant(2012, 81, 0, 0, 1, 1.0, 7.5, 28800),
        // The sine of twice the mean anomaly from the double-precision product:
        // the single-precision product moves the ecliptic longitude by one unit
        // in the last place at these instants.
        instant(1964, 90, 3, 2, 10, 6.5, -144.059052),
        instant(2022, 329, 8, 5, 3, -9.39493465, -112.513474),
        instant(1952, 86, 1, 46, 5, 11.9426737, -97.2113419),
        instant(1963, 87, 19, 42, 46, -10.75, -11.3088875),
        // The obliquity's rate as the double constant: the float 0.0000004
        // moves the stored obliquity at these Julian days.
        instant(1950, 81, 9, 0, 0, 0.0, 0.0), instant(1950, 210, 2, 54, 22, 0.0, 0.0),
        instant(1950, 257, 19, 18, 45, 0.0, 0.0), instant(1951, 21, 13, 13, 8, 0.0, 0.0),
    };
    for (int day = 1; day <= 366; ++day) {  // every admitted day: the day angle and distance factor
        records.push_back(instant(2001, day, 12, 0, 0, 0.0, 0.0));
    }
    sweep s(1);
    for (int i = 0; i < 12000; ++i) {
        const int interval = s.chance(0.7) ? 0 : s.integer(0, 28800);
        const double zone = s.chance(0.5) ? 0.25 * s.integer(-48, 48) : s.uniform(-12.0, 12.0);
        records.push_back(instant(s.integer(1950, 2050), s.integer(1, 366), s.integer(0, 23), s.integer(0, 59),
                                  s.integer(0, 59), zone, s.uniform(-180.0, 180.0), interval));
    }
    check_step(ephemeris_table, records);
}

// The longitude that makes the local sidereal time's formula give exactly
// target degrees (before its reduction) at the record's instant, or NaN.
double longitude_for(position_record r, double target) {
    r.longitude = 0.0f;
    solar_ephemeris(&r);
    const double wanted = target - 15.0 * static_cast<double>(r.greenwich_sidereal_time);
    float longitude = static_cast<float>(wanted);
    for (int step = 0; step < 8; ++step) {
        if (static_cast<float>(15.0 * static_cast<double>(r.greenwich_sidereal_time) + longitude) ==
            static_cast<float>(target)) {
            return longitude;
        }
        longitude = std::nextafter(longitude, step % 2 ? 1e9f : -1e9f);
    }
    return NAN;
}

// The bounds that a drawn instant almost never meets: a sidereal remainder of
// exactly 0 (which stays 0), and an hour angle of exactly -180 or 180 before
// its fold (which stays). The longitude is chosen for each instant so that the
// formula lands there; the reference then says what the step must store.
TEST(EphemerisRounding, ExactBoundsOfTheReductionAndTheFold) {
    std::vector<position_record> records;
    sweep s(13);
    int remainders = 0, folds = 0;
    for (int i = 0; i < 400 && (remainders < 6 || folds < 12); ++i) {
        position_record r = instant(s.integer(1950, 2050), s.integer(1, 366), s.integer(0, 23), s.integer(0, 59),
                                    s.integer(0, 59), 0.25 * s.integer(-48, 48), 0.0);
        for (double turn : {0.0, 360.0, 720.0}) {  // lst formula exactly 0, 360 or 720: remainder 0
            const double longitude = longitude_for(r, turn);
            if (std::fabs(longitude) <= 180.0) {
                position_record c = r;
                c.longitude = static_cast<float>(longitude);
                records.push_back(c);
                solar_ephemeris(&c);
                remainders += c.local_sidereal_time == 0.0f;
            }
        }
        position_record e = r;
        solar_ephemeris(&e);
        // lst = ra - 180 and ra + 180 (hour angle -180 and 180), one turn apart too.
        for (double target : {e.right_ascension - 180.0, e.right_ascension + 180.0}) {
            for (double turn : {0.0, 360.0}) {
                if (target + turn < 0.0 || target + turn >= 360.0) continue;
                const double longitude = longitude_for(r, target + turn);
                if (std::fabs(longitude) > 180.0) continue;
                position_record c = r;
                c.longitude = static_cast<float>(longitude);
                records.push_back(c);
                solar_ephemeris(&c);
                folds += std::fabs(c.hour_angle) == 180.0f;
            }
        }
    }
    // Some of the chosen longitudes land on the bounds (the others are cases all the same).
    ASSERT_GE(remainders, 6);
    ASSERT_GE(folds, 12);
    check_step(ephemeris_table, records);
}

// ---------------------------------------------------------------- sun angles

void run_zenith(position_record* r) {
    trig_cache c = unfilled();
    geometric_zenith(r, &c);
}
void run_sunset_angle(position_record* r) {
    trig_cache c = unfilled();
    sunset_hour_angle(r, &c);
}
void run_azimuth(position_record* r) {
    trig_cache c = unfilled();
    solar_azimuth(r, &c);
}
void run_shadowband(position_record* r) {
    trig_cache c = unfilled();
    shadowband_factor(r, &c);
}

position_record sun(double declination, double hour_angle, double latitude) {
    return with({{"declination", declination}, {"hour_angle", hour_angle}, {"latitude", latitude}});
}

// Angles of the sun over the year and the day, at every latitude; at solar
// noon, where the sun's zenith angle is the difference of latitude and
// declination, the single-precision cosines sum to 1 or beyond.
std::vector<position_record> sun_angles(uint64_t seed, int count) {
    std::vector<position_record> records;
    sweep s(seed);
    for (int i = 0; i < count; ++i) {
        const double declination = s.uniform(-23.45, 23.45);
        const double latitude = s.chance(0.1) ? declination + s.uniform(-0.01, 0.01) : s.uniform(-90.0, 90.0);
        const double hour_angle = s.chance(0.1) ? 0.0 : s.uniform(-180.0, 180.0);
        records.push_back(sun(declination, hour_angle, latitude));
    }
    return records;
}

TEST(SunAngleRounding, ZenithFromTheSinglePrecisionCosine) {
    std::vector<position_record> records = {
        sun(23.0, 0.0, 23.0), sun(-10.0, 0.0, -10.0), sun(0.0, 0.0, 0.0),  // overhead
        sun(20.0, 180.0, -60.0),                                            // deep night: 99
        sun(0.0, 99.0, 0.0), sun(0.0, 98.99999, 0.0),                       // at the cap
        sun(23.44, -45.0, 90.0), sun(-23.44, 30.0, -90.0),
    };
    const auto swept = sun_angles(2, 6000);
    records.insert(records.end(), swept.begin(), swept.end());
    check_step({"geometric_zenith", {"declination", "hour_angle", "latitude"},
                {"zenith_geometric", "elevation_geometric"}, run_zenith},
               records);
}

TEST(SunAngleRounding, SunsetHourAngleWithItsPolarSigns) {
    std::vector<position_record> records = {
        sun(0.0, 0.0, 0.0),
        // Within 0.06 degrees of a pole, by the signs of declination and latitude.
        sun(0.0, 0.0, 90.0), sun(0.0, 0.0, -90.0), sun(5.0, 0.0, 89.99), sun(-5.0, 0.0, 89.99),
        sun(5.0, 0.0, -89.99), sun(-5.0, 0.0, -89.99), sun(-0.0, 0.0, -90.0), sun(10.0, 0.0, 0.0),
        // Just inside and outside the polar circles.
        sun(23.44, 0.0, 66.56), sun(23.44, 0.0, 66.57), sun(-23.44, 0.0, 66.56), sun(-23.44, 0.0, 66.57),
        // On the equator with the sun within 0.06 degrees of a pole (unchecked
        // declinations): latitude 0 counts with neither pole.
        sun(89.99, 0.0, 0.0), sun(-89.99, 0.0, 0.0), sun(89.99, 0.0, -0.0), sun(-89.99, 0.0, -0.0),
    };
    const auto swept = sun_angles(3, 6000);
    records.insert(records.end(), swept.begin(), swept.end());
    sweep s(30);
    for (int i = 0; i < 400; ++i) {  // close to a pole, where |cos lat cos decl| meets 0.001
        const double latitude = (s.chance(0.5) ? 1 : -1) * s.uniform(89.9, 90.0);
        records.push_back(sun(s.chance(0.1) ? 0.0 : s.uniform(-23.45, 23.45), 0.0, latitude));
    }
    check_step({"sunset_hour_angle", {"declination", "hour_angle", "latitude"}, {"sunset_hour_angle"}, run_sunset_angle},
               records);
}

TEST(SunAngleRounding, AzimuthFromTheUnrefractedElevation) {
    // The elevation of each sun from its own zenith step, so that the cosine
    // term meets its clamps at solar noon as it does in a computation.
    std::vector<position_record> records = {
        sun(23.0, 0.0, 23.0), sun(0.0, 0.0, 0.0), sun(0.0, -90.0, 0.0), sun(0.0, 90.0, 0.0),
        sun(10.0, 0.0, 40.0), sun(10.0, 0.0, -40.0), sun(10.0, -0.0, 40.0), sun(5.0, 30.0, 90.0),
    };
    const auto swept = sun_angles(4, 6000);
    records.insert(records.end(), swept.begin(), swept.end());
    for (position_record& r : records) {
        position_record z = r;
        run_zenith(&z);
        r.elevation_geometric = z.elevation_geometric;
    }
    records.push_back(with({{"declination", 0.0}, {"hour_angle", -60.0}, {"latitude", 0.0},
                            {"elevation_geometric", 0.0}}));
    records.push_back(with({{"declination", 20.0}, {"hour_angle", 0.0}, {"latitude", 10.0},
                            {"elevation_geometric", 89.95}}));
    records.push_back(with({{"declination", 20.0}, {"hour_angle", 10.0}, {"latitude", 10.0},
                            {"elevation_geometric", 89.9}}));
    // The rounded cosine of the elevation times that of the latitude is the
    // float 0.001 itself: not below the bound, so the azimuth is computed
    // (with a declination that puts its cosine term inside [-1, 1]).
    struct bound_case {
        double elevation, latitude, declination;
    };
    for (const bound_case& b : {bound_case{89.9000015258789, 55.04255676269531, 55.0124397277832},
                                bound_case{89.90000915527344, 55.039817810058594, 55.00970458984375}}) {
        records.push_back(with({{"declination", b.declination}, {"hour_angle", -5.0}, {"latitude", b.latitude},
                                {"elevation_geometric", b.elevation}}));
    }
    check_step({"solar_azimuth", {"declination", "hour_angle", "latitude", "elevation_geometric"}, {"azimuth"},
                run_azimuth},
               records);
}

TEST(SunAngleRounding, TrueSolarTimeAndTheFoldOfTheClockCorrection) {
    auto clock = [](double hour_angle, int hour, int minute, int second, int interval, double zone,
                    double longitude) {
        return with({{"hour_angle", hour_angle}, {"hour", hour}, {"minute", minute}, {"second", second},
                     {"interval", interval}, {"time_zone", zone}, {"longitude", longitude}});
    };
    std::vector<position_record> records = {
        clock(0.0, 12, 0, 0, 0, 0.0, 0.0),
        clock(0.0, 0, 0, 0, 0, 1.0, 15.0),    // exactly 720: stays
        clock(0.0, 24, 0, 0, 0, -5.0, -75.0),  // exactly -720: stays
        clock(beside(0.0, 1.0), 0, 0, 0, 0, 0.0, 0.0), clock(beside(0.0, -1.0), 24, 0, 0, 0, 0.0, 0.0),
        clock(0.0, 0, 0, 0, 1, 0.0, 0.0),     // half a second past 720
        clock(-180.0, 23, 59, 59, 28800, 12.0, 180.0), clock(180.0, 0, 0, 0, 0, -12.0, -180.0),
        // Unchecked clock fields: several passes of the fold, ending on a bound
        // (2160 and -2160 fold to 720 and -720, which stay) or on 0 (-1440
        // folds to +0).
        clock(12.5, 1000, 0, 0, 0, 0.0, 0.0), clock(-77.25, -1000, 17, 3, 0, 0.0, 0.0),
        clock(33.0, 16000, 59, 59, 0, 3.0, 40.0), clock(0.0, -24, 0, 0, 0, 0.0, 0.0),
        clock(0.0, 48, 0, 0, 0, 0.0, 0.0), clock(0.0, 36, 0, 0, 0, 0.0, 0.0), clock(0.0, -12, 0, 0, 0, 0.0, 0.0),
        // Far out: thousands of passes, each rounded (the unit in the last
        // place reaches 2 minutes above 2^24).
        clock(17.0, 280000, 1, 7, 0, 0.0, 0.0), clock(-3.5, -280000, 59, 59, 0, 0.0, 0.0),
        clock(101.25, 150000, 0, 0, 0, 0.0, 0.0),
        // Not finite: the fold ends at once.
        clock(INFINITY, 12, 0, 0, 0, 0.0, 0.0), clock(-INFINITY, 12, 0, 0, 0, 0.0, 0.0),
        clock(NAN, 12, 0, 0, 0, 0.0, 0.0),
    };
    sweep s(5);
    for (int i = 0; i < 6000; ++i) {
        const bool unchecked = s.chance(0.1);
        records.push_back(clock(s.uniform(-180.0, 180.0), unchecked ? s.integer(-16000, 16000) : s.integer(0, 24),
                                s.integer(0, 59), s.integer(0, 59), s.chance(0.7) ? 0 : s.integer(0, 28800),
                                s.uniform(-12.0, 12.0), s.uniform(-180.0, 180.0)));
    }
    check_step({"true_solar_time", {"hour_angle", "hour", "minute", "second", "interval", "time_zone", "longitude"},
                {"true_solar_time", "clock_correction", "equation_of_time"}, true_solar_time},
               records);
}

TEST(SunAngleRounding, SunriseAndSunsetWithTheirSentinels) {
    auto day = [](double h, double correction) {
        return with({{"sunset_hour_angle", h}, {"clock_correction", correction}});
    };
    std::vector<position_record> records = {
        day(0.0, 0.0),   day(1.0, 3.5),    day(beside(1.0, 2.0), 3.5),  day(179.0, -2.0),
        day(beside(179.0, 0.0), -2.0),     day(180.0, 0.0),            day(90.0, -720.0), day(90.0, 720.0),
    };
    sweep s(6);
    for (int i = 0; i < 6000; ++i) records.push_back(day(s.uniform(0.0, 180.0), s.uniform(-720.0, 720.0)));
    check_step({"sunrise_sunset", {"sunset_hour_angle", "clock_correction"}, {"sunrise_minutes", "sunset_minutes"},
                sunrise_sunset},
               records);
}

// ---------------------------------------------------------------- corrections

TEST(CorrectionRounding, RefractionInItsThreeBands) {
    auto at = [](double e, double pressure = 1013.0, double temperature = 15.0) {
        return with({{"elevation_geometric", e}, {"pressure", pressure}, {"temperature", temperature}});
    };
    std::vector<position_record> records = {
        at(90.0), at(85.0), at(beside(85.0, 90.0)), at(beside(85.0, 0.0)),
        at(5.0), at(beside(5.0, 0.0)), at(beside(5.0, 90.0)),
        at(-0.575), at(beside(-0.575, 0.0)), at(beside(-0.575, -1.0)), at(beside(beside(-0.575, -1.0), -1.0)),
        at(0.0), at(-9.0), at(-9.0, 0.0), at(-9.0, 2000.0, -100.0), at(-9.0, 0.0, 100.0),
        at(30.0, 506.5), at(2.0, 0.0), at(45.0, 2000.0, 100.0),
        // The correction as (k / 3600) x r: k x r / 3600 rounds otherwise here.
        at(0.1431717872619629, 1845.8817138671875), at(0.3468298017978668, 1114.1380615234375),
        at(0.01588032953441143, 1929.6295166015625), at(0.09779981523752213, 137.16775512695312),
    };
    sweep s(7);
    for (int i = 0; i < 8000; ++i) {
        double e;
        switch (s.integer(0, 3)) {
            case 0: e = s.uniform(-9.0, 90.0); break;
            case 1: e = s.uniform(4.9, 5.1); break;
            case 2: e = s.uniform(-0.7, -0.45); break;
            default: e = s.uniform(-9.2, 6.0); break;
        }
        const bool standard = s.chance(0.3);
        records.push_back(at(e, standard ? 1013.0 : s.uniform(0.0, 2000.0), standard ? 15.0 : s.uniform(-100, 100)));
    }
    check_step({"refraction", {"elevation_geometric", "pressure", "temperature"},
                {"elevation_refracted", "zenith_refracted", "cos_zenith"}, refraction},
               records);
}

TEST(CorrectionRounding, AirMassAndItsPressureForm) {
    auto at = [](double z, double pressure = 1013.0) {
        return with({{"zenith_refracted", z}, {"pressure", pressure}});
    };
    std::vector<position_record> records = {
        at(0.0), at(93.0), at(beside(93.0, 94.0)), at(beside(93.0, 0.0)), at(99.0), at(60.0, 506.5), at(0.0, 2000.0),
    };
    sweep s(8);
    for (int i = 0; i < 6000; ++i) {
        records.push_back(at(s.chance(0.5) ? s.uniform(0.0, 93.0) : s.uniform(80.0, 93.5),
                             s.chance(0.3) ? 1013.0 : s.uniform(0.0, 2000.0)));
    }
    check_step({"air_mass", {"zenith_refracted", "pressure"}, {"air_mass", "air_mass_pressure"}, air_mass}, records);
}

TEST(CorrectionRounding, ClearnessFactorsFromTheStoredDivisor) {
    std::vector<position_record> records = {with({{"air_mass", -1.0}}), with({{"air_mass", 1.0}})};
    sweep s(9);
    for (int i = 0; i < 6000; ++i) records.push_back(with({{"air_mass", s.uniform(0.9, 40.0)}}));
    check_step({"clearness_factors", {"air_mass"}, {"clearness_divisor", "clearness_multiplier"}, clearness_factors},
               records);
}

TEST(CorrectionRounding, ExtraterrestrialInSinglePrecision) {
    auto at = [](double cz, double distance, double constant = 1367.0) {
        return with({{"cos_zenith", cz}, {"distance_factor", distance}, {"solar_constant", constant}});
    };
    std::vector<position_record> records = {at(0.0, 1.0), at(-0.0, 1.0), at(beside(0.0, 1.0), 1.03),
                                            at(-0.5, 1.0), at(1.0, 0.967)};
    sweep s(10);
    for (int i = 0; i < 4000; ++i) {
        records.push_back(at(s.uniform(-0.2, 1.0), s.uniform(0.966, 1.035), s.chance(0.5) ? 1367.0 : s.uniform(1300, 1400)));
    }
    check_step({"extraterrestrial", {"cos_zenith", "distance_factor", "solar_constant"},
                {"extraterrestrial_normal", "extraterrestrial_horizontal"}, extraterrestrial},
               records);
}

TEST(CorrectionRounding, TiltIncidenceInSinglePrecision) {
    auto at = [](double aspect, double azimuth, double tilt, double zenith, double normal) {
        position_record r = with({{"aspect", aspect}, {"azimuth", azimuth}, {"tilt", tilt},
                                  {"zenith_refracted", zenith}, {"extraterrestrial_normal", normal}});
        r.cos_zenith = static_cast<float>(std::cos(static_cast<double>(r.zenith_refracted * 0.017453292f)));
        return r;
    };
    std::vector<position_record> records = {
        at(180.0, 180.0, 0.0, 30.0, 1400.0), at(0.0, 180.0, 90.0, 30.0, 1400.0),  // facing away
        at(180.0, 180.0, 60.0, 60.0, 1400.0), at(90.0, 0.0, 90.0, 90.0, 1400.0),    // edge on
        at(-360.0, 360.0, -180.0, 0.0, 1367.0),
    };
    sweep s(11);
    for (int i = 0; i < 6000; ++i) {
        records.push_back(at(s.uniform(-360.0, 360.0), s.uniform(0.0, 360.0), s.uniform(-180.0, 180.0),
                             s.uniform(0.0, 99.0), s.uniform(1300.0, 1420.0)));
    }
    check_step({"tilt_incidence", {"aspect", "azimuth", "tilt", "zenith_refracted", "cos_zenith",
                                   "extraterrestrial_normal"},
                {"cos_incidence", "extraterrestrial_tilt"}, tilt_incidence},
               records);
}

TEST(CorrectionRounding, ShadowbandFactorTermByTerm) {
    auto at = [](double declination, double latitude, double w, double width = 7.6, double radius = 31.7,
                 double sky = 0.04) {
        return with({{"declination", declination}, {"hour_angle", 0.0}, {"latitude", latitude},
                     {"sunset_hour_angle", w}, {"shadowband_width", width}, {"shadowband_radius", radius},
                     {"shadowband_sky_factor", sky}});
    };
    std::vector<position_record> records = {
        at(10.0, 40.0, 0.0), at(-23.0, 70.0, 0.0), at(23.0, 80.0, 180.0), at(0.0, 0.0, 90.0),
        at(20.0, 45.0, 110.0, 100.0, 1.0), at(20.0, 45.0, 110.0, 1.0, 100.0, -1.0),
    };
    sweep s(12);
    for (int i = 0; i < 6000; ++i) {
        const bool standard = s.chance(0.4);
        records.push_back(at(s.uniform(-23.45, 23.45), s.uniform(-90.0, 90.0), s.uniform(0.0, 180.0),
                             standard ? 7.6 : s.uniform(1.0, 100.0), standard ? 31.7 : s.uniform(1.0, 100.0),
                             standard ? 0.04 : s.uniform(-1.0, 1.0)));
    }
    check_step({"shadowband_factor", {"declination", "hour_angle", "latitude", "sunset_hour_angle", "shadowband_width",
                                      "shadowband_radius", "shadowband_sky_factor"},
                {"shadowband_correction"}, run_shadowband},
               records);
}

// ------------------------------------------------------------ kestrum's steps

// The selection of the kestrum export (geometry, zenith, azimuth, refraction,
// air mass) through the driver and through the export's own shortened
// driver, against the steps composed in the reference.
TEST(DriverRounding, KestrumSelectionThroughBothDrivers) {
    const std::vector<const char*> in = {"year", "month", "day_of_month", "hour", "minute", "second",
                                         "latitude", "longitude", "time_zone", "pressure", "temperature"};
    const std::vector<const char*> out = {"day_of_year", "zenith_refracted", "azimuth", "air_mass",
                                          "air_mass_pressure"};
    std::vector<position_record> records;
    sweep s(14);
    for (int i = 0; i < 3000; ++i) {
        const double longitude = s.uniform(-180.0, 180.0);
        records.push_back(with({{"year", s.integer(1950, 2050)}, {"month", s.integer(1, 12)},
                                {"day_of_month", s.integer(1, 31)}, {"hour", s.integer(0, 23)},
                                {"minute", s.integer(0, 59)}, {"second", s.integer(0, 59)},
                                {"latitude", s.uniform(-90.0, 90.0)}, {"longitude", longitude},
                                {"time_zone", std::round(longitude / 15.0)},
                                {"pressure", s.chance(0.3) ? 1013.0 : s.uniform(0.0, 2000.0)},
                                {"temperature", s.chance(0.3) ? 15.0 : s.uniform(-100.0, 100.0)}}));
        records.back().step_mask = FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_AIR_MASS;
    }
    auto driver = [](position_record* r) { ASSERT_EQ(S_compute(r), 0); };
    auto shortened = [](position_record* r) { ASSERT_EQ(compute_sun_position(r), 0); };
    check_step({"kestrum_selection", in, out, +driver}, records);
    check_step({"kestrum_selection", in, out, +shortened}, records);
}

}  // namespace
