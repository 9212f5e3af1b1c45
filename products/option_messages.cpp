/*
 * Turns command-line option values that were refused into messages saying what was wrong and what
 * is accepted, and reads the reflectance option itself. The message functions only build strings:
 * the caller has already found the fault. User text goes through quoted_prefix, which shortens
 * long input without splitting a multi-byte character. read_reflectance both checks and converts,
 * taking its number parser from the caller and returning the reason for a refusal through why.
 */
#include "products/option_messages.h"

#include <cmath>
#include <cstdio>

#include "products/model_tables.h"
#include "products/number_text.h"
#include "products/standard_atmosphere.h"
#include "products/time_reference.h"

namespace products {

namespace {

// Six significant digits with trailing zeros dropped: 12.0 gives "12" and -5.5 gives "-5.5".
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* const reflectance_forms =
    "give one value for all wavelengths (such as 0.25) or six wavelength=value pairs in ascending wavelength "
    "(such as 0.3=0.05,0.7=0.08,0.8=0.3,1.3=0.35,2.5=0.2,4.0=0.1)";

}  // namespace

std::string not_a_number_message(const std::string& what, const std::string& text) {
    return what + ": '" + products::quoted_prefix(text) + "' is not a number (decimal notation, finite and within the range of a float)";
}

// Expects a value that is NaN or infinite. NaN is tested first because it compares false with 0
// and would otherwise be named "inf".
std::string not_finite_message(const std::string& argument, double value) {
    const char* text = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    return argument + "=" + text + ": NaN and infinity have no meaning here; give a finite number";
}

std::string time_zone_text_message(const std::string& text) {
    return "--time-zone: '" + products::quoted_prefix(text) +
           "' is neither hours east of Greenwich (such as 1 or -5.5) nor a time-zone name (such as "
           "Europe/Zurich or America/New_York)";
}

std::string unknown_zone_message(const std::string& argument, const std::string& name) {
    return argument + ": '" + products::quoted_prefix(name) +
           "' is not a time-zone name of the database (such as Europe/Zurich or America/New_York); give hours "
           "east of Greenwich as a number";
}

// One limit is printed with both signs, since the range is symmetric about Greenwich.
std::string time_zone_range_message(const std::string& text) {
    const std::string limit = number(static_cast<double>(max_time_zone_hours));
    return "time zone (--time-zone) " + products::quoted_prefix(text) + " is outside the accepted range -" + limit + ".." + limit + " hours";
}

std::string elevation_range_message(float elevation) {
    return "elevation (--elevation) " + number(static_cast<double>(elevation)) + " is outside the accepted range " +
           number(static_cast<double>(lowest_elevation)) + ".." + number(static_cast<double>(highest_elevation)) +
           " m";
}

std::string ozone_text_message(const std::string& text) {
    return "--ozone takes a column in atm-cm (0 or more, such as 0.32) or the word 'estimate', not '" + products::quoted_prefix(text) + "'";
}

// ground holds six wavelengths, then their six reflectances at an offset of 6. It is written only
// on success with at least one item; an empty list succeeds and leaves it as the caller set it.
// why is set only when the result is false.
bool read_reflectance(const std::vector<std::string>& items, decimal_reader read_decimal,
                      std::array<float, 12>& ground, std::string& why) {
    if (items.empty()) return true;  // the library's built-in table
    const auto fail = [&why](const std::string& what) {
        why = "--reflectance: " + what + "; " + reflectance_forms;
        return false;
    };
    // A lone item holding '=' is not a single value: "0.3=0.05" falls through to the count check
    // and is refused as one pair.
    if (items.size() == 1 && items[0].find('=') == std::string::npos) {
        float value = 0.0f;
        if (!read_decimal(items[0], value)) return fail("'" + products::quoted_prefix(items[0]) + "' is not a number");
        if (value < 0.0f || value > 1.0f) return fail("reflectance " + products::quoted_prefix(items[0]) + " lies outside 0..1");
        // One value for all wavelengths: at those of the library's own table.
        const float* table = reflectance_table_wavelengths();
        // With 0.25, entries 0 to 5 take the table's wavelengths and entries 6 to 11 are all 0.25.
        for (int i = 0; i < 6; ++i) {
            ground[i] = table[i];
            ground[6 + i] = value;
        }
        return true;
    }
    if (items.size() != 6) {
        return fail(std::to_string(items.size()) + (items.size() == 1 ? " pair was" : " pairs were") +
                    " given, not six");
    }
    // Pairs are gathered here first, so a fault in the fourth does not leave three new ones in
    // ground.
    std::array<float, 12> read{};
    for (int i = 0; i < 6; ++i) {
        const std::string& item = items[i];
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) return fail("'" + products::quoted_prefix(item) + "' is not a wavelength=value pair");
        // The split is at the first '='; a second one stays in the value's text, for the number
        // reader to judge.
        const std::string wavelength_text = item.substr(0, eq);
        const std::string value_text = item.substr(eq + 1);
        float wavelength = 0.0f;
        float value = 0.0f;
        if (!read_decimal(wavelength_text, wavelength)) {
            return fail("the wavelength '" + products::quoted_prefix(wavelength_text) + "' of '" + products::quoted_prefix(item) + "' is not a number");
        }
        if (!read_decimal(value_text, value)) {
            return fail("the reflectance '" + products::quoted_prefix(value_text) + "' of '" + products::quoted_prefix(item) + "' is not a number");
        }
        if (wavelength <= 0.0f) return fail("the wavelength of '" + products::quoted_prefix(item) + "' is not positive");
        // Equal wavelengths are refused too: band_reflectance divides by the gap between
        // neighbours. Entry i - 1 was stored by the previous turn.
        if (i > 0 && wavelength <= read[i - 1]) {
            return fail("the wavelengths are not in ascending order ('" + products::quoted_prefix(item) + "' follows '" + products::quoted_prefix(items[i - 1]) + "')");
        }
        // Together with the positive wavelength, this keeps the user's table from meeting
        // built_in_reflectance's conditions, a first wavelength near -1 or a negative first value.
        if (value < 0.0f || value > 1.0f) return fail("the reflectance of '" + products::quoted_prefix(item) + "' lies outside 0..1");
        read[i] = wavelength;
        read[6 + i] = value;
    }
    ground = read;
    return true;
}

}  // namespace products
