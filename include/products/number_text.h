// Numbers as text, both ways, for every front end: one grammar for a decimal
// number read from an option, a field of a file or a string handed to a
// package, and one shortest round-trip text for a float or a double written
// to a CSV or JSON file. Free of files and of the zone database, so that the
// browser's module holds the same code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace products {

// The grammar of a decimal number: [+-] digits [. digits] [(e|E) [+-] digits],
// with at least one digit before the exponent (".5" and "5." are numbers).
// No spaces, no hexadecimal, no digit separators, no "inf" or "nan".
bool is_decimal_text(std::string_view text);

// Reads `text` in that grammar as the nearest double. False, with `value`
// unchanged, for any other text and for a number beyond the range of a
// double; a number too small for a double reads as zero.
bool read_decimal(std::string_view text, double& value);

// As above, the double then rounded to single precision: false where the
// float is infinite. This is the conversion a package applies to a number
// handed to it as a double, so text and number give the same float.
bool read_decimal(std::string_view text, float& value);

// A whole number in the same grammar ("2026", "+3", "1e3"), within
// -2^31..2^31-1; false for "12.5" or any other text.
bool read_whole_number(std::string_view text, std::int32_t& value);

// At most `limit` characters of `text` for a message, with "..." in place of
// the rest, so a huge field is never echoed whole.
constexpr std::size_t quoted_text_limit = 40;
std::string quoted_prefix(std::string_view text, std::size_t limit = quoted_text_limit);

// The longest text write_shortest writes (a double's "-2.2250738585072014e-308"
// is 24 characters).
constexpr int max_number_chars = 32;

// Writes the shortest decimal that reads back as `value` at `out` and
// returns the end: the digits of the shortest-digit search (the nearest to
// the value, the even last digit at a tie: 363.078125f is "363.07812"), in
// fixed or scientific notation, whichever is shorter, fixed at a tie; the
// exponent with its sign and at least two digits ("1e-05"); an integer
// longer than its shortest digits written with its exact digits (the float
// 67109112 is "67109112", not "67109110"); "inf", "-inf", "nan", "-nan" and
// "-0" as they are. The layout of std::to_chars.
// `out` must hold max_number_chars bytes: those past the returned end may be
// overwritten (the digits are stored in words of fixed length).
char* write_shortest(char* out, float value);
char* write_shortest(char* out, double value);

void append_shortest(std::string& out, float value);
void append_shortest(std::string& out, double value);
std::string shortest_text(float value);
std::string shortest_text(double value);

// The double nearest a float's shortest decimal: what a JSON file carries
// for the float, so the file shows 0.1 rather than 0.100000001490116 and
// reads back as the same float.
double shortest_double(float value);

}  // namespace products
