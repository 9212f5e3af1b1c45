/*
 * Turns a batch row into broadband totals. A copy of the command line's request takes the row's
 * site, surface, atmosphere, ozone and reflectance columns; the spectra are then computed in
 * energy units and integrated. Messages stop a row at two points, after reading and after
 * computing, and only a row that passes both appends text.
 */
#include "spectrum_batch.h"

#include <charconv>
#include <sstream>

#include "command_line.h"
#include "products/capped_sun.h"
#include "products/option_messages.h"
#include "number_format.h"
#include "products/number_text.h"
#include "spectrum_report.h"
#include "status_message.h"

namespace tools {

namespace {

void append_double(std::string& out, double value) { products::append_shortest(out, value); }

}  // namespace

void spectrum_case(const void* context, const batch_file& file, const batch_file::row& row, std::string& out,
                   std::vector<std::string>& messages) {
    spectrum_request request = *static_cast<const spectrum_request*>(context);
    apply_site_columns(file, row, request.site, messages);
    apply_number_columns(file, row, surface_option_table(request), messages);
    apply_number_columns(file, row, atmosphere_option_table(request), messages);
    std::string why;
    if (const std::string* ozone = field_for(file, row, "--ozone")) {
        if (!read_ozone(*ozone, request.ozone, why)) messages.push_back(why);
    }
    if (const std::string* reflectance = field_for(file, row, "--reflectance")) {
        std::vector<std::string> items;
        std::stringstream list(*reflectance);
        // The text "0.1,0.2" gives two items. An empty text gives none, and a trailing comma adds
        // no empty item, because getline finds nothing after it.
        for (std::string item; std::getline(list, item, ',');) items.push_back(item);
        if (!products::read_reflectance(items, read_decimal, request.ground_reflectance, why)) messages.push_back(why);
    }
    if (!messages.empty()) return;

    const spectrum_result energy = compute_spectrum(request, MARLUX_UNITS_ENERGY);
    messages = site_rejections(request.site);
    if (energy.status != 0) {
        const std::string time =
            field_for(file, row, "--time,-t") != nullptr ? "time " + request.site.time_text : "--time";
        const std::vector<std::string> lines = request_input_messages(request, MARLUX_UNITS_ENERGY, time);
        messages.insert(messages.end(), lines.begin(), lines.end());
    }
    if (!messages.empty()) return;
    const broadband_totals totals = integrate_spectra(energy);
    // The header's first column, row, is not written here. The text starts at the time, and its
    // eight fields must keep the header's order.
    out += products::format_civil_time(request.site.time);
    for (const float value : {energy.sun_angles[0], energy.sun_angles[1]}) {
        out += ',';
        append_float(out, value);
    }
    for (const double value : {totals.extraterrestrial, totals.direct, totals.diffuse, totals.global}) {
        out += ',';
        append_double(out, value);
    }
    // This field also ends the line, so it must stay last. The cap depends on the row's own
    // pressure and temperature, not on the command line's.
    out += products::is_capped(energy.sun_angles[0],
                               products::capped_zenith(request.site.pressure, request.site.temperature))
               ? ",1\n"
               : ",0\n";
}

std::string spectrum_batch_header() {
    return "row,time,zenith_deg,azimuth_deg,extraterrestrial_W_m2,direct_normal_W_m2,diffuse_W_m2,global_W_m2,"
           "sun_far_below\n";
}

column_options spectrum_batch_columns(spectrum_request& request) {
    std::vector<number_option> table = site_option_table(request.site);
    for (const auto& more : {weather_option_table(request.site), surface_option_table(request),
                             atmosphere_option_table(request)}) {
        table.insert(table.end(), more.begin(), more.end());
    }
    // A copy, so that the two added names do not reach site_text_columns, which the position batch
    // uses as well.
    std::vector<std::string> texts = site_text_columns;
    texts.insert(texts.end(), {"--ozone", "--reflectance"});
    return known_columns(table, texts);
}

}  // namespace tools
