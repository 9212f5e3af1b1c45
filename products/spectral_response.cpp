/*
 * Turns the text of a response file into a named curve in micrometres, whose wavelengths are
 * positive and strictly rising and whose values are not negative. Reading loads the whole file and
 * hands it to the parser, which stops at the first problem and describes it in `why`. The values
 * are kept at the scale in which they were given.
 */
#include "products/spectral_response.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "products/number_text.h"
#include "products/text_lines.h"
#include "text_file.h"

namespace products {

namespace {

// The wavelengths of the model's first and last band, um.
constexpr double first_band = 0.3;
constexpr double last_band = 4.0;

// The qualified name matters: a bare read_decimal here would find this function and call itself
// without end.
bool read_decimal(const std::string& text, double& value) { return products::read_decimal(text, value); }

std::string lower(std::string text) {
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which bytes beyond ASCII can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string short_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string base_name(const std::string& path) {
    // "data/cell.csv" gives "cell.csv", and a path without a slash is returned whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<spectral_response> parse_spectral_response(const std::string& text, const std::string& source,
                                                         std::string& why) {
    spectral_response response;
    response.name = base_name(source);
    double scale = 1.0;  // to micrometres
    bool header_allowed = true;
    products::text_lines lines(text);
    std::string_view raw_line;
    std::int64_t number = 0;
    std::vector<std::string> fields;
    while (lines.next(raw_line, number)) {
        const std::string line(products::trim_blanks(raw_line));
        if (line.empty() || line[0] == '#') continue;
        const std::string where = source + " line " + std::to_string(number) + ": ";
        if (!products::split_fields(line, fields)) {
            why = where + "the line has an unclosed quote";
            return std::nullopt;
        }
        double wavelength = 0.0;
        double value = 0.0;
        const bool first_is_number = !fields.empty() && read_decimal(fields[0], wavelength);
        // The one chance for a header ends with the first line that is neither blank nor a
        // comment, whether that line is a header or a point. Words further down are refused as not
        // being numbers.
        if (header_allowed && !first_is_number) {
            header_allowed = false;
            if (fields.size() != 2) {
                why = where + "the header must name two columns, wavelength and response";
                return std::nullopt;
            }
            // A first column called "wavelength_nm" makes 1100 read as 1.1 um; without "nm" in
            // that name the numbers are taken as micrometres.
            if (lower(fields[0]).find("nm") != std::string::npos) scale = 1e-3;
            continue;
        }
        header_allowed = false;
        // Exactly two columns are required here, so an extra one is an error and is not skipped.
        if (fields.size() != 2) {
            why = where + "expected two comma-separated columns, wavelength and response, found " +
                  std::to_string(fields.size());
            return std::nullopt;
        }
        if (!first_is_number || !read_decimal(fields[1], value)) {
            why = where + "'" + products::quoted_prefix(line) + "' is not two decimal numbers";
            return std::nullopt;
        }
        wavelength *= scale;
        if (wavelength <= 0.0) {
            why = where + "the wavelength must be positive";
            return std::nullopt;
        }
        if (value < 0.0) {
            why = where + "the response " + fields[1] + " is negative";
            return std::nullopt;
        }
        // The test runs on the scaled value, as the stored wavelengths are scaled too. A repeated
        // wavelength is refused because it would leave a segment of no width to interpolate over.
        if (!response.curve.wavelength.empty() && wavelength <= response.curve.wavelength.back()) {
            why = where + "wavelength " + fields[0] + " does not follow the one before it: wavelengths must rise";
            return std::nullopt;
        }
        response.curve.wavelength.push_back(wavelength);
        response.curve.value.push_back(value);
    }
    if (response.curve.wavelength.size() < 2) {
        why = source + ": a spectral response needs at least two points (wavelength,response lines)";
        return std::nullopt;
    }
    // Runs last because it needs the whole curve: the points rise, so front and back are its
    // extremes. A curve over 0.2-0.3 is refused, since it meets the bands only at a single point.
    if (response.curve.wavelength.back() <= first_band || response.curve.wavelength.front() >= last_band) {
        why = source + ": the response, from " + short_number(response.curve.wavelength.front()) + " to " +
              short_number(response.curve.wavelength.back()) +
              " um, does not overlap the model's bands, 0.3 to 4.0 um (nanometres need a header such as "
              "wavelength_nm,response)";
        return std::nullopt;
    }
    return response;
}

std::optional<spectral_response> read_spectral_response(const std::string& path, std::string& why) {
    std::string text, reason;
    if (!products::read_text_file(path, text, reason)) {
        why = "cannot read the spectral response " + path + ": " + reason;
        return std::nullopt;
    }
    // The path doubles as the source, so it appears in the parser's messages and its last part
    // becomes the response's name.
    return parse_spectral_response(text, path, why);
}

}  // namespace products
