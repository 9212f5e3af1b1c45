// Tables of cases whose expected bits come from the reference evaluation in
// reference.py (NumPy float32/float64 and the C library's double functions),
// one reference process per table.
//
// A case is a row of 32-bit words: int32 values, or float32 bit patterns. The
// table names its input words (with their kind) and its output words; the
// reference receives the inputs and returns the outputs it derives, and
// compare_table reports every output whose bits differ from the code's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "float_bits.h"

namespace exactness {

using words = std::vector<uint32_t>;

struct word_name {
    std::string name;
    char kind;  // 'i' int32, 'f' float32
};

struct reference_result {
    bool available = false;
    std::string why_not;      // when not available: what is missing
    std::vector<words> rows;  // one row of output words per case
};

// Runs the reference for one table. data holds constant words of the table
// (the band table for the spectral tables), passed as they are.
reference_result run_reference(const std::string& table, const std::vector<word_name>& inputs,
                               const std::vector<std::string>& outputs, const std::vector<words>& cases,
                               const words& data = {});

// True when the two words are the same bits, or both NaNs.
bool same_bits(uint32_t a, uint32_t b);

// Compares the code's outputs with the reference's, case by case, and adds one
// failure per differing word (the first few in full, then a count).
void compare_table(const std::string& table, const std::vector<word_name>& inputs,
                   const std::vector<std::string>& outputs, const std::vector<words>& cases,
                   const std::vector<words>& actual, const std::vector<words>& expected);

// A small deterministic generator for the sweeps (SplitMix64).
class sweep {
public:
    explicit sweep(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform(double lo, double hi);  // in [lo, hi)
    int32_t integer(int32_t lo, int32_t hi);  // in [lo, hi]
    bool chance(double p);

private:
    uint64_t state_;
};

}  // namespace exactness

// Skips the test, with the reason, when the reference cannot run here.
#define EXACTNESS_REQUIRE(result)                                 \
    do {                                                          \
        if (!(result).available) GTEST_SKIP() << (result).why_not; \
    } while (0)
