// The zone rules of the system's time-zone database, read from its zone
// files: each zone's list of changes and the periods between them. The
// browser build embeds the files and reads them with this in place of the
// date library, which it cannot link; a native check compares the two on
// every zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zone_files {

// A period of a zone's clock: its bounds in UTC, the offset in effect and
// whether the zone file marks it as saving time.
struct period {
    std::chrono::sys_seconds begin{};
    std::chrono::sys_seconds end{};
    std::chrono::seconds offset{0};
    bool saving = false;
    std::string abbreviation;
};

class zone {
public:
    // Reads the bytes of a zone file; false for bytes that are not one.
    bool read(const std::string& bytes);
    // The period that holds `utc`.
    period at(std::chrono::sys_seconds utc) const;

private:
    struct kind {
        std::chrono::seconds offset{0};
        bool saving = false;
        std::string abbreviation;
    };
    struct change {
        std::chrono::sys_seconds at{};
        std::size_t kind = 0;
    };
    std::vector<kind> kinds_;
    std::vector<change> changes_;  // the first at the earliest instant
};

// The directory of the database: $TZDIR, else /usr/share/zoneinfo.
std::string database_directory();

// The zone of a name of the database (read once and kept); null for a name
// that is none.
const zone* find_zone(const std::string& name);

}  // namespace zone_files
