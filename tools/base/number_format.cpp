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
    if (column.length == 0 || bits != column.bits) {
        column.bits = bits;
        column.length = static_cast<int>(write_float(column.text, value) - column.text);
    }
    std::memcpy(out, column.text, static_cast<std::size_t>(column.length));
    return out + column.length;
}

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
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double json_number(float value) { return products::shortest_double(value); }

}  // namespace tools
