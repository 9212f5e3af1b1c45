// Conformance vectors: the inputs of one call of an export and every bit of
// what it returned, read from and written to the text format of
// vector_format.md. Shared by the generator, the checker of the Linux test
// suite and the Windows checker, so it uses nothing but the standard library.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

constexpr int KESTRUM_INPUT_WORDS = 11;   // location[3], date_time[6], weather[2]
constexpr int MARLUX_INPUT_WORDS = 31;    // units, location[3], date_time[6], weather[2],
                                          // surface[2], atmosphere[5], ground_reflectance[12]
constexpr int POSITION_OUTPUT_WORDS = 12; // status, sun_angles[2], air_masses[2],
                                          // day_numbers[2], surface[2], shadowband[3]
constexpr int SPECTRUM_COUNT = 5;         // diffuse, direct, extraterrestrial, global, axis
constexpr int SPECTRUM_BANDS = 122;

// The names of the position output words and of the spectra, in file order.
extern const char* const position_output_names[POSITION_OUTPUT_WORDS];
extern const char* const spectrum_names[SPECTRUM_COUNT];

// The two exports, as a caller sees them.
using kestrum_function = int32_t (*)(const float*, const int32_t*, const float*, float*, float*, int32_t*,
                                     float*, float*);
using marlux_function = int32_t (*)(int32_t, const float*, const int32_t*, const float*, float*, const float*,
                                    const float*, float*, float*, float*, float*, float*, float*, float*,
                                    int32_t*, float*);

struct kestrum_vector {
    int line;  // in the file, 0 when made in memory
    uint32_t inputs[KESTRUM_INPUT_WORDS];
    uint32_t outputs[POSITION_OUTPUT_WORDS];
};

struct marlux_vector {
    int line;
    uint32_t inputs[MARLUX_INPUT_WORDS];
    uint32_t outputs[POSITION_OUTPUT_WORDS];
    uint64_t spectrum_hashes[SPECTRUM_COUNT];
    bool full;  // spectra below are stored in the file, not only their hashes
    uint32_t spectra[SPECTRUM_COUNT][SPECTRUM_BANDS];
};

struct vector_file {
    std::vector<kestrum_vector> kestrum;
    std::vector<marlux_vector> marlux;
};

// One call: fills outputs (and the spectra and their hashes) from inputs with
// every output word as the export wrote it, NaN signs and payloads included.
void run_kestrum(kestrum_function function, kestrum_vector* vector);
void run_marlux(marlux_function function, marlux_vector* vector);

// 64-bit FNV-1a over the four little-endian bytes of each word in order.
uint64_t spectrum_hash(const uint32_t words[SPECTRUM_BANDS]);

// One line of the file, without its line end.
std::string format_vector(const kestrum_vector& vector);
std::string format_vector(const marlux_vector& vector);

// Reads a whole file; on a malformed line returns false and says why.
bool read_vector_file(std::istream& in, vector_file* file, std::string* error);

// Calls both exports on every vector and compares every output word. Returns
// one message per differing vector; differing counts the vectors of each kind.
struct check_result {
    int kestrum_checked = 0;
    int kestrum_differing = 0;
    int marlux_checked = 0;
    int marlux_differing = 0;
    std::vector<std::string> messages;
};
check_result check_vectors(const vector_file& file, kestrum_function kestrum_export,
                           marlux_function marlux_export);
