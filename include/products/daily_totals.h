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
#include <cstdint>
#include <functional>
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

// Daily totals that do not depend on a series' step: each day's totals come
// from nodes of its own, placed where the sun is up. A day's light is zero
// from one sunset to the next sunrise and a smooth curve in between, but for
// a few kinks: the direct beam starts at its horizon value, not at zero, and
// the light on a tilted surface bends where the sun passes behind it. Cut at
// those instants, each span holds a smooth curve, which a Gauss-Legendre rule
// integrates to some 1e-5 with a few dozen values; the trapezoid rule on a
// series' hourly rows leaves errors of a percent on short days.

// The day that `instant` falls on: from midnight to midnight of the
// instants' own time line, or, given `zone`, of its wall clock (the instants
// UTC).
zone_day day_containing(const date::time_zone* zone, std::chrono::sys_seconds instant);

// The Gauss-Legendre rule of `count` nodes on -1..1: nodes ascending, weights
// summing to 2 (the roots of the Legendre polynomial by Newton's method, in
// double precision).
struct quadrature_rule {
    std::vector<double> nodes;
    std::vector<double> weights;
};
quadrature_rule gauss_legendre(int count);

// The spans of from..to in which the sun is up, cut where its light changes
// course: `phase` is 0 with the sun down, and otherwise a number that
// changes wherever the light on the surface has a kink (the sun passing
// behind a tilted surface, a tracker reaching its limit), so that each span
// holds a smooth curve. `phase` is asked at every `probe` seconds and at
// both ends, and each change between two probes is bisected to the whole
// second; spans meet, or begin and end, half a second past the last second
// of the old phase (within from..to), so that the second of a change counts
// half. A phase shorter than the probe may be missed.
struct phase_span {
    double from = 0.0;  // seconds since 1970 on the time line
    double to = 0.0;
};
std::vector<phase_span> sunlit_spans(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                     std::int64_t probe, const std::function<int(std::chrono::sys_seconds)>& phase);

// One node of a day's rule: the whole second it is evaluated at and the
// seconds it stands for.
struct quadrature_node {
    std::chrono::sys_seconds at{};
    double weight = 0.0;
};

// The rule on `span`, cut into equal pieces of at most `longest_piece`
// seconds with `rule` on each: the nodes in time order. Each node is
// rounded to the whole second the libraries take (at most half a second off,
// a relative error of some 1e-5 of a day's total at worst, and less as the
// roundings of a span's nodes cancel).
std::vector<quadrature_node> span_nodes(const phase_span& span, const quadrature_rule& rule, double longest_piece);

// The nodes of every day of a series over first..last (instants of its
// totals' time line, as daily_totals takes them): for each day from the one
// of `first` to the one of `last`, the part of it that the series covers and
// the nodes of its spans of daylight in that part (sunlit_spans, then
// span_nodes). A day that the series covers for no time (a series that ends
// at midnight) is not listed.
struct day_nodes {
    zone_day day{};
    double covered_seconds = 0.0;
    std::vector<quadrature_node> nodes;
};
struct daylight_rule {
    int nodes_per_piece = 20;
    double longest_piece = 6 * 3600.0;  // seconds
    std::int64_t probe = 600;          // seconds between the checks for the sun
};
std::vector<day_nodes> daylight_nodes(std::chrono::sys_seconds first, std::chrono::sys_seconds last,
                                      const date::time_zone* zone, const daylight_rule& rule,
                                      const std::function<int(std::chrono::sys_seconds)>& phase);

}  // namespace products
