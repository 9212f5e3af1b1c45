// true_solar_time: true solar time, the clock correction and the equation of
// time, in minutes.
//
// The clock correction compares true solar time with the clock time of the
// same instant (the half-interval shift of the ephemeris is undone) and is
// folded by whole days into [-720, 720], bounds kept (fold_clock_correction).
#include <cmath>

#include "position.h"
#include "precision.h"

void true_solar_time(position_record* record) {
    position_record& r = *record;
    r.true_solar_time = single((static_cast<double>(r.hour_angle) + 180.0) * 4.0);
    r.clock_correction = single(static_cast<double>(r.true_solar_time) - 60.0 * r.hour - r.minute -
                                r.second / 60.0 + r.interval / 120.0);
    r.clock_correction = fold_clock_correction(r.clock_correction);
    r.equation_of_time = single(60.0 * static_cast<double>(r.time_zone) + static_cast<double>(r.clock_correction) -
                                4.0 * static_cast<double>(r.longitude));
}
