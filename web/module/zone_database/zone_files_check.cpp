// Checks the browser build's reading of the zone files against the date
// library the commands use: for every zone file of the database, the same
// names found, and the same periods (bounds, offset, saving flag,
// abbreviation) at every change from 1800 to 2200, a second either side of
// each, and every 13 days in between. Prints what differs; exits 1 if any.
// Built without this folder on the include path, so that <date/tz.h> is
// the library itself.
//
//   zone_files_check [DIRECTORY]   (the database's directory by default)
#include <date/tz.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "zone_files.h"

namespace {

int differences = 0;

void report(const std::string& name, std::chrono::sys_seconds at, const char* what) {
    if (++differences <= 40) {
        std::printf("%s at %lld: %s differs\n", name.c_str(), static_cast<long long>(at.time_since_epoch().count()),
                    what);
    }
}

void compare(const std::string& name, const date::time_zone& theirs, const zone_files::zone& ours,
             std::chrono::sys_seconds at) {
    const date::sys_info a = theirs.get_info(at);
    const zone_files::period b = ours.at(at);
    if (a.begin != b.begin) report(name, at, "the period's start");
    if (a.end != b.end) report(name, at, "the period's end");
    if (a.offset != b.offset) report(name, at, "the offset");
    if ((a.save != std::chrono::minutes{0}) != b.saving) report(name, at, "the saving flag");
    if (a.abbrev != b.abbreviation) report(name, at, "the abbreviation");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    const std::filesystem::path directory = argc > 1 ? argv[1] : zone_files::database_directory();
    const sys_seconds from = sys_days{year{1800} / 1 / 1};
    const sys_seconds to = sys_days{year{2200} / 1 / 1};
    int zones = 0;
    std::vector<std::string> names{"Not/A_Zone", "../zoneinfo/UTC", "/UTC", "Europe/", "Europe//Paris"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        names.push_back(entry.path().lexically_relative(directory).generic_string());
    }
    for (const std::string& name : names) {
        const date::time_zone* theirs = nullptr;
        try {
            theirs = date::locate_zone(name);
        } catch (const std::exception&) {
        }
        const zone_files::zone* ours = zone_files::find_zone(name);
        if ((theirs == nullptr) != (ours == nullptr)) {
            if (++differences <= 40) std::printf("%s: found by %s only\n", name.c_str(), ours ? "this reader" : "the date library");
            continue;
        }
        if (theirs == nullptr) continue;
        ++zones;
        for (sys_seconds at = from; at < to;) {
            const date::sys_info info = theirs->get_info(at);
            for (const sys_seconds t : {at, info.begin - seconds{1}, info.begin, info.end - seconds{1}}) {
                compare(name, *theirs, *ours, t);
            }
            const sys_seconds next = info.end < to ? info.end : to;
            for (sys_seconds t = at + days{13}; t < next; t += days{13}) compare(name, *theirs, *ours, t);
            at = next;
        }
    }
    std::printf("%d zones compared, %d differences\n", zones, differences);
    return differences == 0 ? 0 : 1;
}
