/*
 * Wraps the rules that zone_files keeps for a name in one time_zone, and hands out the same
 * pointer on later calls.
 */
#include "date/tz.h"

#include <map>
#include <memory>
#include <mutex>

namespace date {

const time_zone* locate_zone(const std::string& name) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<time_zone>> known;
    const zone_files::zone* rules = zone_files::find_zone(name);
    // Thrown before the map is touched, so unknown names leave no entry.
    if (rules == nullptr) throw std::runtime_error(name + " not found in the time-zone database");
    std::lock_guard<std::mutex> lock(guard);
    // A new name gets a null entry here, filled under the same lock.
    std::unique_ptr<time_zone>& kept = known[name];
    if (!kept) kept = std::make_unique<time_zone>(name, *rules);
    return kept.get();
}

}  // namespace date
