// Reading spectral response files: what is accepted and how each mistake is
// named.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "products/spectral_response.h"

namespace {

// Runs each text through the parser and compares the curve point by point. The unit comes from the
// header: 400 under "Wavelength (nm)" must come back as 0.4, while 0.4 under "wavelength_um", or
// with no header at all, stays as it is.
TEST(SpectralResponse, AcceptedFilesGiveTheirPointsInMicrometres) {
    const struct {
        const char* name;
        std::string text;
        std::vector<double> wavelength, value;
    } cases[] = {
        {"no header", "0.3,0\n0.55,0.9\n1.1,0.1\n", {0.3, 0.55, 1.1}, {0.0, 0.9, 0.1}},
        {"header, comments, blank lines, CRLF, spaces",
         "# silicon cell\r\nwavelength_um, response\r\n\r\n0.4 , 0.2\r\n0.9,1\r\n", {0.4, 0.9}, {0.2, 1.0}},
        {"nanometres named in the header", "Wavelength (nm),A/W\n400,0.1\n1000,0.6\n", {0.4, 1.0}, {0.1, 0.6}},
        {"no final line feed, exponent notation", "3e-1,1\n4.0,1", {0.3, 4.0}, {1.0, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto response = products::parse_spectral_response(c.text, "cell.csv", why);
        ASSERT_TRUE(response) << why;
        // The sizes must agree before the loop, which indexes the parsed vectors by the expected
        // count; a shorter curve would be read past its end.
        ASSERT_EQ(response->curve.wavelength.size(), c.wavelength.size());
        for (std::size_t i = 0; i < c.wavelength.size(); ++i) {
            // Compared to within a few units in the last place, since scaling nanometres may round
            // differently from the literal.
            EXPECT_DOUBLE_EQ(response->curve.wavelength[i], c.wavelength[i]);
            EXPECT_DOUBLE_EQ(response->curve.value[i], c.value[i]);
        }
        EXPECT_EQ(response->name, "cell.csv");
    }
}

TEST(SpectralResponse, EachMistakeIsNamedWithItsLine) {
    const struct {
        const char* name;
        std::string text;
        std::vector<const char*> message;
    } cases[] = {
        {"empty", "", {"cell.csv", "at least two points"}},
        {"header only", "wavelength_um,response\n", {"at least two points"}},
        {"one point", "0.5,1\n", {"at least two points"}},
        {"three columns", "0.4,1\n0.5,1,2\n", {"line 2", "two", "found 3"}},
        {"one column", "0.4\n0.5\n", {"line 1", "found 1"}},
        {"hexadecimal", "0.4,1\n0x1,1\n", {"line 2", "not two decimal numbers"}},
        {"nan response", "0.4,1\n0.5,nan\n", {"line 2", "not two decimal numbers"}},
        {"negative response", "0.4,1\n0.5,-0.2\n", {"line 2", "negative"}},
        {"zero wavelength", "0,1\n0.5,1\n", {"line 1", "positive"}},
        {"falling wavelengths", "0.4,1\n0.6,1\n0.5,1\n", {"line 3", "must rise"}},
        {"repeated wavelength", "0.4,1\n0.4,1\n", {"line 2", "must rise"}},
        {"a second header", "wl,r\n0.4,1\nwl,r\n", {"line 3", "not two decimal numbers"}},
        {"nanometres without a header", "300,0.1\n1100,0.8\n", {"does not overlap", "0.3 to 4.0", "wavelength_nm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message left by the previous one cannot satisfy the search.
        std::string why;
        EXPECT_FALSE(products::parse_spectral_response(c.text, "cell.csv", why));
        // Pieces may stand anywhere in the message and in any order.
        for (const char* piece : c.message) EXPECT_NE(why.find(piece), std::string::npos) << why;
    }
}

// The message has to carry both the path and the system's own reason for the failure.
TEST(SpectralResponse, AMissingFileIsNamed) {
    std::string why;
    EXPECT_FALSE(products::read_spectral_response("/nonexistent/cell.csv", why));
    EXPECT_NE(why.find("/nonexistent/cell.csv"), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

}  // namespace
