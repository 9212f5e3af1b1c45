// The status a call must return, worked out from the accepted ranges that the
// public headers document, independently of the engine's own checks.
#pragma once

#include <cstdint>

#include "kestrum.h"
#include "marlux.h"

namespace fuzz {

// Step bits of the engine's mask that switch checks on.
constexpr int32_t STEP_DAY_OF_YEAR = 0x0001;
constexpr int32_t STEP_GEOMETRY = 0x0002;
constexpr int32_t STEP_SHADOWBAND = 0x0010;
constexpr int32_t STEP_REFRACTION = 0x0100;
constexpr int32_t STEP_TILT = 0x0800;

// The masks of the two exports: kestrum's five steps, and every step but the
// day-of-year date form for the spectral model.
constexpr int32_t KESTRUM_MASK = 902;
constexpr int32_t MARLUX_MASK = 0xFFFE;

// The azimuth is 180 less an arc cosine in degrees; the single-precision
// factor from radians to degrees lies slightly above 180/pi, so the azimuth may
// pass 0 or 360 by a few millionths of a degree.
constexpr float AZIMUTH_ROUNDING = 1.0e-4f;

inline bool within(float value, float lower, float upper) { return lower <= value && value <= upper; }
inline bool within(int32_t value, int32_t lower, int32_t upper) { return lower <= value && value <= upper; }

// The inputs that the engine validates, as plain values.
struct engine_inputs {
    int32_t mask;
    int32_t year, month, day_of_month, day_of_year, hour, minute, second, interval;
    float latitude, longitude, time_zone, pressure, temperature, tilt, aspect;
    float shadowband_width, shadowband_radius, shadowband_sky_factor;
};

inline int32_t expected_engine_status(const engine_inputs& in) {
    const bool geometry = (in.mask & STEP_GEOMETRY) != 0;
    const bool by_day_of_year = (in.mask & STEP_DAY_OF_YEAR) != 0;
    const bool refraction = (in.mask & STEP_REFRACTION) != 0;
    const bool tilt = (in.mask & STEP_TILT) != 0;
    const bool shadowband = (in.mask & STEP_SHADOWBAND) != 0;
    int32_t status = 0;
    if (geometry) {
        if (!within(in.year, 1950, 2050)) status |= KESTRUM_BAD_YEAR;
        if (!by_day_of_year && !within(in.month, 1, 12)) status |= KESTRUM_BAD_MONTH;
        if (!by_day_of_year && !within(in.day_of_month, 1, 31)) status |= KESTRUM_BAD_DAY_OF_MONTH;
        if (by_day_of_year && !within(in.day_of_year, 1, 366)) status |= KESTRUM_BAD_DAY_OF_YEAR;
        if (!within(in.hour, 0, 24)) status |= KESTRUM_BAD_HOUR;
        if (!within(in.minute, 0, 59) || (in.hour == 24 && in.minute > 0)) status |= KESTRUM_BAD_MINUTE;
        if (!within(in.second, 0, 59) || (in.hour == 24 && in.second > 0)) status |= KESTRUM_BAD_SECOND;
        if (in.hour == 24 && (in.minute > 0 || in.second > 0)) status |= KESTRUM_BAD_HOUR;
        if (!within(in.time_zone, -12.0f, 12.0f)) status |= KESTRUM_BAD_TIME_ZONE;
        if (!within(in.interval, 0, 28800)) status |= KESTRUM_BAD_INTERVAL;
        if (!within(in.latitude, -90.0f, 90.0f)) status |= KESTRUM_BAD_LATITUDE;
        if (!within(in.longitude, -180.0f, 180.0f)) status |= KESTRUM_BAD_LONGITUDE;
    }
    if (refraction && !within(in.temperature, -100.0f, 100.0f)) status |= KESTRUM_BAD_TEMPERATURE;
    // The upper bounds of pressure and of the shadowband's size hold under
    // every mask; the lower ones only when their step runs.
    const float no_lower = -__builtin_inff();
    if (!within(in.pressure, refraction ? 0.0f : no_lower, 2000.0f)) status |= KESTRUM_BAD_PRESSURE;
    if (tilt && !within(in.tilt, -180.0f, 180.0f)) status |= KESTRUM_BAD_TILT;
    if (tilt && !within(in.aspect, -360.0f, 360.0f)) status |= KESTRUM_BAD_ASPECT;
    if (!within(in.shadowband_width, shadowband ? 1.0f : no_lower, 100.0f)) status |= KESTRUM_BAD_SHADOWBAND_WIDTH;
    if (!within(in.shadowband_radius, shadowband ? 1.0f : no_lower, 100.0f)) {
        status |= KESTRUM_BAD_SHADOWBAND_RADIUS;
    }
    if (shadowband && !within(in.shadowband_sky_factor, -1.0f, 1.0f)) status |= KESTRUM_BAD_SHADOWBAND_SKY_FACTOR;
    return status;
}

// The engine's inputs of a kestrum() call, or of marlux()'s own engine run.
inline engine_inputs position_call_inputs(int32_t mask, const float location[3], const int32_t date_time[6],
                                          const float weather[2], float tilt, float aspect) {
    engine_inputs in{};
    in.mask = mask;
    in.latitude = location[0];
    in.longitude = location[1];
    in.time_zone = location[2];
    in.year = date_time[0];
    in.month = date_time[1];
    in.day_of_month = date_time[2];
    in.hour = date_time[3];
    in.minute = date_time[4];
    in.second = date_time[5];
    in.day_of_year = -999;
    in.interval = 0;
    in.pressure = weather[0];
    in.temperature = weather[1];
    in.tilt = tilt;
    in.aspect = aspect;
    in.shadowband_width = 7.6f;
    in.shadowband_radius = 31.7f;
    in.shadowband_sky_factor = 0.04f;
    return in;
}

inline int32_t expected_kestrum_status(const float location[3], const int32_t date_time[6], const float weather[2]) {
    return expected_engine_status(position_call_inputs(KESTRUM_MASK, location, date_time, weather, 0.0f, 180.0f));
}

// marlux() checks its own four inputs first, in this order, then runs the
// engine on the site, instant, weather and surface.
inline int32_t expected_marlux_status(int32_t units, const float location[3], const int32_t date_time[6],
                                      const float weather[2], const float surface[2], const float atmosphere[5]) {
    if (!within(units, 1, 3)) return MARLUX_BAD_UNITS;
    if (!within(atmosphere[3], 0.0f, 10.0f)) return MARLUX_BAD_AEROSOL_DEPTH;
    if (!within(atmosphere[4], 0.0f, 100.0f)) return MARLUX_BAD_WATER_VAPOUR;
    const float asymmetry = atmosphere[1] == -1.0f ? 0.65f : atmosphere[1];
    if (!(0.0f < asymmetry && asymmetry < 1.0f)) return MARLUX_BAD_ASYMMETRY;
    return expected_engine_status(
        position_call_inputs(MARLUX_MASK, location, date_time, weather, surface[0], surface[1]));
}

}  // namespace fuzz
