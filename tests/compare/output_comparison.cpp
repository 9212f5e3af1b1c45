// Comparing the outputs of two builds word by word.
#include "output_comparison.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The status and the two day numbers are integers; the rest are floats.
const bool position_output_is_float[POSITION_OUTPUT_WORDS] = {false, true,  true, true, true, false,
                                                               false, true,  true, true, true, true};
// A NaN has all exponent bits set and a fraction that is not zero; 0x7f800000 has a zero fraction
// and is infinity. Testing the bits avoids loading the word as a float.
bool is_nan(uint32_t word) { return (word & 0x7f800000u) == 0x7f800000u && (word & 0x007fffffu) != 0; }

std::string hex(uint32_t word) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%08" PRIx32, word);
    return buffer;
}

std::string hex_words(const uint32_t* words, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + hex(words[i]);
    return text;
}

// Tallies one case from its per-word relations.
struct case_scan {
    // Holds the state of a single case, so compare_runs makes a new one each time: words are fed
    // in first, then finish adds the counts to the tally.
    bool nan_patterns_differ;
    int differing_words = 0;
    int nan_pattern_words = 0;
    std::string text;

    // A NaN pattern is counted even when it is not described, so text can stay empty although
    // nan_pattern_words is above zero.
    void word(word_relation relation, const std::string& name, uint32_t a, uint32_t b) {
        if (relation == word_relation::same) return;
        if (relation == word_relation::nan_pattern) ++nan_pattern_words;
        else ++differing_words;
        if (relation == word_relation::different || nan_patterns_differ) {
            text += ' ' + name + ' ' + hex(a) + '/' + hex(b);
        }
    }

    void position_outputs(const uint32_t* a, const uint32_t* b) {
        for (int i = 0; i < POSITION_OUTPUT_WORDS; ++i) {
            const word_relation relation = position_output_is_float[i] ? compare_float_words(a[i], b[i])
                                                                       : compare_integer_words(a[i], b[i]);
            word(relation, position_output_names[i], a[i], b[i]);
        }
    }

    void finish(const char* export_name, const uint32_t* inputs, int input_words, export_tally* tally,
                std::vector<case_difference>* differences, size_t limit) {
        ++tally->cases;
        tally->differing_words += differing_words;
        tally->nan_pattern_words += nan_pattern_words;
        // A case counts once, by its worst word. With one changed value and one changed NaN sign
        // it is a differing case and not a NaN pattern case, though both word totals grow by one.
        if (differing_words > 0) ++tally->differing_cases;
        else if (nan_pattern_words > 0) ++tally->nan_pattern_cases;
        // The tally is already updated, so cases beyond the limit are still counted; a limit of 0
        // gives counts without descriptions.
        if (text.empty() || differences->size() >= limit) return;
        differences->push_back({std::string(export_name) + " inputs " + hex_words(inputs, input_words) + "\n   " +
                                text});
    }
};

}  // namespace

word_relation compare_float_words(uint32_t a, uint32_t b) {
    // Equality is of bits, not of float values: identical NaNs are the same, while +0 and -0
    // (0x00000000 and 0x80000000) are different.
    if (a == b) return word_relation::same;
    return is_nan(a) && is_nan(b) ? word_relation::nan_pattern : word_relation::different;
}

word_relation compare_integer_words(uint32_t a, uint32_t b) {
    return a == b ? word_relation::same : word_relation::different;
}

void compare_runs(const kestrum_vector& a, const kestrum_vector& b, bool nan_patterns_differ,
                  export_tally* tally, std::vector<case_difference>* differences, size_t limit) {
    case_scan scan{nan_patterns_differ, 0, 0, {}};
    scan.position_outputs(a.outputs, b.outputs);
    scan.finish("kestrum", a.inputs, KESTRUM_INPUT_WORDS, tally, differences, limit);
}

void compare_runs(const marlux_vector& a, const marlux_vector& b, bool nan_patterns_differ,
                  export_tally* tally, std::vector<case_difference>* differences, size_t limit) {
    case_scan scan{nan_patterns_differ, 0, 0, {}};
    scan.position_outputs(a.outputs, b.outputs);
    for (int s = 0; s < SPECTRUM_COUNT; ++s) {
        for (int band = 0; band < SPECTRUM_BANDS; ++band) {
            const uint32_t wa = a.spectra[s][band], wb = b.spectra[s][band];
            // Names the word by spectrum and band, as in global[7], so a report line leads
            // straight to the array element.
            scan.word(compare_float_words(wa, wb), std::string(spectrum_names[s]) + '[' + std::to_string(band) + ']',
                      wa, wb);
        }
    }
    // The inputs printed are those of run a; the caller must pass two runs of the same inputs,
    // which is not checked here.
    scan.finish("marlux", a.inputs, MARLUX_INPUT_WORDS, tally, differences, limit);
}
