#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace tools {

namespace {

constexpr std::uint32_t powers_of_ten[] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};

// Decimal digits of n (at most 10).
int digit_count(std::uint32_t n) {
    int count = 1;
    while (count < 10 && n >= powers_of_ten[count]) ++count;
    return count;
}

// "00" to "99".
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `count` digits of n ending just before `end`.
void write_digits(char* end, std::uint32_t n, int count) {
    for (; count >= 2; count -= 2) {
        const std::uint32_t pair = n % 100;
        n /= 100;
        end -= 2;
        end[0] = digit_pairs[2 * pair];
        end[1] = digit_pairs[2 * pair + 1];
    }
    if (count == 1) *--end = static_cast<char>('0' + n);
}

}  // namespace

// The shortest digits that read back as `value` (the formatting library's
// shortest-digit search), laid out as std::to_chars lays them out: fixed or
// scientific notation, whichever is shorter, fixed on a tie; the exponent
// with a sign and at least two digits. Zero, non-finite values and integers
// written with trailing zeros go to std::to_chars itself. Checked against
// std::to_chars for every float.
char* write_float(char* out, float value) {
    if (value == 0.0f || !std::isfinite(value)) return std::to_chars(out, out + max_number_chars, value).ptr;
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    std::uint32_t digits = decimal.significand;
    int exponent = decimal.exponent;  // value = digits x 10^exponent
    while (digits % 10 == 0) digits /= 10, ++exponent;
    const int n = digit_count(digits);
    if (std::signbit(value)) *out++ = '-';

    const int scientific_exponent = exponent + n - 1;
    const int magnitude = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
    const int exponent_digits = magnitude >= 100 ? 3 : 2;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
    const int fixed_length = exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);

    if (fixed_length <= scientific_length) {
        // Trailing zeros of an integer: std::to_chars writes the float's
        // exact value there (67109112, not 67109110).
        if (exponent > 0) return std::to_chars(out, out + max_number_chars, std::fabs(value)).ptr;
        if (exponent == 0) {
            write_digits(out + n, digits, n);
        } else if (n + exponent > 0) {
            const int whole = n + exponent;
            const int fraction = -exponent;
            write_digits(out + whole, digits / powers_of_ten[fraction], whole);
            out[whole] = '.';
            write_digits(out + n + 1, digits % powers_of_ten[fraction], fraction);
        } else {
            out[0] = '0';
            out[1] = '.';
            for (int i = 0; i < -(n + exponent); ++i) out[2 + i] = '0';
            write_digits(out + fixed_length, digits, n);
        }
        return out + fixed_length;
    }
    if (n > 1) {
        out[0] = static_cast<char>('0' + digits / powers_of_ten[n - 1]);
        out[1] = '.';
        write_digits(out + n + 1, digits % powers_of_ten[n - 1], n - 1);
    } else {
        out[0] = static_cast<char>('0' + digits);
    }
    char* e = out + n + (n > 1 ? 1 : 0);
    *e++ = 'e';
    *e++ = scientific_exponent < 0 ? '-' : '+';
    write_digits(e + exponent_digits, static_cast<std::uint32_t>(magnitude), exponent_digits);
    return e + exponent_digits;
}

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

double json_number(float value) {
    char text[max_number_chars];
    double parsed = 0.0;
    std::from_chars(text, write_float(text, value), parsed);
    return parsed;
}

}  // namespace tools
