// Word-by-word comparison of what two builds of the exports returned for the
// same inputs: the status, the position outputs and the five spectra.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vector_file.h"

// How two output words relate. A NaN that differs from the other build's NaN
// only in its sign or payload is told apart from a different value.
enum class word_relation { same, nan_pattern, different };

word_relation compare_float_words(uint32_t a, uint32_t b);
word_relation compare_integer_words(uint32_t a, uint32_t b);

// The tally of one export over many cases.
struct export_tally {
    long long cases = 0;
    long long differing_cases = 0;      // at least one word with a different value
    long long differing_words = 0;
    long long nan_pattern_cases = 0;    // only NaN sign or payload differs
    long long nan_pattern_words = 0;
};

// One differing case, for the report: the export, the inputs as hex words and
// the differing words as "name a/b".
struct case_difference {
    std::string text;
};

// Compares two runs of the same inputs, adds them to the tally and, when the
// case differs in value (or in NaN pattern with nan_patterns_differ), appends
// a description to differences while it holds fewer than limit entries.
void compare_runs(const kestrum_vector& a, const kestrum_vector& b, bool nan_patterns_differ,
                  export_tally* tally, std::vector<case_difference>* differences, size_t limit);
void compare_runs(const marlux_vector& a, const marlux_vector& b, bool nan_patterns_differ,
                  export_tally* tally, std::vector<case_difference>* differences, size_t limit);
