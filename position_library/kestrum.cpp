// The kestrum export: the sun's refraction-corrected zenith angle, azimuth,
// air masses and day of the year for one site and instant.
//
// The record is computed by compute_sun_position, which makes only the calls
// the returned fields need; every returned bit is that of S_compute under the
// kestrum mask. A NaN output is written as the one quiet NaN 0x7fc00000.
//
// A failed call hands back zeros in sun_angles and air_masses (no step wrote
// them) rather than whatever the stack held. All inputs are read into the
// record before any output is written.
#include "kestrum.h"

#include "canonical_nan.h"
#include "position.h"

namespace {

// geometry, zenith, azimuth, refraction, air mass
constexpr int32_t kestrum_step_mask = FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_AIR_MASS;
static_assert(kestrum_step_mask == 902, "the kestrum step selection");

// The status bits of the public header are the engine's error bits.
static_assert(KESTRUM_BAD_YEAR == BAD_YEAR, "status bit");
static_assert(KESTRUM_BAD_MONTH == BAD_MONTH, "status bit");
static_assert(KESTRUM_BAD_DAY_OF_MONTH == BAD_DAY_OF_MONTH, "status bit");
static_assert(KESTRUM_BAD_DAY_OF_YEAR == BAD_DAY_OF_YEAR, "status bit");
static_assert(KESTRUM_BAD_HOUR == BAD_HOUR, "status bit");
static_assert(KESTRUM_BAD_MINUTE == BAD_MINUTE, "status bit");
static_assert(KESTRUM_BAD_SECOND == BAD_SECOND, "status bit");
static_assert(KESTRUM_BAD_TIME_ZONE == BAD_TIME_ZONE, "status bit");
static_assert(KESTRUM_BAD_INTERVAL == BAD_INTERVAL, "status bit");
static_assert(KESTRUM_BAD_LATITUDE == BAD_LATITUDE, "status bit");
static_assert(KESTRUM_BAD_LONGITUDE == BAD_LONGITUDE, "status bit");
static_assert(KESTRUM_BAD_TEMPERATURE == BAD_TEMPERATURE, "status bit");
static_assert(KESTRUM_BAD_PRESSURE == BAD_PRESSURE, "status bit");
static_assert(KESTRUM_BAD_TILT == BAD_TILT, "status bit");
static_assert(KESTRUM_BAD_ASPECT == BAD_ASPECT, "status bit");
static_assert(KESTRUM_BAD_SHADOWBAND_WIDTH == BAD_SHADOWBAND_WIDTH, "status bit");
static_assert(KESTRUM_BAD_SHADOWBAND_RADIUS == BAD_SHADOWBAND_RADIUS, "status bit");
static_assert(KESTRUM_BAD_SHADOWBAND_SKY_FACTOR == BAD_SHADOWBAND_SKY_FACTOR, "status bit");

}  // namespace

extern "C" KESTRUM_API int32_t kestrum(const float location[3], const int32_t date_time[6],
                                       const float weather[2], float sun_angles[2], float air_masses[2],
                                       int32_t day_numbers[2], float surface[2], float shadowband[3]) {
    position_record record;
    S_reset(&record);
    record.latitude = location[0];
    record.longitude = location[1];
    record.time_zone = location[2];
    record.year = date_time[0];
    record.month = date_time[1];
    record.day_of_month = date_time[2];
    record.hour = date_time[3];
    record.minute = date_time[4];
    record.second = date_time[5];
    record.pressure = weather[0];
    record.temperature = weather[1];
    record.step_mask = kestrum_step_mask;
    record.tilt = 0.0f;
    record.aspect = 180.0f;

    const int32_t status = compute_sun_position(&record);
    if (status != 0) {
        record.zenith_refracted = 0.0f;
        record.azimuth = 0.0f;
        record.air_mass = 0.0f;
        record.air_mass_pressure = 0.0f;
    }

    // Any NaN leaves as the one quiet NaN, so that the words are the same on
    // every platform.
    sun_angles[0] = canonical_nan(record.zenith_refracted);
    sun_angles[1] = canonical_nan(record.azimuth);
    air_masses[0] = canonical_nan(record.air_mass);
    air_masses[1] = canonical_nan(record.air_mass_pressure);
    day_numbers[0] = record.day_of_year;
    day_numbers[1] = record.interval;
    surface[0] = canonical_nan(record.tilt);
    surface[1] = canonical_nan(record.aspect);
    shadowband[0] = canonical_nan(record.shadowband_width);
    shadowband[1] = canonical_nan(record.shadowband_radius);
    shadowband[2] = canonical_nan(record.shadowband_sky_factor);
    return status;
}
