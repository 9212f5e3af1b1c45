/*
 * Turns numbers into text with std::to_chars and snprintf; the float helpers share write_float,
 * which returns the end of the text and writes no terminator.
 */
#include "number_format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace tools {

char* write_float(char* out, float value) { return std::to_chars(out, out + max_number_chars, value).ptr; }

char* write_integer(char* out, std::int64_t value) { return std::to_chars(out, out + max_number_chars, value).ptr; }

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
    // At most 47 characters and the terminator fit, so snprintf cuts a longer result instead of
    // overrunning the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double json_number(float value) {
    char text[max_number_chars];
    double parsed = 0.0;
    std::from_chars(text, write_float(text, value), parsed);
    return parsed;
}

}  // namespace tools
