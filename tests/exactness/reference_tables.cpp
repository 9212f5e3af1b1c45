/*
 * Checks computed floats bit by bit against a Python script. run_reference writes the cases of a
 * table to a scratch file as hex words, runs the script on it and parses the rows it prints;
 * compare_table then sets those rows beside the code's own and adds test failures. Hex text keeps
 * every bit in both directions, which decimal text would not promise. A missing interpreter or
 * NumPy is handed back as a reason to skip, while a script that fails counts as a test failure.
 * The sweep methods all draw from one 64-bit state, so the order of calls fixes the cases.
 */
#include "reference_tables.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace exactness {

namespace {

// Collects standard output only; error output still reaches the console. The status is that of
// pclose, or -1 when the pipe cannot be opened, so zero alone means success.
std::string command_output(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return out;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

// Whether the interpreter and NumPy are there; asked once per process.
const std::string& missing_reason() {
    static const std::string reason = [] {
        int status = 0;
        // A missing interpreter makes the shell return a nonzero status, so this one command
        // covers both requirements.
        command_output(std::string(REFERENCE_PYTHON) + " -c 'import numpy' 2>/dev/null", &status);
        if (status == 0) return std::string();
        return std::string("the reference needs NumPy for ") + REFERENCE_PYTHON +
               " (install python3-numpy: scripts/setup.sh exactness)";
    }();
    return reason;
}

// The process id keeps test processes running at the same time apart. Within one process, calls
// for the same table share the path and must not overlap.
std::string scratch_path(const std::string& table) {
    return testing::TempDir() + "exactness_" + table + "_" + std::to_string(::getpid()) + ".txt";
}

std::string describe(const word_name& w, uint32_t bits) {
    char text[64];
    if (w.kind == 'i') {
        std::snprintf(text, sizeof text, "%s=%" PRId32, w.name.c_str(), static_cast<int32_t>(bits));
    } else {
        // Nine significant digits are enough to tell any two float32 values apart: 0.1f prints as
        // 0.100000001.
        std::snprintf(text, sizeof text, "%s=%.9g", w.name.c_str(), static_cast<double>(float_of(bits)));
    }
    return text;
}

}  // namespace

reference_result run_reference(const std::string& table, const std::vector<word_name>& inputs,
                               const std::vector<std::string>& outputs, const std::vector<words>& cases,
                               const words& data) {
    reference_result result;
    if (!missing_reason().empty()) {
        result.why_not = missing_reason();
        return result;
    }
    const std::string path = scratch_path(table);
    {
        // The enclosing block closes and flushes the file before the script opens it.
        std::ofstream file(path);
        file << "table " << table << "\n";
        if (!data.empty()) {
            file << "data " << data.size();
            char word[12];
            for (uint32_t w : data) {
                std::snprintf(word, sizeof word, " %08" PRIx32, w);
                file << word;
            }
            file << "\n";
        }
        file << "in";
        for (const word_name& w : inputs) file << ' ' << w.name << ':' << w.kind;
        file << "\nout";
        for (const std::string& name : outputs) file << ' ' << name;
        file << "\n";
        char word[12];
        for (const words& row : cases) {
            for (size_t j = 0; j < row.size(); ++j) {
                // Only the first word goes without a leading space: the float 1 and the integer 1
                // are written as "3f800000 00000001".
                std::snprintf(word, sizeof word, j ? " %08" PRIx32 : "%08" PRIx32, row[j]);
                file << word;
            }
            file << "\n";
        }
    }
    int status = 0;
    const std::string text =
        command_output(std::string(REFERENCE_PYTHON) + " " + REFERENCE_SCRIPT + " " + path, &status);
    std::remove(path.c_str());
    // The interpreter is there with NumPy, so a failure of the script is a
    // fault of the test, not a reason to skip.
    result.available = true;
    if (status != 0) {
        // The result stays available but has no rows, so the caller is not skipped and
        // compare_table finds nothing to compare; this failure is what marks the test.
        ADD_FAILURE() << "reference.py failed on table " << table << " (status " << status << ")";
        return result;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        words row;
        std::string word;
        while (fields >> word) row.push_back(static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
        result.rows.push_back(row);
    }
    // Has to be reported here, because compare_table stops at the shorter of the two tables and
    // would pass over the missing rows.
    if (result.rows.size() != cases.size()) {
        ADD_FAILURE() << "reference.py gave " << result.rows.size() << " rows for " << cases.size()
                      << " cases of table " << table;
    }
    return result;
}

// Comparing bits keeps 0.0 and -0.0 apart, which == on floats would not. The sign and payload of a
// NaN are ignored.
bool same_bits(uint32_t a, uint32_t b) {
    return a == b || (std::isnan(float_of(a)) && std::isnan(float_of(b)));
}

void compare_table(const std::string& table, const std::vector<word_name>& inputs,
                   const std::vector<std::string>& outputs, const std::vector<words>& cases,
                   const std::vector<words>& actual, const std::vector<words>& expected) {
    constexpr int shown = 12;
    int differing = 0;
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < outputs.size(); ++j) {
            // at() throws if the code's row has fewer words than there are output names.
            const uint32_t got = actual[i].at(j);
            const uint32_t want = j < expected[i].size() ? expected[i][j] : 0u;
            if (same_bits(got, want)) continue;
            // Counts before deciding whether to print, so the total below includes the differences
            // not shown.
            if (++differing > shown) continue;
            std::string given;
            for (size_t k = 0; k < inputs.size(); ++k) given += (k ? ", " : "") + describe(inputs[k], cases[i][k]);
            char values[160];
            std::snprintf(values, sizeof values, "got %.9g (%08" PRIx32 "), reference %.9g (%08" PRIx32 ")",
                          static_cast<double>(float_of(got)), got, static_cast<double>(float_of(want)), want);
            ADD_FAILURE() << table << " case " << i << ": " << outputs[j] << " " << values << "\n  inputs: " << given;
        }
    }
    if (differing > shown) ADD_FAILURE() << table << ": " << differing << " differing outputs in all";
}

uint64_t sweep::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double sweep::uniform(double lo, double hi) {
    // The top 53 bits fit a double exactly, and scaling by 2^-53 gives a fraction below 1; a
    // shifted value of 2^52 gives 0.5, the middle of the range.
    return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
}

int32_t sweep::integer(int32_t lo, int32_t hi) {
    // Widened to 64 bits because hi - lo can overflow int32. hi must not be below lo: a span of 0
    // would divide by zero. For 1 to 3 the span is 3 and the remainders 0 to 2 are added to 1.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return static_cast<int32_t>(lo + static_cast<int64_t>(next() % span));
}

// Takes one draw whatever p is; 0 is never true and 1 always is.
bool sweep::chance(double p) { return uniform(0.0, 1.0) < p; }

}  // namespace exactness
