// S_reset: the defaults of the record's inputs.
//
// The date, time and site defaults lie outside the accepted ranges, so an input
// left at its default is rejected whenever its check is switched on. Result
// fields are not touched.
#include "position.h"

void S_reset(position_record* record) {
    record->day_of_month = -99;
    record->day_of_year = -999;
    record->step_mask = FN_ALL;
    record->hour = -99;
    record->interval = 0;
    record->minute = -99;
    record->month = -99;
    record->second = -99;
    record->year = -99;

    record->aspect = 180.0f;
    record->latitude = -99.0f;
    record->longitude = -999.0f;
    record->pressure = 1013.0f;
    record->shadowband_width = 7.6f;
    record->shadowband_radius = 31.7f;
    record->shadowband_sky_factor = 0.04f;
    record->solar_constant = 1367.0f;
    record->temperature = 15.0f;
    record->tilt = 0.0f;
    record->time_zone = -99.0f;
}
