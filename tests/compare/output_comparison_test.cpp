// The comparison of two builds' outputs: a different value in any word fails,
// a NaN that differs only in sign or payload is counted apart, and integer
// words are compared as integers even when their bits look like a NaN.
#include <gtest/gtest.h>

#include "output_comparison.h"

namespace {

TEST(OutputComparison, WordRelations) {
    struct row {
        uint32_t a, b;
        word_relation as_float, as_integer;
    };
    const row rows[] = {
        {0x3f800000u, 0x3f800000u, word_relation::same, word_relation::same},
        {0x3f800000u, 0x3f800001u, word_relation::different, word_relation::different},  // one ulp
        {0x00000000u, 0x80000000u, word_relation::different, word_relation::different},  // +0 and -0
        {0x7fc00000u, 0xffc00000u, word_relation::nan_pattern, word_relation::different},  // NaN sign
        {0x7fc00000u, 0x7f800001u, word_relation::nan_pattern, word_relation::different},  // payload
        {0x7fc00000u, 0x7f800000u, word_relation::different, word_relation::different},  // NaN and +inf
        {0xff800000u, 0x7f800000u, word_relation::different, word_relation::different},  // -inf and +inf
        {0x7fc00000u, 0x3f800000u, word_relation::different, word_relation::different},
    };
    for (const row& r : rows) {
        EXPECT_EQ(compare_float_words(r.a, r.b), r.as_float) << std::hex << r.a << ' ' << r.b;
        EXPECT_EQ(compare_integer_words(r.a, r.b), r.as_integer) << std::hex << r.a << ' ' << r.b;
    }
}

marlux_vector some_marlux_run() {
    marlux_vector v{};
    for (int s = 0; s < SPECTRUM_COUNT; ++s) {
        for (int b = 0; b < SPECTRUM_BANDS; ++b) v.spectra[s][b] = 0x40000000u + static_cast<uint32_t>(b);
    }
    v.spectra[3][7] = 0xffc00000u;
    return v;
}

TEST(OutputComparison, MarluxCasesAreTalliedByTheirWorstWord) {
    const marlux_vector a = some_marlux_run();
    marlux_vector same = a, nan_only = a, value = a, status = a;
    nan_only.spectra[3][7] = 0x7fc00000u;
    value.spectra[4][121] ^= 1u;  // the last word of the last spectrum
    value.spectra[3][7] = 0x7fc00000u;
    status.outputs[0] = 0x7fc00000u;  // the status is an integer: not a NaN pattern

    export_tally tally;
    std::vector<case_difference> differences;
    for (const marlux_vector* b : {&same, &nan_only, &value, &status}) {
        compare_runs(a, *b, false, &tally, &differences, 10);
    }
    EXPECT_EQ(tally.cases, 4);
    EXPECT_EQ(tally.differing_cases, 2);
    EXPECT_EQ(tally.differing_words, 2);
    EXPECT_EQ(tally.nan_pattern_cases, 1);
    EXPECT_EQ(tally.nan_pattern_words, 2);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_NE(differences[0].text.find("spectral_axis[121]"), std::string::npos) << differences[0].text;
    EXPECT_EQ(differences[0].text.find("global[7]"), std::string::npos) << differences[0].text;
    EXPECT_NE(differences[1].text.find("status 00000000/7fc00000"), std::string::npos) << differences[1].text;

    // Asked to, the NaN patterns are described too; the report stops at its limit.
    std::vector<case_difference> described;
    export_tally strict;
    for (int i = 0; i < 3; ++i) compare_runs(a, nan_only, true, &strict, &described, 2);
    EXPECT_EQ(strict.nan_pattern_cases, 3);
    ASSERT_EQ(described.size(), 2u);
    EXPECT_NE(described[0].text.find("global[7] ffc00000/7fc00000"), std::string::npos) << described[0].text;
}

TEST(OutputComparison, KestrumDayNumbersAreIntegers) {
    kestrum_vector a{}, b{};
    a.outputs[5] = 0x7fc00001u;
    b.outputs[5] = 0x7fc00002u;
    a.outputs[1] = 0x7fc00000u;
    b.outputs[1] = 0xffc00000u;
    export_tally tally;
    std::vector<case_difference> differences;
    compare_runs(a, b, false, &tally, &differences, 10);
    EXPECT_EQ(tally.differing_words, 1);
    EXPECT_EQ(tally.nan_pattern_words, 1);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_NE(differences[0].text.find("day_numbers[0]"), std::string::npos);
    EXPECT_EQ(differences[0].text.find("sun_angles[0]"), std::string::npos);
}

}  // namespace
