// --time-zone's text read into the time layer's reference.
#pragma once

#include <string>

#include "time_reference.h"

namespace tools {

// Decimal hours, or a zone name of the system's time-zone database. False
// with `why` for anything else.
bool read_time_zone(const std::string& text, time_reference& reference, std::string& why);

}  // namespace tools
