// --time-zone's text: decimal hours east of Greenwich, or a zone name of the
// system's time-zone database.
#pragma once

#include <string>

#include "products/time_reference.h"

namespace tools {

// Reads --time-zone's text into `reference`. False with `why` for anything
// else.
bool read_time_zone(const std::string& text, products::time_reference& reference, std::string& why);

}  // namespace tools
