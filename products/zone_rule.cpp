/*
 * Turns the rule text that closes a zone file into offsets from UTC and the instants at which they
 * change. zone_rule_of loads the file and cuts out its last line, parse_zone_rule walks that line
 * with a reader, and rule_period_at applies the parsed rule to an instant, using day_of to place
 * each change on the calendar. Parsing and lookup keep nothing between calls; the one shared state
 * is the cache in zone_rule_of, behind a mutex.
 */
#include "zone_rule.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace products {

namespace {

using std::chrono::seconds;

// A cursor over a string it holds by reference, so the string must outlive it. A failed name,
// clock or moment may already have moved pos, so the caller gives up rather than trying another
// form.
struct reader {
    const std::string& text;
    std::size_t pos = 0;
    bool done() const { return pos >= text.size(); }
    // The '\0' at the end is no digit, letter or separator, so the scanning loops stop there
    // without a bounds test of their own.
    char peek() const { return done() ? '\0' : text[pos]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos;
        return true;
    }
    bool number(int& value) {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) value = value * 10 + (text[pos++] - '0');
        return true;
    }
    // "CET" or "<+1030>"
    bool name() {
        if (take('<')) {
            const std::size_t close = text.find('>', pos);
            if (close == std::string::npos) return false;
            pos = close + 1;
            return true;
        }
        const std::size_t start = pos;
        while (std::isalpha(static_cast<unsigned char>(peek()))) ++pos;
        return pos - start >= 3;
    }
    // [+-]hh[:mm[:ss]]
    bool clock(seconds& value) {
        int sign = 1;
        if (take('-')) {
            sign = -1;
        } else {
            take('+');
        }
        int h = 0, m = 0, s = 0;
        if (!number(h)) return false;
        if (take(':')) {
            if (!number(m)) return false;
            if (take(':') && !number(s)) return false;
        }
        // The sign covers the minutes and seconds too: "-3:30" gives -(10800 + 1800) = -12600.
        value = seconds{sign * (h * 3600 + m * 60 + s)};
        return true;
    }
    bool moment(zone_rule::moment& at) {
        if (take('M')) {
            at.kind = 'M';
            if (!(number(at.month) && take('.') && number(at.week) && take('.') && number(at.weekday))) return false;
            if (at.month < 1 || at.month > 12 || at.week < 1 || at.week > 5 || at.weekday > 6) return false;
        } else if (take('J')) {
            at.kind = 'J';
            if (!number(at.day) || at.day < 1 || at.day > 365) return false;
        } else {
            at.kind = 'D';
            if (!number(at.day) || at.day > 365) return false;
        }
        // Two o'clock unless a "/time" follows.
        at.time = seconds{7200};
        if (take('/') && !clock(at.time)) return false;
        return true;
    }
};

// The first instant of `at`'s day in `year`, on the rule's local clock.
std::chrono::sys_days day_of(const zone_rule::moment& at, int year) {
    using namespace std::chrono;
    const std::chrono::year y{year};
    switch (at.kind) {
        case 'J': {
            // 1..365, 29 February never counted.
            const sys_days day = sys_days{y / January / 1} + days{at.day - 1};
            // Day 60 is 1 March in every year: 59 days after 1 January is 1 March in a common year
            // but 29 February in a leap year, hence the extra day.
            return y.is_leap() && at.day >= 60 ? day + days{1} : day;
        }
        case 'D': return sys_days{y / January / 1} + days{at.day};
        default: break;
    }
    const weekday wd{static_cast<unsigned>(at.weekday)};
    // Week 5 means the month's last such weekday, be it the fourth or the fifth.
    if (at.week == 5) return sys_days{y / month{static_cast<unsigned>(at.month)} / wd[last]};
    return sys_days{y / month{static_cast<unsigned>(at.month)} / wd[static_cast<unsigned>(at.week)]};
}

}  // namespace

std::optional<zone_rule> parse_zone_rule(const std::string& text) {
    reader in{text};
    zone_rule rule;
    seconds west{0};
    if (!in.name() || !in.clock(west)) return std::nullopt;
    // The text counts offsets positive to the west, the rule positive to the east: "CET-1" gives
    // west = -3600 and standard = +3600.
    rule.standard = -west;
    if (in.done()) return rule;
    if (!in.name()) return std::nullopt;
    rule.saving = true;
    rule.saving_offset = rule.standard + seconds{3600};
    // With no offset of its own, saving time stays one hour ahead of standard. A text that ends
    // after the second name fails here, as clock finds no digit.
    if (in.peek() != ',') {
        if (!in.clock(west)) return std::nullopt;
        rule.saving_offset = -west;
    }
    if (!(in.take(',') && in.moment(rule.begins) && in.take(',') && in.moment(rule.ends) && in.done())) {
        return std::nullopt;
    }
    return rule;
}

rule_period rule_period_at(const zone_rule& rule, std::chrono::sys_seconds utc) {
    using namespace std::chrono;
    if (!rule.saving) return {sys_seconds::min(), sys_seconds::max(), rule.standard, false};
    const int year = static_cast<int>(year_month_day{floor<days>(utc)}.year());
    struct change {
        sys_seconds at;
        bool to_saving;
    };
    std::vector<change> changes;
    // The neighbouring years supply the bounds when the period around `utc` began last year or
    // ends next year.
    for (int y = year - 1; y <= year + 1; ++y) {
        // Each change is read on the clock in force just before it. For
        // "CET-1CEST,M3.5.0,M10.5.0/3" saving begins at 02:00 - 1 h and ends at 03:00 - 2 h, both
        // 01:00 UTC.
        changes.push_back({sys_seconds{day_of(rule.begins, y)} + rule.begins.time - rule.standard, true});
        changes.push_back({sys_seconds{day_of(rule.ends, y)} + rule.ends.time - rule.saving_offset, false});
    }
    // Where saving time runs over New Year, its end comes before its beginning within a year, so
    // the order of insertion is not enough.
    std::sort(changes.begin(), changes.end(), [](const change& a, const change& b) { return a.at < b.at; });
    rule_period period{sys_seconds::min(), sys_seconds::max(), rule.standard, false};
    for (const change& c : changes) {
        // A change belongs to the period it opens: begin is inclusive, end exclusive.
        if (c.at <= utc) {
            period.begin = c.at;
            period.saving = c.to_saving;
        } else {
            period.end = c.at;
            break;
        }
    }
    period.offset = period.saving ? rule.saving_offset : rule.standard;
    return period;
}

const zone_rule* zone_rule_of(const std::string& zone_name) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<zone_rule>> known;
    std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(zone_name);
    if (found != known.end()) return found->second.get();
    // The entry exists, empty, before the file is read, so a zone without a usable rule is
    // remembered as null and not read again. Entries are never erased or replaced, which keeps
    // returned pointers valid.
    std::unique_ptr<zone_rule>& kept = known[zone_name];
    const char* directory = std::getenv("TZDIR");
    std::ifstream file(std::string(directory != nullptr && *directory != '\0' ? directory : "/usr/share/zoneinfo") +
                           "/" + zone_name,
                       std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string bytes = content.str();
    // The rule is the file's last line, between its last two newlines.
    if (bytes.size() >= 2 && bytes.back() == '\n') {
        // The search starts before the final newline. In "x\nUTC0\n" (7 bytes) it finds index 1,
        // and the 4 bytes from index 2 are "UTC0".
        const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
        if (start != std::string::npos) {
            const auto rule = parse_zone_rule(bytes.substr(start + 1, bytes.size() - start - 2));
            if (rule) kept = std::make_unique<zone_rule>(*rule);
        }
    }
    return kept.get();
}

}  // namespace products
