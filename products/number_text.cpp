#include "products/number_text.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace products {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "00" to "99".
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t powers_of_ten[] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};

// Decimal digits of n.
template <typename Unsigned>
int digit_count(Unsigned n) {
    int count = 1;
    while (count < 20 && n >= powers_of_ten[count]) ++count;
    return count;
}

// Writes the `count` last digits of n ending just before `end` (inlined:
// the digits of a CSV column are most of the time it takes to write).
template <typename Unsigned>
[[gnu::always_inline]] inline void write_digits(char* end, Unsigned n, int count) {
    for (; count >= 2; count -= 2) {
        const auto pair = static_cast<unsigned>(n % 100);
        n /= 100;
        end -= 2;
        end[0] = digit_pairs[2 * pair];
        end[1] = digit_pairs[2 * pair + 1];
    }
    if (count == 1) *--end = static_cast<char>('0' + static_cast<unsigned>(n % 10));
}

template <typename Unsigned>
Unsigned power_of_ten(int exponent) {
    return static_cast<Unsigned>(powers_of_ten[exponent]);
}

template <typename Float>
char* write_special(char* out, Float value) {
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                       : std::isinf(value) ? (value < 0 ? "-inf" : "inf")
                       : (std::signbit(value) ? "-0" : "0");
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

// The digits of n < 10^8 as eight values 0 to 9, the first in the lowest
// byte (leading zeros included), or as their characters: each half of four
// digits split into two pairs, then each pair into two digits, all lanes at
// once. A quotient by 100 of a number below 10^4 is (x * 10486) >> 20 and by
// 10 of one below 100 is (x * 103) >> 10, exactly.
std::uint64_t eight_digit_values(std::uint32_t n) {
    const std::uint64_t halves = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return tens | ((pairs - tens * 10) << 8);
}

constexpr std::uint64_t zero_characters = 0x3030303030303030ull;

std::uint64_t eight_digit_characters(std::uint32_t n) { return eight_digit_values(n) | zero_characters; }

// A float's shortest digits, |value| = digits x 10^exponent (they may end
// in zeros).
struct float_decimal {
    std::uint32_t digits;
    int exponent;
};

// Out of line, so that its stack and registers are not the common path's.
[[gnu::noinline]] float_decimal library_decimal(float value) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    return {decimal.significand, decimal.exponent};
}

// The shortest digits of a float c x 2^q with 1 <= -q <= 30 (from 2^-7 up
// to 2^23, every angle and air mass but the smallest) and c above 2^23, in
// exact integers and with no branch on the digits; other floats through the
// formatting library's search, which gives the same digits. Any decimal in
// the float's rounding interval, its ulp wide about it, reads back as the
// float. Counted in units of 10^-j with j = ceil(-q log10 2), the interval
// is from 1 to 10 units wide, so it holds a whole number of units, and at
// most one multiple of ten. If it holds one, that is the shortest (a
// shorter decimal is also a multiple of ten); else the shortest have j
// digits after the point, and the one nearest the float is the float
// rounded to them, the even one at a tie.
// The interval's ends, the float and the candidates are multiplied by 2^s,
// s = 1 - q: whole numbers below 2^60.
[[gnu::always_inline]] inline float_decimal shortest_decimal(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t field = bits & 0x7FFFFFu;
    const std::uint32_t biased = (bits >> 23) & 0xFFu;  // q = biased - 150
    if (field == 0 || biased - 120u > 29u) return library_decimal(value);
    const std::uint64_t c = field | 0x800000u;
    const unsigned s = 151u - biased;  // 2 to 31
    const int j = static_cast<int>(((s - 1) * 1233) >> 12) + 1;  // floor((s - 1) log10 2) + 1
    const std::uint64_t unit = powers_of_ten[j];
    const std::uint64_t scaled = 2 * c * unit;  // the float x 10^j x 2^s
    // The interval's ends, x 10^j x 2^s. Whether they belong to it does not
    // matter here: an end, halfway between two floats, has 1 - q digits
    // after the point (its last a 5), and a candidate only j < 1 - q.
    const std::uint64_t lowest = scaled - unit;
    const std::uint64_t highest = scaled + unit;
    // The greatest multiple of ten units within the top of the interval.
    const auto tens = static_cast<std::uint32_t>(highest >> s) / 10u;
    const bool shorter = (static_cast<std::uint64_t>(tens) * 10 << s) >= lowest;
    // The float rounded to whole units, half to even: half a unit less
    // one added, and one more where the units below are odd, carries into
    // the units exactly when the rest is above half, or half and the units
    // odd.
    const std::uint64_t half = std::uint64_t{1} << (s - 1);
    const auto nearest = static_cast<std::uint32_t>((scaled + half - 1 + ((scaled >> s) & 1)) >> s);
    // Either one chosen by a mask, not a branch: which holds is as likely
    // as not from one float to the next.
    const std::uint32_t pick = 0u - static_cast<std::uint32_t>(shorter);
    return {(tens & pick) | (nearest & ~pick), static_cast<int>(shorter) - j};
}

