// Reading, writing, running and checking conformance vectors.
#include "vector_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <istream>
#include <sstream>

#include "float_bits.h"

// Calls of the two exports are replayed and compared as raw 32-bit words, never as floats, so
// equality means identical bits. Reading turns each text line into a vector of input and output
// words. Running decodes the input words into the argument arrays of an export and encodes what
// comes back. Checking reruns a copy of each vector and lists the words that changed. Position in
// an array is the only link between a word, its name and its place in the text, so these orders
// must change together.
const char* const position_output_names[POSITION_OUTPUT_WORDS] = {
    "status",         "sun_angles[0]", "sun_angles[1]", "air_masses[0]", "air_masses[1]", "day_numbers[0]",
    "day_numbers[1]", "surface[0]",    "surface[1]",    "shadowband[0]", "shadowband[1]", "shadowband[2]"};
// The index here is the row of spectra in a marlux_vector, set by the order in which run_marlux
// passes its rows to the export.
const char* const spectrum_names[SPECTRUM_COUNT] = {"diffuse", "direct", "extraterrestrial_spectrum", "global",
                                                    "spectral_axis"};

namespace {

// Keeps the bit pattern, so negative values survive the round trip: ffffffff becomes -1.
int32_t word_int(uint32_t word) { return static_cast<int32_t>(word); }

// The twelve position outputs in the order of the file.
void store_position_outputs(int32_t status, const float sun_angles[2], const float air_masses[2],
                            const int32_t day_numbers[2], const float surface[2], const float shadowband[3],
                            uint32_t out[POSITION_OUTPUT_WORDS]) {
    // Each index must match the entry of position_output_names, or a difference is reported under
    // the wrong name.
    out[0] = bits_of(status);
    out[1] = bits_of(sun_angles[0]);
    out[2] = bits_of(sun_angles[1]);
    out[3] = bits_of(air_masses[0]);
    out[4] = bits_of(air_masses[1]);
    out[5] = bits_of(day_numbers[0]);
    out[6] = bits_of(day_numbers[1]);
    out[7] = bits_of(surface[0]);
    out[8] = bits_of(surface[1]);
    out[9] = bits_of(shadowband[0]);
    out[10] = bits_of(shadowband[1]);
    out[11] = bits_of(shadowband[2]);
}

// Every word brings its own leading space, so callers append groups without separators. A space,
// eight digits and the terminator take 10 of the 12 bytes.
void append_words(std::string* line, const uint32_t* words, int count) {
    char buffer[12];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, " %08" PRIx32, words[i]);
        line->append(buffer);
    }
}

std::string hex_word(uint32_t word) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%08" PRIx32, word);
    return buffer;
}

// Accepts exactly the given number of lowercase digits, which is the form the writer produces; a
// sign, a prefix or an uppercase digit fails. On failure *value is left as it was. With at most 16
// digits nothing is shifted out of the 64 bits.
bool parse_hex(const std::string& token, int digits, uint64_t* value) {
    if (static_cast<int>(token.size()) != digits) return false;
    uint64_t v = 0;
    for (char c : token) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        // For "1f", v goes from 1 to (1 << 4) | 15 = 31.
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}

// A failure part way leaves the earlier words already written, so the caller must drop the vector.
bool read_words(std::istringstream& in, uint32_t* words, int count) {
    std::string token;
    for (int i = 0; i < count; ++i) {
        uint64_t v;
        if (!(in >> token) || !parse_hex(token, 8, &v)) return false;
        words[i] = static_cast<uint32_t>(v);
    }
    return true;
}

bool read_arrow(std::istringstream& in) {
    std::string token;
    return (in >> token) && token == "->";
}

// Trailing blanks are allowed, but one more token makes the line malformed.
bool at_end(std::istringstream& in) {
    std::string token;
    return !(in >> token);
}

// The differing words of one output group, as "name expected/got" items.
void describe_differences(const uint32_t* expected, const uint32_t* got, int count, const char* const* names,
                          std::string* text) {
    // Comparing integers lets a NaN equal itself when its bits agree, and tells 00000000 from
    // 80000000, the two float zeros.
    for (int i = 0; i < count; ++i) {
        if (expected[i] == got[i]) continue;
        *text += ' ';
        *text += names[i];
        *text += ' ' + hex_word(expected[i]) + '/' + hex_word(got[i]);
    }
}

}  // namespace

