/*
 * Copies one call's location, date_time and weather arrays, element by element, into the record
 * the position engine works on.
 */
#include "engine_record.h"

namespace products {

position_record engine_record(const position_inputs& inputs, int32_t step_mask) {
    position_record record{};
    // The reset comes before the assignments, so it cannot overwrite them; fields not assigned
    // below keep its values.
    S_reset(&record);
    record.year = inputs.date_time[0];
    record.month = inputs.date_time[1];
    record.day_of_month = inputs.date_time[2];
    record.hour = inputs.date_time[3];
    record.minute = inputs.date_time[4];
    record.second = inputs.date_time[5];
    record.latitude = inputs.location[0];
    record.longitude = inputs.location[1];
    record.time_zone = inputs.location[2];
    record.pressure = inputs.weather[0];
    record.temperature = inputs.weather[1];
    record.step_mask = step_mask;
    return record;
}

}  // namespace products
