// S_decode: one line on standard error per set error bit 0 to 17, in ascending
// order, showing the record's value as it stands. Bits above 17 are ignored.
// The result of each write is not looked at.
#include <cstdio>

#include "position.h"
#include "precision.h"

// Turns an error mask, such as the one S_compute or check_inputs returns, into readable messages.
// The tests are independent, so one code can give several lines, and a code of 0 prints nothing.
// The mask holds only which inputs were rejected; the values come from the record, so pass the
// same record before changing its inputs. S_compute leaves a rejected record unchanged, which
// keeps the two in step.
void S_decode(int32_t code, const position_record* record) {
    const position_record& r = *record;
    // The bounds are literal text, not tied to the check, so a change to the accepted years must
    // be repeated here.
    if (code & BAD_YEAR) std::fprintf(stderr, "S_decode ==> Please fix the year: %d [1950-2050]\n", r.year);
    if (code & BAD_MONTH) std::fprintf(stderr, "S_decode ==> Please fix the month: %d\n", r.month);
    if (code & BAD_DAY_OF_MONTH) std::fprintf(stderr, "S_decode ==> Please fix the day-of-month: %d\n", r.day_of_month);
    if (code & BAD_DAY_OF_YEAR) std::fprintf(stderr, "S_decode ==> Please fix the day-of-year: %d\n", r.day_of_year);
    if (code & BAD_HOUR) std::fprintf(stderr, "S_decode ==> Please fix the hour: %d\n", r.hour);
    if (code & BAD_MINUTE) std::fprintf(stderr, "S_decode ==> Please fix the minute: %d\n", r.minute);
    if (code & BAD_SECOND) std::fprintf(stderr, "S_decode ==> Please fix the second: %d\n", r.second);
    // %f takes a double and prints six decimals: a time zone left at the S_reset default shows as
    // -99.000000.
    if (code & BAD_TIME_ZONE) std::fprintf(stderr, "S_decode ==> Please fix the time zone: %f\n", widen(r.time_zone));
    if (code & BAD_INTERVAL) std::fprintf(stderr, "S_decode ==> Please fix the interval: %d\n", r.interval);
    if (code & BAD_LATITUDE) std::fprintf(stderr, "S_decode ==> Please fix the latitude: %f\n", widen(r.latitude));
    if (code & BAD_LONGITUDE) std::fprintf(stderr, "S_decode ==> Please fix the longitude: %f\n", widen(r.longitude));
    if (code & BAD_TEMPERATURE) std::fprintf(stderr, "S_decode ==> Please fix the temperature: %f\n", widen(r.temperature));
    if (code & BAD_PRESSURE) std::fprintf(stderr, "S_decode ==> Please fix the pressure: %f\n", widen(r.pressure));
    if (code & BAD_TILT) std::fprintf(stderr, "S_decode ==> Please fix the tilt: %f\n", widen(r.tilt));
    if (code & BAD_ASPECT) std::fprintf(stderr, "S_decode ==> Please fix the aspect: %f\n", widen(r.aspect));
    if (code & BAD_SHADOWBAND_WIDTH) std::fprintf(stderr, "S_decode ==> Please fix the shadowband width: %f\n", widen(r.shadowband_width));
    if (code & BAD_SHADOWBAND_RADIUS) std::fprintf(stderr, "S_decode ==> Please fix the shadowband radius: %f\n", widen(r.shadowband_radius));
    // Code 0x28000 prints the width line, skips the radius (0x10000) and ends here. A new BAD_ bit
    // stays silent until it gets its own line.
    if (code & BAD_SHADOWBAND_SKY_FACTOR) std::fprintf(stderr, "S_decode ==> Please fix the shadowband sky factor: %f\n", widen(r.shadowband_sky_factor));
}
