// The committed conformance vectors against the libraries of this build, and
// the file against a fresh generation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "conformance_cases.h"
#include "kestrum.h"
#include "marlux.h"

namespace {

std::string committed_text() {
    std::ifstream in(CONFORMANCE_VECTORS, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConformanceVectors, EveryCommittedVectorMatchesThisBuild) {
    std::istringstream in(committed_text());
    vector_file file;
    std::string error;
    ASSERT_TRUE(read_vector_file(in, &file, &error)) << error;
    ASSERT_FALSE(file.kestrum.empty());
    ASSERT_FALSE(file.marlux.empty());

    const check_result result = check_vectors(file, &kestrum, &marlux);
    EXPECT_EQ(result.kestrum_checked, static_cast<int>(file.kestrum.size()));
    EXPECT_EQ(result.marlux_checked, static_cast<int>(file.marlux.size()));
    EXPECT_EQ(result.kestrum_differing, 0);
    EXPECT_EQ(result.marlux_differing, 0);
    for (size_t i = 0; i < result.messages.size() && i < 20; ++i) ADD_FAILURE() << result.messages[i];
}

// Regenerating gives the committed file byte for byte: the case list is fixed
// and every output bit of this build is still what it was.
TEST(ConformanceVectors, RegenerationReproducesTheCommittedFile) {
    const std::string fresh = conformance_vector_text(&kestrum, &marlux);
    const std::string committed = committed_text();
    if (fresh == committed) return;
    std::istringstream a(committed), b(fresh);
    std::string line_a, line_b;
    int line = 0;
    while (true) {
        ++line;
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_b = static_cast<bool>(std::getline(b, line_b));
        if (!more_a && !more_b) break;
        if (line_a != line_b || more_a != more_b) {
            FAIL() << "first difference at line " << line << "\ncommitted: " << line_a.substr(0, 200)
                   << "\nfresh:     " << line_b.substr(0, 200);
        }
    }
}

// The reader rejects what the format does not allow, so a damaged file cannot
// pass by holding fewer vectors.
TEST(ConformanceVectors, ReaderRejectsMalformedLines) {
    const char* const bad_lines[] = {
        "K 00000000 -> 00000000",                                               // too few words
        "X 00000000",                                                           // unknown tag
        // words of the wrong length
        "K 4232000 41 0c 000 3f800000 000007ea 00000006 00000015 0000000d 0000001e 00000000 447d4000 41700000",
        "K 42320000 410c0000 3f800000 000007ea 00000006 00000015 0000000d 0000001e 00000000 447d4000 41700000 "
        "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
        "00000000",                                                             // no arrow
    };
    for (const char* text : bad_lines) {
        std::istringstream in(text);
        vector_file file;
        std::string error;
        EXPECT_FALSE(read_vector_file(in, &file, &error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

// A differing output word is reported, in the position outputs and in a
// hashed spectrum alike.
TEST(ConformanceVectors, CheckerReportsADifferingWord) {
    vector_file file;
    kestrum_vector k{};
    const float location[3] = {47.5f, 8.75f, 1.0f};
    const int32_t date_time[6] = {2026, 6, 21, 13, 30, 0};
    const float weather[2] = {1013.0f, 15.0f};
    std::memcpy(&k.inputs[0], location, sizeof location);
    std::memcpy(&k.inputs[3], date_time, sizeof date_time);
    std::memcpy(&k.inputs[9], weather, sizeof weather);
    run_kestrum(&kestrum, &k);
    file.kestrum.push_back(k);
    file.kestrum.push_back(k);
    file.kestrum[1].outputs[1] ^= 1u;  // one bit of the zenith angle

    marlux_vector m{};
    const float marlux_inputs[31] = {0, 47.5f, 8.75f, 1.0f, 0, 0, 0, 0, 0, 0, 1013.0f, 15.0f, 30.0f, 180.0f,
                                     1.14f, 0.65f, 0.3f, 0.1f, 1.5f, -1.0f};
    std::memcpy(m.inputs, marlux_inputs, sizeof marlux_inputs);
    const int32_t units = 1;
    std::memcpy(&m.inputs[0], &units, sizeof units);
    std::memcpy(&m.inputs[4], date_time, sizeof date_time);
    run_marlux(&marlux, &m);
    ASSERT_EQ(m.outputs[0], 0u);
    file.marlux.push_back(m);
    file.marlux.push_back(m);
    file.marlux[1].spectrum_hashes[3] ^= 1u;  // the global spectrum

    const check_result result = check_vectors(file, &kestrum, &marlux);
    EXPECT_EQ(result.kestrum_differing, 1);
    EXPECT_EQ(result.marlux_differing, 1);
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_NE(result.messages[0].find("sun_angles[0]"), std::string::npos) << result.messages[0];
    EXPECT_NE(result.messages[1].find("global"), std::string::npos) << result.messages[1];
}

// NaN outputs are recorded and compared with their sign and payload: a
// recorded NaN of the other sign fails the check. (Ozone NaN makes NaN spectra.)
TEST(ConformanceVectors, NaNOutputsAreComparedBitForBit) {
    marlux_vector m{};
    const float inputs[31] = {0, 47.5f, 8.75f, 1.0f, 0, 0, 0, 0, 0, 0, 1013.0f, 15.0f, 30.0f, 180.0f,
                              1.14f, 0.65f, std::nanf(""), 0.1f, 1.5f, -1.0f};
    std::memcpy(m.inputs, inputs, sizeof inputs);
    const int32_t units = 1;
    const int32_t date_time[6] = {2026, 6, 21, 13, 30, 0};
    std::memcpy(&m.inputs[0], &units, sizeof units);
    std::memcpy(&m.inputs[4], date_time, sizeof date_time);
    m.full = true;
    run_marlux(&marlux, &m);
    ASSERT_EQ(m.outputs[0], 0u);
    uint32_t* nan_word = nullptr;
    for (auto& spectrum : m.spectra) {
        for (uint32_t& word : spectrum) {
            if ((word & 0x7f800000u) == 0x7f800000u && (word & 0x007fffffu) != 0) nan_word = &word;
        }
    }
    ASSERT_NE(nan_word, nullptr);

    vector_file file;
    file.marlux.push_back(m);
    EXPECT_EQ(check_vectors(file, &kestrum, &marlux).marlux_differing, 0);
    *nan_word ^= 0x80000000u;
    std::memcpy(file.marlux[0].spectra, m.spectra, sizeof m.spectra);
    for (int s = 0; s < SPECTRUM_COUNT; ++s) file.marlux[0].spectrum_hashes[s] = spectrum_hash(m.spectra[s]);
    EXPECT_EQ(check_vectors(file, &kestrum, &marlux).marlux_differing, 1);
}

}  // namespace
