/*
 * Computes one position row per batch row: the command line's case is copied, the row's columns
 * are laid over the copy, and the row ends either as output text or as messages, not both.
 */
#include "position_batch.h"

#include "position_series.h"
#include "status_message.h"

namespace tools {

void position_case(const void* context, const batch_file& file, const batch_file::row& row, std::string& out,
                   std::vector<std::string>& messages) {
    site_inputs site = *static_cast<const site_inputs*>(context);
    apply_site_columns(file, row, site, messages);
    if (!messages.empty()) return;
    const position_result position = compute_position(site);
    messages = site_rejections(site);
    // Messages name the time where the user wrote it: a row with a time column gets "time " and
    // its text, a row without one gets the option's name.
    const std::string time = field_for(file, row, "--time,-t") != nullptr ? "time " + site.time_text : "--time";
    for (const std::string& line : position_status_messages(position.status, site, time)) messages.push_back(line);
    if (messages.empty()) append_position_row(out, site, position);
}

std::string position_batch_header() {
    return "row,time,zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year,sun_far_below\n";
}

column_options position_batch_columns(site_inputs& site) {
    std::vector<number_option> table = site_option_table(site);
    const std::vector<number_option> weather = weather_option_table(site);
    table.insert(table.end(), weather.begin(), weather.end());
    return known_columns(table, site_text_columns);
}

}  // namespace tools
