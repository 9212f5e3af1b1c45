/*
 * Reads a time zone as a number of hours first, and looks it up as a zone name only when that
 * fails.
 */
#include "time_zone_option.h"

#include <date/tz.h>

#include "command_line.h"
#include "products/option_messages.h"

namespace tools {

bool read_time_zone(const std::string& text, products::time_reference& reference, std::string& why) {
    float hours = 0.0f;
    if (read_decimal(text, hours)) {
        reference.type = products::time_reference::kind::hours;
        reference.hours = hours;
        return true;
    }
    try {
        // Throws for an unknown name before anything is assigned, so a refused text leaves
        // `reference` as it was.
        reference.zone = date::locate_zone(text);
        reference.type = products::time_reference::kind::zone;
        reference.zone_name = text;
        return true;
    } catch (const std::exception&) {
        why = products::time_zone_text_message(text);
        return false;
    }
}

}  // namespace tools