// The layouts other than the common one below (an integer, a value below 1,
// the scientific notation), for a finite nonzero float whose shortest digits
// are `digits` x 10^exponent, n of them, the sign already written: the text
// is built in place of `out`, and the bytes after its end up to
// max_number_chars are scratch.
[[gnu::noinline]] char* write_other_float(char* out, float value, std::uint32_t digits, int exponent, int n) {
    const int scientific_exponent = exponent + n - 1;
    const int magnitude = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 4;  // a float's exponent has two digits
    const int fixed_length = exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);
    if (fixed_length <= scientific_length && exponent > 0) {
        // An integer, with all its digits as write_shortest_of writes it:
        // fixed notation wins up to five trailing zeros, below 10^14.
        const auto whole = static_cast<std::uint64_t>(std::fabs(value));
        const int length = digit_count(whole);
        write_digits(out + length, whole, length);
        return out + length;
    }

    // The n digits, then zeros, in 16 bytes.
    char characters[16] = {};
    if (n <= 8) {
        const std::uint64_t word = eight_digit_characters(digits) >> (8 * (8 - n));
        std::memcpy(characters, &word, sizeof word);
    } else {
        characters[0] = static_cast<char>('0' + digits / 100000000u);
        const std::uint64_t word = eight_digit_characters(digits % 100000000u);
        std::memcpy(characters + 1, &word, sizeof word);
    }

    if (fixed_length <= scientific_length) {
        if (exponent == 0) {
            std::memcpy(out, characters, 16);
        } else {
            // "0." and at most three zeros before the digits (a value of
            // one or more with a fraction takes the common layout).
            std::memcpy(out, "0.000000", 8);
            std::memcpy(out + 2 - (n + exponent), characters, 16);
        }
        return out + fixed_length;
    }
    std::memcpy(out + 1, characters, 16);
    out[0] = characters[0];
    char* e = out + 1;
    if (n > 1) out[1] = '.', e = out + n + 1;
    e[0] = 'e';
    e[1] = scientific_exponent < 0 ? '-' : '+';
    e[2] = digit_pairs[2 * magnitude];
    e[3] = digit_pairs[2 * magnitude + 1];
    return e + 4;
}

// A finite nonzero float's shortest digits (at most nine) written as the
// layout of write_shortest_of below. The common layout, a value of one or
// more with a fraction (every angle in degrees from 1 up and every air mass
// of a series), is written here from registers alone: the digits as
// characters in two words, stored whole, then the fraction's word stored one
// byte further on over its first copy, after the point. Nothing is read back
// from the bytes just stored. `out` holds max_number_chars bytes, those
// after the text's end scratch.
[[gnu::always_inline]] inline char* write_shortest_float(char* out, float value) {
    const float_decimal decimal = shortest_decimal(value);
    std::uint32_t digits = decimal.digits;
    int exponent = decimal.exponent;  // |value| = digits x 10^exponent
    while (digits % 10 == 0) digits /= 10, ++exponent;
    // The sign's byte, kept only for a negative value.
    *out = '-';
    out += std::signbit(value) ? 1 : 0;

    // The first eight characters of the n digits, and the ninth (the bytes
    // after the n-th are scratch). Below 10^8, the digits' leading zeros
    // are the lowest bytes of their values that are zero, so their count
    // is that of the word's trailing zero bits, in whole bytes.
    int n;
    std::uint64_t first;
    std::uint64_t ninth = 0;
    if (digits < 100000000u) {
        const std::uint64_t values = eight_digit_values(digits);
        const unsigned zero_bits = static_cast<unsigned>(__builtin_ctzll(values)) & ~7u;
        n = 8 - static_cast<int>(zero_bits >> 3);
        first = (values | zero_characters) >> zero_bits;
    } else {
        const std::uint64_t low = eight_digit_characters(digits % 100000000u);
        n = 9;
        first = (low << 8) | ('0' + digits / 100000000u);
        ninth = low >> 56;
    }
    const int whole = n + exponent;  // the digits before the point
    if (exponent >= 0 || whole <= 0) return write_other_float(out, value, digits, exponent, n);

    // 1 <= whole <= 8, whole < n: the fraction has n - whole <= 8 digits,
    // those from the whole-th character on.
    const std::uint64_t fraction = ((first >> (8 * whole - 8)) >> 8) | (ninth << (64 - 8 * whole));
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + 8, &ninth, sizeof ninth);
    out[whole] = '.';
    std::memcpy(out + whole + 1, &fraction, sizeof fraction);
    return out + n + 1;
}

