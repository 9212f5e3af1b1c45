/*
 * Copies a request's site, instant, weather and surface into a fresh position_record and returns
 * the mask check_inputs gives for it. The record is reset first, so that the reset cannot undo the
 * request's values.
 */
#include "engine_check.h"

#include "position.h"

namespace tools {

int32_t spectral_engine_check(const spectrum_request& request) {
    position_record position{};
    S_reset(&position);
    const site_inputs& site = request.site;
    position.year = site.time.year;
    position.month = site.time.month;
    position.day_of_month = site.time.day;
    position.hour = site.time.hour;
    position.minute = site.time.minute;
    position.second = site.time.second;
    position.latitude = site.latitude;
    position.longitude = site.longitude;
    position.time_zone = site.time_zone;
    position.pressure = site.pressure;
    position.temperature = site.temperature;
    position.tilt = request.tilt;
    position.aspect = request.aspect;
    // The record carries month and day, and no day number is filled in.
    position.step_mask = FN_ALL & ~FN_DAY_OF_YEAR;  // the model's mask
    return check_inputs(&position);
}

}  // namespace tools
