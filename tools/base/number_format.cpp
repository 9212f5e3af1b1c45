/*
 * Turns numbers into text in a caller's buffer or a string, with column overloads that reuse the
 * previous row's text. Their memory is in the column struct, so each output column needs its own,
 * passed in on every row.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "products/number_text.h"

namespace tools {

char* write_float(char* out, float value) { return products::write_shortest(out, value); }

char* write_float(char* out, float value, float_column& column) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Bits tell 0.0 from -0.0, which compare equal but differ in sign, and let a repeated NaN
    // match itself.
    const bool repeated = column.seen && bits == column.bits;
    if (repeated && column.length > 0) {
        // The whole buffer, a copy of fixed length (the bytes past the text's
        // end are scratch, as write_float leaves them).
        std::memcpy(out, column.text, sizeof column.text);
        return out + column.length;
    }
    char* const end = write_float(out, value);
    // For 1.5 three times running, the first row stores the bits, the second formats again and
    // keeps the text, and the third copies it.
    if (repeated) {
        column.length = static_cast<int>(end - out);
        std::memcpy(column.text, out, static_cast<std::size_t>(column.length));
    } else {
        column.bits = bits;
        column.seen = true;
        // Drops the previous value's text, which would otherwise be copied when the new value
        // repeats.
        column.length = 0;
    }
    return end;
}

char* write_integer(char* out, std::int64_t value) { return std::to_chars(out, out + max_number_chars, value).ptr; }

char* write_integer(char* out, std::int64_t value, integer_column& column) {
    // The length test matters for a first value of 0, which equals the initial `value` though no
    // text exists yet.
    if (column.length == 0 || value != column.value) {
        column.value = value;
        column.length = static_cast<int>(write_integer(column.text, value) - column.text);
    }
    std::memcpy(out, column.text, sizeof column.text);
    return out + column.length;
}

void append_float(std::string& out, float value) {
    char text[max_number_chars];
    out.append(text, write_float(text, value));
}

std::string format_float(float value) {
    std::string out;
    append_float(out, value);
    return out;
}

std::string format_fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double json_number(float value) { return products::shortest_double(value); }

}  // namespace tools
