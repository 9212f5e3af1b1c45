// The rule a zone file gives for the years after its list of changes (the
// text on its last line, such as "CET-1CEST,M3.5.0,M10.5.0/3"): a standard
// time and, optionally, a saving time with the wall-clock instants at which
// each begins every year. The date library reads only the list, which ends
// in 2037, so later summers come from here.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace products {

struct zone_rule {
    std::chrono::seconds standard{0};  // east of Greenwich
    bool saving = false;
    std::chrono::seconds saving_offset{0};  // the offset in effect during saving time
    // When saving time begins (on the standard clock) and ends (on the saving
    // clock): a day of the year and a time of day (which may be negative or
    // beyond 24 hours).
    struct moment {
        char kind = 'M';  // 'M' month.week.weekday, 'J' 1..365 without 29 February, 'D' 0..365
        int month = 0, week = 0, weekday = 0, day = 0;
        std::chrono::seconds time{7200};
    };
    moment begins, ends;
};

// Reads a rule text; nothing for text it does not understand.
std::optional<zone_rule> parse_zone_rule(const std::string& text);

// The rule at the end of the zone file of `zone_name` (read once per zone and
// kept); nothing where there is no such file or rule.
const zone_rule* zone_rule_of(const std::string& zone_name);

// The period of the rule that holds `utc`: its bounds, the offset in effect
// and whether it is saving time.
struct rule_period {
    std::chrono::sys_seconds begin{}, end{};
    std::chrono::seconds offset{0};
    bool saving = false;
};
rule_period rule_period_at(const zone_rule& rule, std::chrono::sys_seconds utc);

}  // namespace products
