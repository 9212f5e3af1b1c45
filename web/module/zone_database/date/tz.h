// The part of the date library's zone interface that the derived library's
// time layer uses, for the browser build, which cannot link the library:
// the same names and types over the zone files embedded in the module, read
// by zone_files (checked against the library on every zone by
// zone_files_check). Only this build puts this folder on its include path.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "../zone_files.h"

namespace date {

struct local_t {};
template <class Duration>
using local_time = std::chrono::time_point<local_t, Duration>;
using local_seconds = local_time<std::chrono::seconds>;

struct sys_info {
    std::chrono::sys_seconds begin;
    std::chrono::sys_seconds end;
    std::chrono::seconds offset;
    std::chrono::minutes save;  // one minute for a period of saving time, as the zone files mark it
    std::string abbrev;
};

class time_zone {
public:
    time_zone(std::string name, const zone_files::zone& rules) : name_(std::move(name)), rules_(&rules) {}
    const std::string& name() const { return name_; }
    sys_info get_info(std::chrono::sys_seconds utc) const {
        const zone_files::period p = rules_->at(utc);
        return {p.begin, p.end, p.offset, std::chrono::minutes{p.saving ? 1 : 0}, p.abbreviation};
    }

private:
    std::string name_;
    const zone_files::zone* rules_;
};

// The zone of a name; std::runtime_error for a name the database does not hold.
const time_zone* locate_zone(const std::string& name);

}  // namespace date