// Out of line: for a float, the zeros, infinities and NaNs alone come here.
template <typename Float>
[[gnu::noinline]] char* write_shortest_of(char* out, Float value) {
    if (value == 0 || !std::isfinite(value)) return write_special(out, value);
    using Unsigned = std::conditional_t<std::is_same_v<Float, float>, std::uint32_t, std::uint64_t>;
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    Unsigned digits = decimal.significand;
    int exponent = decimal.exponent;  // |value| = digits x 10^exponent
    while (digits % 10 == 0) digits /= 10, ++exponent;
    const int n = digit_count(digits);
    if (std::signbit(value)) *out++ = '-';

    const int scientific_exponent = exponent + n - 1;
    const int magnitude = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
    const int exponent_digits = magnitude >= 100 ? 3 : 2;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
    const int fixed_length = exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);

    if (fixed_length <= scientific_length) {
        if (exponent > 0) {
            // An integer (its shortest digits end in zeros only where every
            // float near it is an integer) written with all its digits: the
            // exact value, which its shortest digits followed by zeros need
            // not be. Fixed notation wins only up to a few trailing zeros, so
            // it has at most 22 digits; past 2^64 (doubles alone) the
            // formatting library writes them.
            const double magnitude = std::fabs(static_cast<double>(value));
            if (magnitude < 18446744073709551616.0) {
                const auto whole = static_cast<std::uint64_t>(magnitude);
                const int length = digit_count(whole);
                write_digits(out + length, whole, length);
                return out + length;
            }
            return fmt::format_to(out, "{:.0f}", magnitude);
        }
        if (exponent == 0) {
            write_digits(out + n, digits, n);
        } else if (n + exponent > 0) {
            const int whole = n + exponent;
            const int fraction = -exponent;
            const Unsigned scale = power_of_ten<Unsigned>(fraction);
            write_digits(out + whole, digits / scale, whole);
            out[whole] = '.';
            write_digits(out + n + 1, digits % scale, fraction);
        } else {
            out[0] = '0';
            out[1] = '.';
            for (int i = 0; i < -(n + exponent); ++i) out[2 + i] = '0';
            write_digits(out + fixed_length, digits, n);
        }
        return out + fixed_length;
    }
    if (n > 1) {
        const Unsigned scale = power_of_ten<Unsigned>(n - 1);
        out[0] = static_cast<char>('0' + static_cast<unsigned>(digits / scale));
        out[1] = '.';
        write_digits(out + n + 1, digits % scale, n - 1);
    } else {
        out[0] = static_cast<char>('0' + static_cast<unsigned>(digits));
    }
    char* e = out + n + (n > 1 ? 1 : 0);
    *e++ = 'e';
    *e++ = scientific_exponent < 0 ? '-' : '+';
    write_digits(e + exponent_digits, static_cast<unsigned>(magnitude), exponent_digits);
    return e + exponent_digits;
}

}  // namespace

bool is_decimal_text(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == n;
}

bool read_decimal(std::string_view text, double& value) {
    if (!is_decimal_text(text)) return false;
    // The reader takes no leading '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    const auto result = fast_float::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool read_decimal(std::string_view text, float& value) {
    double parsed = 0.0;
    if (!read_decimal(text, parsed)) return false;
    const float narrowed = static_cast<float>(parsed);
    if (!std::isfinite(narrowed)) return false;
    value = narrowed;
    return true;
}

bool read_whole_number(std::string_view text, std::int32_t& value) {
    double parsed = 0.0;
    if (!read_decimal(text, parsed) || parsed != std::floor(parsed)) return false;
    if (parsed < -2147483648.0 || parsed > 2147483647.0) return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

std::string quoted_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Not inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

char* write_shortest(char* out, float value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Finite and nonzero: the magnitude's bits from 1 to those of the largest float.
    if ((bits & 0x7FFFFFFFu) - 1u < 0x7F7FFFFFu) return write_shortest_float(out, value);
#endif
    return write_shortest_of(out, value);
}
char* write_shortest(char* out, double value) { return write_shortest_of(out, value); }

void append_shortest(std::string& out, float value) {
    char text[max_number_chars];
    out.append(text, write_shortest(text, value));
}

void append_shortest(std::string& out, double value) {
    char text[max_number_chars];
    out.append(text, write_shortest(text, value));
}

std::string shortest_text(float value) {
    std::string out;
    append_shortest(out, value);
    return out;
}

std::string shortest_text(double value) {
    std::string out;
    append_shortest(out, value);
    return out;
}

double shortest_double(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[max_number_chars];
    const char* end = write_shortest(text, value);
    double parsed = 0.0;
    const char* first = text + (text[0] == '+' ? 1 : 0);
    fast_float::from_chars(first, end, parsed);
    return parsed;
}

}  // namespace products
