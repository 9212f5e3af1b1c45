// Numbers as text. Reading: the table of cases every front end is checked on,
// each accepted text against the C library's strtod of the same text.
// Writing: the shortest text against std::to_chars, for every float where
// the layout changes, a sample of all floats and a sample of doubles.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "products/number_text.h"

namespace {

struct number_case {
    int line;
    std::string text;
    std::string want;  // the float's shortest text, or "refused"
};

// "\t" and "\s" in the table stand for a tab and a space.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size() && (field[i + 1] == 't' || field[i + 1] == 's')) {
            out += field[i + 1] == 't' ? '\t' : ' ';
            ++i;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<number_case> number_cases() {
    std::ifstream file(std::string(CASES_DIR) + "/numbers.tsv");
    std::vector<number_case> cases;
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        const auto tab = line.find('\t');
        cases.push_back({number, unescape(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return cases;
}

template <typename Float>
std::string standard_text(Float value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The text written into max_number_chars bytes of garbage, followed by a
// guard that must stay as it was: the writer may use the whole buffer, and
// no byte past it.
template <typename Float>
std::string shortest(Float value) {
    constexpr int guard = 16;
    char text[products::max_number_chars + guard];
    std::memset(text, '7', sizeof text);
    char* end = products::write_shortest(text, value);
    for (int i = products::max_number_chars; i < products::max_number_chars + guard; ++i) {
        if (text[i] != '7') ADD_FAILURE() << "byte " << i << " past the buffer written for " << standard_text(value);
    }
    return std::string(text, end);
}

TEST(NumberText, TableOfCases) {
    const auto cases = number_cases();
    ASSERT_FALSE(cases.empty()) << "no cases read from " << CASES_DIR;
    for (const number_case& c : cases) {
        SCOPED_TRACE("numbers.tsv line " + std::to_string(c.line) + ": '" + c.text + "'");
        float value = -123.0f;
        const bool read = products::read_decimal(c.text, value);
        if (c.want == "refused") {
            EXPECT_FALSE(read);
            EXPECT_EQ(value, -123.0f) << "a refused text changed the value";
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(shortest(value), c.want);
        // The nearest double, then single precision: the C library's reading.
        const double reference = std::strtod(c.text.c_str(), nullptr);
        EXPECT_EQ(value, static_cast<float>(reference));
        EXPECT_EQ(std::signbit(value), std::signbit(reference));
        double wide = 0.0;
        ASSERT_TRUE(products::read_decimal(c.text, wide));
        EXPECT_EQ(wide, reference);
    }
}

// A double beyond the float's range is a number, the float is not.
TEST(NumberText, RangeIsTheTypes) {
    double wide = 0.0;
    float narrow = 0.0f;
    EXPECT_TRUE(products::read_decimal("1e300", wide));
    EXPECT_EQ(wide, 1e300);
    EXPECT_FALSE(products::read_decimal("1e300", narrow));
    EXPECT_FALSE(products::read_decimal("1e309", wide));
}

TEST(NumberText, WholeNumbers) {
    struct row {
        const char* text;
        bool read;
        std::int32_t value;
    };
    const row rows[] = {{"2026", true, 2026}, {"+3", true, 3},         {"-7", true, -7},
                        {"1e3", true, 1000},  {"12.0", true, 12},      {"12.5", false, 0},
                        {"nan", false, 0},    {"2147483647", true, 2147483647},
                        {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1}, {"", false, 0}};
    for (const row& r : rows) {
        std::int32_t value = 99;
        EXPECT_EQ(products::read_whole_number(r.text, value), r.read) << r.text;
        EXPECT_EQ(value, r.read ? r.value : 99) << r.text;
    }
}

TEST(NumberText, QuotedPrefixIsShort) {
    EXPECT_EQ(products::quoted_prefix("1.5"), "1.5");
    const std::string huge(1 << 20, '7');
    std::string want(products::quoted_text_limit, '7');
    want.append("...");
    EXPECT_EQ(products::quoted_prefix(huge), want);
    // Never half of a character of several bytes.
    std::string accents(products::quoted_text_limit - 1, 'a');
    accents.append("\xC3\xA9\xC3\xA9");
    want.assign(products::quoted_text_limit - 1, 'a');
    want.append("...");
    EXPECT_EQ(products::quoted_prefix(accents), want);
}

TEST(NumberText, FloatLayoutBoundariesAreStdToChars) {
    const float cases[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 9.5f, 180.0f, 359.99997f, 21.383121f, 363.078125f,
        1e-4f, 1.2e-4f, 1e-5f, 1.25e-5f, 0.001f, 1e7f, 1.5e7f, 67109112.0f, 1e8f, 123456789.0f,
        1e13f, 1.2e13f, 3e14f, 1e38f, 3.4028235e38f, 1.1754944e-38f, 1e-45f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
    };
    for (const float value : cases) EXPECT_EQ(shortest(value), standard_text(value));
}

TEST(NumberText, DoubleLayoutBoundariesAreStdToChars) {
    const double cases[] = {
        0.0, -0.0, 1.0, 0.1, 0.3, 1.0 / 3.0, 363.078125, 1e-4, 1.2e-4, 1e-5, 1.25e-5, 1e15, 1.5e15,
        1e16, 123456789012345678.0, 1152921504606846976.0, 1e21, 1.2e21, 9.5e21, 1e22, 1e23,
        1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324, 9007199254740993.0,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    for (const double value : cases) EXPECT_EQ(shortest(value), standard_text(value));
}

// Every float within a few thousand of each power of two from 2^-12 to
// 2^28, both signs: where a float's interval is lopsided (its mantissa's
// bits all zero), where the digits after the point change in number, and
// the ends of the ranges the writer treats apart, all in one sweep.
TEST(NumberText, FloatsAroundPowersOfTwoAreStdToChars) {
    std::uint64_t differences = 0;
    for (int power = -12; power <= 28; ++power) {
        const float edge = std::ldexp(1.0f, power);
        std::uint32_t middle;
        std::memcpy(&middle, &edge, sizeof middle);
        for (std::uint32_t word = middle - 3000; word <= middle + 3000; ++word) {
            for (const std::uint32_t sign : {0u, 0x80000000u}) {
                const std::uint32_t bits = word | sign;
                float value;
                std::memcpy(&value, &bits, sizeof value);
                const std::string want = standard_text(value);
                const std::string got = shortest(value);
                if (want != got && ++differences <= 10) ADD_FAILURE() << "bits " << std::hex << bits << ": " << got << " for " << want;
            }
        }
    }
    EXPECT_EQ(differences, 0u);
}

// Every NUMBER_TEXT_STRIDE-th float (default 4099, about a million floats; 1
// checks all of them, a few minutes).
TEST(NumberText, SampledFloatsAreStdToChars) {
    const char* stride_text = std::getenv("NUMBER_TEXT_STRIDE");
    const std::uint64_t stride = stride_text != nullptr ? std::strtoull(stride_text, nullptr, 10) : 4099;
    std::uint64_t differences = 0;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += stride > 0 ? stride : 1) {
        const auto word = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &word, sizeof value);
        const std::string want = standard_text(value);
        const std::string got = shortest(value);
        if (want != got && ++differences <= 10) ADD_FAILURE() << "bits " << std::hex << word << ": " << got << " for " << want;
        if (std::isfinite(value)) {
            // JSON's double reads back as the same float.
            EXPECT_EQ(static_cast<float>(products::shortest_double(value)), value);
        }
    }
    EXPECT_EQ(differences, 0u);
}

// Doubles of random bits, and random integers of up to 22 digits, where the
// layout writes exact digits.
TEST(NumberText, SampledDoublesAreStdToChars) {
    std::mt19937_64 random(25);
    std::uint64_t differences = 0;
    for (int i = 0; i < 1000000; ++i) {
        std::uint64_t word = random();
        double value;
        std::memcpy(&value, &word, sizeof value);
        if (i % 2 == 1) value = std::ldexp(static_cast<double>(word >> 11), static_cast<int>(word % 24));
        const std::string want = standard_text(value);
        const std::string got = shortest(value);
        if (want != got && ++differences <= 10) ADD_FAILURE() << "bits " << std::hex << word << ": " << got << " for " << want;
        double back = 0.0;
        if (std::isfinite(value)) {
            ASSERT_TRUE(products::read_decimal(got, back)) << got;
            EXPECT_EQ(back, value) << got;
        }
    }
    EXPECT_EQ(differences, 0u);
}

}  // namespace
