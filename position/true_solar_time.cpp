// true_solar_time: true solar time, the clock correction and the equation of
// time, in minutes.
//
// The clock correction compares true solar time with the clock time of the
// same instant (the half-interval shift of the ephemeris is undone) and is
// folded by whole days into [-720, 720], bounds kept (fold_clock_correction).
#include "position.h"
#include "precision.h"

void true_solar_time(position_record* record) {
    position_record& r = *record;
    r.true_solar_time = single((widen(r.hour_angle) + 180.0) * 4.0);
    r.clock_correction = single(widen(r.true_solar_time) - 60.0 * widen(r.hour) - widen(r.minute) -
                                widen(r.second) / 60.0 + widen(r.interval) / 120.0);
    r.clock_correction = fold_clock_correction(r.clock_correction);
    r.equation_of_time = single(60.0 * widen(r.time_zone) + widen(r.clock_correction) - 4.0 * widen(r.longitude));
}
