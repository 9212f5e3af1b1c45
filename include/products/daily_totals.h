// Daily totals of a series of irradiances sampled at instants of local
// standard time.
//
// Each component (an irradiance in W/m2, or a photon flux in umol/m2/s) is a
// straight line between neighbouring samples, and a day's total is the
// integral of that line over the part of the day the series covers, from
// 00:00 to 24:00 local standard time: the trapezoid rule on the samples, with
// an interval that crosses midnight split there and the value at midnight
// read off the line. Nothing is assumed before the first sample or after the
// last, so a series that starts or ends within a day gives that day a partial
// total, and the hours covered say how much of the day it is. Totals are in
// component-seconds; to_day_units converts them to Wh/m2 (or mol/m2).
//
// On a zone's wall clock the instants are UTC and the days are the zone's
// calendar days, from one wall-clock midnight to the next: 23 or 25 hours
// long on the days the clocks change, so a series over N days has N days.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "products/civil_time.h"
#include "products/time_reference.h"

namespace products {

struct day_total {
    civil_time date{};             // the day; time of day 00:00:00
    double covered_seconds = 0.0;  // how much of the day lies between the first and last sample
    double length_seconds = 86400.0;  // the day's length (23 or 25 hours where a zone's clocks change)
    std::vector<double> totals;    // per component, component x seconds
};

class daily_totals {
public:
    // Days from midnight to midnight of the instants' own time line.
    explicit daily_totals(std::size_t components);
    // Instants in UTC; days of `zone`'s wall clock.
    daily_totals(std::size_t components, const date::time_zone& zone);

    // Adds one sample; instants must rise from one call to the next.
    void add(std::chrono::sys_seconds instant, const double* values);

    // The days with some coverage, in order, including the day still open.
    std::vector<day_total> days() const;

    // The whole series: the sum of the days.
    day_total whole() const;

private:
    void add_piece(const zone_day& day, std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                   const double* at_from, const double* at_to);
    // The day `instant` falls on, and the instant its next day starts.
    const zone_day& day_at(std::chrono::sys_seconds instant);
    std::size_t components_;
    const date::time_zone* zone_ = nullptr;
    zone_day day_{};
    bool day_known_ = false;
    bool started_ = false;
    std::chrono::sys_seconds last_instant_{};
    std::vector<double> last_values_;
    std::vector<day_total> days_;
};

// Daily totals of samples that each stand for a span of their own (an hour
// of a weather file, given at its middle): the sample's values times its span
// go to the day it names, and to the whole series, in the order given, so
// that the whole is the sum of every sample rather than of the days.
class held_totals {
public:
    explicit held_totals(std::size_t components);

    // Adds one sample on `day` (its date; the time of day is ignored) that
    // stands for `seconds`.
    void add(const civil_time& day, double seconds, const double* values);

    const std::vector<day_total>& days() const { return days_; }
    const day_total& whole() const { return whole_; }

private:
    std::size_t components_;
    std::vector<day_total> days_;
    day_total whole_;
};

}  // namespace products
