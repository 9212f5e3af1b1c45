// Text for the tools' numbers. Single-precision results are written as the
// shortest decimal that reads back as the same float, so a CSV or JSON file
// carries the libraries' values exactly; a summary rounds to fixed decimals.
#pragma once

#include <cstdint>
#include <string>

#include "products/number_text.h"

namespace tools {

// The longest text that append_float and append_integer write.
constexpr int max_number_chars = products::max_number_chars;

// Writes the shortest round-trip decimal of `value` at `out` (at most
// max_number_chars characters) and returns the end.
char* write_float(char* out, float value);
char* write_integer(char* out, std::int64_t value);

// A column's last value and its text, so that a value that repeats the one
// before it (the capped zenith angle and the air masses through a night) is
// copied rather than formatted again. Values are compared by their bits. The
// text is kept from a value's second row on, so that a value that changes
// every row is written once, with no copy.
struct float_column {
    std::uint32_t bits = 0;
    bool seen = false;  // `bits` holds the last value
    int length = 0;     // 0: its text not kept
    char text[max_number_chars] = {};
};

// As write_float(out, value), through the column's last text; `out` must
// hold max_number_chars bytes, those past the returned end overwritten.
char* write_float(char* out, float value, float_column& column);

// The same for a column of whole numbers (the day of the year, which a
// series repeats for a day of rows).
struct integer_column {
    std::int64_t value = 0;
    int length = 0;  // 0: nothing written yet
    char text[max_number_chars] = {};
};
char* write_integer(char* out, std::int64_t value, integer_column& column);

// Appends the shortest round-trip decimal of `value` to `out`.
void append_float(std::string& out, float value);

std::string format_float(float value);

// `value` with `decimals` digits after the point ("20.37").
std::string format_fixed(double value, int decimals);

// The float as JSON carries it: the double nearest its shortest decimal, so
// the file shows 0.1 rather than 0.100000001490116 and reads back exactly.
double json_number(float value);

}  // namespace tools
