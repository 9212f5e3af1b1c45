// The engine's record: the caller's inputs, the step mask and every result,
// as 9 signed 32-bit integers followed by 46 single-precision values.
#pragma once

#include <cstddef>
#include <cstdint>

struct position_record {
    int32_t day_of_month;   // day of the month, 1 = first
    int32_t day_of_year;    // day of the year, 1 = 1 January
    int32_t step_mask;      // FN_ bits selecting the steps
    int32_t hour;           // hour of local standard time
    int32_t interval;       // seconds of the measuring interval ending at the clock time
    int32_t minute;
    int32_t month;          // 1 = January
    int32_t second;
    int32_t year;           // full year number

    float air_mass;                     // relative optical air mass
    float air_mass_pressure;            // air mass corrected for site pressure
    float aspect;                       // degrees, azimuth of the surface normal (180 = south)
    float azimuth;                      // degrees clockwise from north
    float cos_incidence;                // cosine of the beam's angle on the tilted surface
    float cos_zenith;                   // cosine of zenith_refracted
    float day_angle;                    // degrees
    float declination;                  // degrees
    float ecliptic_longitude;           // degrees
    float obliquity;                    // degrees
    float epoch_days;                   // days from 1 January 2000 12:00 UT
    float elevation_geometric;          // degrees, without refraction
    float elevation_refracted;          // degrees
    float equation_of_time;             // minutes
    float distance_factor;              // (mean / actual earth-sun distance) squared
    float extraterrestrial_horizontal;  // W/m2
    float extraterrestrial_normal;      // W/m2
    float extraterrestrial_tilt;        // W/m2
    float greenwich_sidereal_time;      // hours
    float hour_angle;                   // degrees, negative before solar noon
    float julian_day;                   // Julian date less 2 400 000
    float latitude;                     // degrees, north positive
    float longitude;                    // degrees, east positive
    float local_sidereal_time;          // degrees
    float mean_anomaly;                 // degrees
    float mean_longitude;               // degrees
    float right_ascension;              // degrees
    float pressure;                     // mbar
    float clearness_multiplier;         // 1 / clearness_divisor
    float shadowband_correction;        // diffuse correction under a shadowband
    float shadowband_width;             // length, unit of shadowband_radius
    float shadowband_radius;            // length
    float shadowband_sky_factor;        // added to the shadowband correction
    float solar_constant;               // W/m2
    float sunset_hour_angle;            // degrees
    float sunrise_minutes;              // minutes after local standard midnight
    float sunset_minutes;               // minutes after local standard midnight
    float temperature;                  // degrees Celsius
    float tilt;                         // degrees from horizontal
    float time_zone;                    // hours east of Greenwich
    float true_solar_time;              // minutes after true solar midnight
    float clock_correction;             // minutes, true solar time less clock time
    float clearness_divisor;            // air-mass factor of the clearness normalisation
    float universal_time;               // hours, not reduced to a day
    float zenith_geometric;             // degrees, without refraction
    float zenith_refracted;             // degrees
};

static_assert(sizeof(position_record) == 55 * 4, "55 fields of 32 bits");
static_assert(offsetof(position_record, day_of_month) == 0 * 4, "field 1");
static_assert(offsetof(position_record, year) == 8 * 4, "field 9");
static_assert(offsetof(position_record, air_mass) == 9 * 4, "field 10");
static_assert(offsetof(position_record, aspect) == 11 * 4, "field 12");
static_assert(offsetof(position_record, epoch_days) == 19 * 4, "field 20");
static_assert(offsetof(position_record, julian_day) == 29 * 4, "field 30");
static_assert(offsetof(position_record, latitude) == 30 * 4, "field 31");
static_assert(offsetof(position_record, pressure) == 36 * 4, "field 37");
static_assert(offsetof(position_record, solar_constant) == 42 * 4, "field 43");
static_assert(offsetof(position_record, temperature) == 46 * 4, "field 47");
static_assert(offsetof(position_record, time_zone) == 48 * 4, "field 49");
static_assert(offsetof(position_record, universal_time) == 52 * 4, "field 53");
static_assert(offsetof(position_record, zenith_refracted) == 54 * 4, "field 55");

// Step mask: each bit switches on one step of S_compute.
constexpr int32_t FN_DAY_OF_YEAR      = 0x0001;  // date given as year and day_of_year
constexpr int32_t FN_GEOMETRY         = 0x0002;  // solar_ephemeris
constexpr int32_t FN_ZENITH           = 0x0004;  // geometric_zenith
constexpr int32_t FN_SUNSET_ANGLE     = 0x0008;  // sunset_hour_angle
constexpr int32_t FN_SHADOWBAND       = 0x0010;  // shadowband_factor
constexpr int32_t FN_SOLAR_TIME       = 0x0020;  // true_solar_time
constexpr int32_t FN_SUNRISE_SUNSET   = 0x0040;  // sunrise_sunset
constexpr int32_t FN_AZIMUTH          = 0x0080;  // solar_azimuth
constexpr int32_t FN_REFRACTION       = 0x0100;  // refraction
constexpr int32_t FN_AIR_MASS         = 0x0200;  // air_mass
constexpr int32_t FN_CLEARNESS        = 0x0400;  // clearness_factors
constexpr int32_t FN_TILT             = 0x0800;  // tilt_incidence
constexpr int32_t FN_EXTRATERRESTRIAL = 0x1000;  // extraterrestrial
constexpr int32_t FN_ALL              = 0xFFFF;

// Error mask: one bit per rejected input; 0 means success.
constexpr int32_t BAD_YEAR                  = 0x1;
constexpr int32_t BAD_MONTH                 = 0x2;
constexpr int32_t BAD_DAY_OF_MONTH          = 0x4;
constexpr int32_t BAD_DAY_OF_YEAR           = 0x8;
constexpr int32_t BAD_HOUR                  = 0x10;
constexpr int32_t BAD_MINUTE                = 0x20;
constexpr int32_t BAD_SECOND                = 0x40;
constexpr int32_t BAD_TIME_ZONE             = 0x80;
constexpr int32_t BAD_INTERVAL              = 0x100;
constexpr int32_t BAD_LATITUDE              = 0x200;
constexpr int32_t BAD_LONGITUDE             = 0x400;
constexpr int32_t BAD_TEMPERATURE           = 0x800;
constexpr int32_t BAD_PRESSURE              = 0x1000;
constexpr int32_t BAD_TILT                  = 0x2000;
constexpr int32_t BAD_ASPECT                = 0x4000;
constexpr int32_t BAD_SHADOWBAND_WIDTH      = 0x8000;
constexpr int32_t BAD_SHADOWBAND_RADIUS     = 0x10000;
constexpr int32_t BAD_SHADOWBAND_SKY_FACTOR = 0x20000;
