/*
 * Translates library status values into sentences that name the option, the value given and the
 * accepted range. The position status is a set of bits and can yield several lines, while the
 * spectral status is either a single code or such a set of bits. spectral_status_messages sorts
 * out the single codes first and passes the remaining position bits to position_status_messages. A
 * status of 0 gives an empty list in both.
 */
#include "status_message.h"

#include <cstdio>

#include "kestrum.h"
#include "marlux.h"

namespace tools {

namespace {

// Floats choose this overload by promotion, and %g drops trailing zeros: 91.5f prints as "91.5".
// Six significant digits are kept.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string number(int32_t value) { return std::to_string(value); }

std::string rejected(const std::string& what, const std::string& value, const std::string& range) {
    return what + " " + value + " is outside the accepted range " + range;
}

}  // namespace

std::vector<std::string> position_status_messages(int32_t status, const site_inputs& site) {
    std::vector<std::string> lines;
    const civil_time& t = site.time;
    // Each bit is tested on its own, so a bad year together with a bad hour gives two lines, in
    // the order of the tests.
    if (status & KESTRUM_BAD_YEAR) lines.push_back(rejected("year (--time)", number(t.year), "1950..2050"));
    if (status & KESTRUM_BAD_MONTH) lines.push_back(rejected("month (--time)", number(t.month), "1..12"));
    if (status & KESTRUM_BAD_DAY_OF_MONTH) {
        lines.push_back(rejected("day of the month (--time)", number(t.day), "1..31"));
    }
    if (status & KESTRUM_BAD_DAY_OF_YEAR) lines.push_back("day of the year is outside the accepted range 1..366");
    if (status & KESTRUM_BAD_HOUR) {
        lines.push_back(rejected("hour (--time)", number(t.hour), "0..24, with 24 only as 24:00:00"));
    }
    if (status & KESTRUM_BAD_MINUTE) {
        lines.push_back(rejected("minute (--time)", number(t.minute), "0..59, and 0 at hour 24"));
    }
    if (status & KESTRUM_BAD_SECOND) {
        lines.push_back(rejected("second (--time)", number(t.second), "0..59, and 0 at hour 24"));
    }
    if (status & KESTRUM_BAD_TIME_ZONE) {
        lines.push_back(rejected("time zone (--time-zone)", number(site.time_zone), "-12..12 hours"));
    }
    if (status & KESTRUM_BAD_INTERVAL) lines.push_back("measuring interval is outside the accepted range 0..28800 s");
    if (status & KESTRUM_BAD_LATITUDE) {
        lines.push_back(rejected("latitude (--latitude)", number(site.latitude), "-90..90 degrees"));
    }
    if (status & KESTRUM_BAD_LONGITUDE) {
        lines.push_back(rejected("longitude (--longitude)", number(site.longitude), "-180..180 degrees"));
    }
    if (status & KESTRUM_BAD_TEMPERATURE) {
        lines.push_back(rejected("temperature (--temperature)", number(site.temperature), "-100..100 degrees Celsius"));
    }
    if (status & KESTRUM_BAD_PRESSURE) {
        lines.push_back(rejected("pressure (--pressure)", number(site.pressure), "0..2000 mbar"));
    }
    if (status & KESTRUM_BAD_SHADOWBAND_WIDTH) lines.push_back("shadowband width is outside the accepted range 1..100");
    if (status & KESTRUM_BAD_SHADOWBAND_RADIUS) lines.push_back("shadowband radius is outside the accepted range 1..100");
    if (status & KESTRUM_BAD_SHADOWBAND_SKY_FACTOR) {
        lines.push_back("shadowband sky factor is outside the accepted range -1..1");
    }
    // Reached with no lines when none of the known bits is set; the raw number then keeps a
    // failure from passing silently. Unknown bits next to known ones add no line.
    if (lines.empty() && status != 0) lines.push_back("the position library failed with status " + number(status));
    return lines;
}

std::vector<std::string> spectral_status_messages(int32_t status, int32_t units, const site_inputs& site,
                                                  const model_inputs& model) {
    // These codes are compared as whole values, so each yields exactly one line.
    switch (status) {
        case MARLUX_BAD_UNITS:
            return {"unit system " + number(units) + " is not one of energy, photons or photon-energy"};
        case MARLUX_BAD_AEROSOL_DEPTH:
            return {rejected("aerosol optical depth (--aerosol-depth)", number(model.aerosol_depth), "0..10")};
        case MARLUX_BAD_WATER_VAPOUR:
            return {rejected("precipitable water (--water)", number(model.water_vapour), "0..100 cm")};
        case MARLUX_BAD_ASYMMETRY:
            return {"aerosol asymmetry factor (--asymmetry) " + number(model.asymmetry) +
                    " is outside the accepted range: strictly between 0 and 1"};
        default:
            break;
    }
    // Must come before the bit tests: a negative number has high bits set, and -1 has all of them,
    // so it would match every flag.
    if (status < 0) return {"the spectral library failed with status " + number(status)};
    std::vector<std::string> lines;
    // Tilt and aspect are masked out because position_status_messages has no text for them; a
    // status with just the tilt bit would otherwise be reported as an unknown library failure. The
    // assignment replaces lines, so it has to precede the two additions below.
    if (status & ~(KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT)) {
        lines = position_status_messages(status & ~(KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT), site);
    }
    if (status & KESTRUM_BAD_TILT) {
        lines.push_back(rejected("tilt (--tilt)", number(model.tilt), "-180..180 degrees"));
    }
    if (status & KESTRUM_BAD_ASPECT) {
        lines.push_back(rejected("aspect (--aspect)", number(model.aspect), "-360..360 degrees"));
    }
    return lines;
}

}  // namespace tools
