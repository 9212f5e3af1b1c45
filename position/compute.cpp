// S_compute: the engine's driver.
//
// Validates the record and, when every switched-on check passes, runs the date
// step and then each step whose bit is set, in a fixed order. The order
// follows the bit numbers except at the end: extraterrestrial runs before
// tilt_incidence, which reads its extraterrestrial_normal. A step reads its
// prerequisites as the record holds them; the driver adds no step.
#include "position.h"

int32_t S_compute(position_record* record) {
    trig_cache cache = unfilled_trig_cache;
    const int32_t code = check_inputs(record);
    if (code != 0) return code;

    const int32_t mask = record->step_mask;
    if (mask & FN_DAY_OF_YEAR) {
        day_of_year_to_date(record);
    } else {
        date_to_day_of_year(record);
    }
    if (mask & FN_GEOMETRY) solar_ephemeris(record);
    if (mask & FN_ZENITH) geometric_zenith(record, &cache);
    if (mask & FN_SUNSET_ANGLE) sunset_hour_angle(record, &cache);
    if (mask & FN_SHADOWBAND) shadowband_factor(record, &cache);
    if (mask & FN_SOLAR_TIME) true_solar_time(record);
    if (mask & FN_SUNRISE_SUNSET) sunrise_sunset(record);
    if (mask & FN_AZIMUTH) solar_azimuth(record, &cache);
    if (mask & FN_REFRACTION) refraction(record);
    if (mask & FN_AIR_MASS) air_mass(record);
    if (mask & FN_CLEARNESS) clearness_factors(record);
    if (mask & FN_EXTRATERRESTRIAL) extraterrestrial(record);
    if (mask & FN_TILT) tilt_incidence(record);
    return 0;
}
