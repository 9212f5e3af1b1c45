#include "engine_record.h"

namespace tools {

position_record engine_record(const site_inputs& site, int32_t step_mask) {
    position_record record{};
    S_reset(&record);
    record.year = site.library_time.year;
    record.month = site.library_time.month;
    record.day_of_month = site.library_time.day;
    record.hour = site.library_time.hour;
    record.minute = site.library_time.minute;
    record.second = site.library_time.second;
    record.latitude = site.latitude;
    record.longitude = site.longitude;
    record.time_zone = site.time_zone;
    record.pressure = site.pressure;
    record.temperature = site.temperature;
    record.step_mask = step_mask;
    return record;
}

}  // namespace tools
