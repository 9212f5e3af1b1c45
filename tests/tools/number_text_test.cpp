// The tools' float text is std::to_chars's text, byte for byte: the shortest
// decimal that reads back as the float, in fixed or scientific notation,
// whichever is shorter. The tools write it faster; this checks every
// FLOAT_TEXT_STRIDE-th float (default 4099: about a million floats; 1 checks
// all four thousand million, a few minutes on all cores) and the floats where
// the layout changes.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "number_format.h"

namespace {

std::string standard_text(float value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string tool_text(float value) {
    char text[64];
    return std::string(text, tools::write_float(text, value));
}

TEST(FloatText, LayoutBoundariesAreStdToChars) {
    const float cases[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 9.5f, 180.0f, 359.99997f, 21.383121f,
        1e-4f, 1.2e-4f, 1e-5f, 1.25e-5f, 0.001f,           // fixed against scientific, and the tie
        1e7f, 1.5e7f, 67109112.0f, 1e8f, 123456789.0f,     // integers, trailing zeros
        1e38f, 3.4028235e38f, 1.1754944e-38f, 1e-45f,      // extremes, subnormals
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
    };
    for (const float value : cases) EXPECT_EQ(tool_text(value), standard_text(value)) << standard_text(value);
}

TEST(FloatText, SampledFloatsAreStdToChars) {
    const char* stride_text = std::getenv("FLOAT_TEXT_STRIDE");
    const std::uint64_t stride = stride_text != nullptr ? std::strtoull(stride_text, nullptr, 10) : 4099;
    std::uint64_t differences = 0;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += stride > 0 ? stride : 1) {
        const auto word = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &word, sizeof value);
        const std::string want = standard_text(value);
        const std::string got = tool_text(value);
        if (want != got && ++differences <= 10) ADD_FAILURE() << "bits " << std::hex << word << ": " << got << " for " << want;
    }
    EXPECT_EQ(differences, 0u);
}

// A column copies the text of a value equal in bits to the one before it and
// formats every other value anew: a zero of the other sign, a NaN or the next
// float after a repeat each get their own text.
TEST(FloatText, ColumnTextIsTheValuesOwnWhateverCameBefore) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {99.0f, 99.0f, -1.0f, -1.0f, 0.0f, -0.0f, -0.0f, 0.0f, nan, nan,
                            1e-45f, 1e-45f, 81.78221f, std::nextafter(81.78221f, 90.0f), 81.78221f};
    tools::float_column column;
    for (const float value : values) {
        char text[64];
        const std::string got(text, tools::write_float(text, value, column));
        EXPECT_EQ(got, standard_text(value)) << standard_text(value);
    }
}

}  // namespace