// Inputs are decoded into local arrays, so the export cannot alter the recorded inputs and the
// vector can be run again.
void run_kestrum(kestrum_function function, kestrum_vector* vector) {
    const uint32_t* in = vector->inputs;
    float location[3] = {float_of(in[0]), float_of(in[1]), float_of(in[2])};
    int32_t date_time[6];
    for (int i = 0; i < 6; ++i) date_time[i] = word_int(in[3 + i]);
    float weather[2] = {float_of(in[9]), float_of(in[10])};
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    const int32_t status =
        function(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    store_position_outputs(status, sun_angles, air_masses, day_numbers, surface, shadowband, vector->outputs);
}

void run_marlux(marlux_function function, marlux_vector* vector) {
    const uint32_t* in = vector->inputs;
    const int32_t units = word_int(in[0]);
    float location[3] = {float_of(in[1]), float_of(in[2]), float_of(in[3])};
    int32_t date_time[6];
    for (int i = 0; i < 6; ++i) date_time[i] = word_int(in[4 + i]);
    float weather[2] = {float_of(in[10]), float_of(in[11])};
    // This array goes in as input words 12 and 13 and is stored again after the call as output
    // words 7 and 8, so any change the export makes to it is recorded.
    float surface[2] = {float_of(in[12]), float_of(in[13])};
    float atmosphere[5];
    for (int i = 0; i < 5; ++i) atmosphere[i] = float_of(in[14 + i]);
    float ground[12];
    // The last index is 19 + 11 = 30, the end of the 31 input words.
    for (int i = 0; i < 12; ++i) ground[i] = float_of(in[19 + i]);
    float spectra[SPECTRUM_COUNT][SPECTRUM_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    const int32_t status = function(units, location, date_time, weather, surface, atmosphere, ground, spectra[0],
                                    spectra[1], spectra[2], spectra[3], spectra[4], sun_angles, air_masses,
                                    day_numbers, shadowband);
    store_position_outputs(status, sun_angles, air_masses, day_numbers, surface, shadowband, vector->outputs);
    // Spectra and hashes are both filled whatever the full flag says; the flag matters only to the
    // text format and the comparison.
    for (int s = 0; s < SPECTRUM_COUNT; ++s) {
        for (int b = 0; b < SPECTRUM_BANDS; ++b) vector->spectra[s][b] = bits_of(spectra[s][b]);
        vector->spectrum_hashes[s] = spectrum_hash(vector->spectra[s]);
    }
}

uint64_t spectrum_hash(const uint32_t words[SPECTRUM_BANDS]) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (int b = 0; b < SPECTRUM_BANDS; ++b) {
        for (int byte = 0; byte < 4; ++byte) {
            // Shifting takes the lowest byte first on any host: 3f800000 feeds 00, 00, 80, 3f. The
            // product wraps modulo 2^64, as unsigned arithmetic does.
            hash ^= (words[b] >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

std::string format_vector(const kestrum_vector& vector) {
    std::string line = "K";
    append_words(&line, vector.inputs, KESTRUM_INPUT_WORDS);
    line += " ->";
    append_words(&line, vector.outputs, POSITION_OUTPUT_WORDS);
    return line;
}

std::string format_vector(const marlux_vector& vector) {
    std::string line = vector.full ? "F" : "M";
    append_words(&line, vector.inputs, MARLUX_INPUT_WORDS);
    line += " ->";
    append_words(&line, vector.outputs, POSITION_OUTPUT_WORDS);
    if (vector.full) {
        // The rows lie one after another, so a single run from the first row writes all 5 * 122 =
        // 610 words.
        append_words(&line, vector.spectra[0], SPECTRUM_COUNT * SPECTRUM_BANDS);
    } else {
        char buffer[20];
        for (uint64_t hash : vector.spectrum_hashes) {
            std::snprintf(buffer, sizeof buffer, " %016" PRIx64, hash);
            line += buffer;
        }
    }
    return line;
}

// Vectors are appended to *file without clearing it, and those before a malformed line stay there
// when false is returned. Input with no vectors succeeds, so callers that need some must check for
// them.
bool read_vector_file(std::istream& in, vector_file* file, std::string* error) {
    std::string text;
    int line_number = 0;
    while (std::getline(in, text)) {
        ++line_number;
        // getline removes only the newline, so a file with CRLF line ends would otherwise keep the
        // carriage return.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        std::istringstream line(text);
        std::string tag;
        line >> tag;
        // Stays false for an unknown tag, and for a line of blanks only, which gives an empty tag.
        bool ok = false;
        if (tag == "K") {
            kestrum_vector v{};
            v.line = line_number;
            ok = read_words(line, v.inputs, KESTRUM_INPUT_WORDS) && read_arrow(line) &&
                 read_words(line, v.outputs, POSITION_OUTPUT_WORDS) && at_end(line);
            if (ok) file->kestrum.push_back(v);
        } else if (tag == "M" || tag == "F") {
            marlux_vector v{};
            v.line = line_number;
            v.full = tag == "F";
            ok = read_words(line, v.inputs, MARLUX_INPUT_WORDS) && read_arrow(line) &&
                 read_words(line, v.outputs, POSITION_OUTPUT_WORDS);
            if (ok && v.full) {
                ok = read_words(line, v.spectra[0], SPECTRUM_COUNT * SPECTRUM_BANDS);
                // A full line carries no hashes, so they are derived here; check_vectors compares
                // hashes first for both kinds.
                for (int s = 0; ok && s < SPECTRUM_COUNT; ++s) v.spectrum_hashes[s] = spectrum_hash(v.spectra[s]);
            } else if (ok) {
                std::string token;
                for (int s = 0; ok && s < SPECTRUM_COUNT; ++s) {
                    ok = (line >> token) && parse_hex(token, 16, &v.spectrum_hashes[s]);
                }
            }
            ok = ok && at_end(line);
            if (ok) file->marlux.push_back(v);
        }
        if (!ok) {
            *error = "line " + std::to_string(line_number) + ": not a vector of the documented format";
            return false;
        }
    }
    return true;
}

check_result check_vectors(const vector_file& file, kestrum_function kestrum_export,
                           marlux_function marlux_export) {
    check_result result;
    for (const kestrum_vector& expected : file.kestrum) {
        // The copy carries the inputs over; its outputs are overwritten by the run.
        kestrum_vector got = expected;
        run_kestrum(kestrum_export, &got);
        ++result.kestrum_checked;
        std::string text;
        describe_differences(expected.outputs, got.outputs, POSITION_OUTPUT_WORDS, position_output_names, &text);
        if (text.empty()) continue;
        ++result.kestrum_differing;
        result.messages.push_back("line " + std::to_string(expected.line) + " (kestrum):" + text);
    }
    for (const marlux_vector& expected : file.marlux) {
        marlux_vector got = expected;
        run_marlux(marlux_export, &got);
        ++result.marlux_checked;
        std::string text;
        describe_differences(expected.outputs, got.outputs, POSITION_OUTPUT_WORDS, position_output_names, &text);
        for (int s = 0; s < SPECTRUM_COUNT; ++s) {
            // Equal hashes skip the band comparison even for a full vector. Code that edits
            // spectra in memory must therefore recompute the hash, or the edit goes unnoticed.
            if (got.spectrum_hashes[s] == expected.spectrum_hashes[s]) continue;
            // With only a hash recorded, the differing band is unknown, so just the spectrum is
            // named.
            if (!expected.full) {
                text += std::string(" ") + spectrum_names[s];
                continue;
            }
            for (int b = 0; b < SPECTRUM_BANDS; ++b) {
                if (got.spectra[s][b] == expected.spectra[s][b]) continue;
                text += std::string(" ") + spectrum_names[s] + '[' + std::to_string(b) + "] " +
                        hex_word(expected.spectra[s][b]) + '/' + hex_word(got.spectra[s][b]);
            }
        }
        // Each item starts with a space, so empty text means no difference. A vector counts once
        // however many of its words differ.
        if (text.empty()) continue;
        ++result.marlux_differing;
        result.messages.push_back("line " + std::to_string(expected.line) + " (marlux):" + text);
    }
    return result;
}
