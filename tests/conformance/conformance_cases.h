// The inputs of the conformance vectors and the text of the whole file.
#pragma once

#include <string>

#include "vector_file.h"

// The fixed list of inputs, the same on every run: outputs are left zero.
// Some surfaces are turned away from the sun, so the list asks kestrum where
// the sun is. scale multiplies the number of random cases; the committed file
// has scale 1, larger lists serve wider comparisons between builds.
vector_file conformance_inputs(kestrum_function kestrum_export, int scale = 1);

// Which cases to make: the random cases of `scale` times the committed count,
// drawn from the generators' seeds moved by `seed` (0 for the committed file),
// and the fixed tables or not. A comparison of builds draws many blocks of
// random cases with successive seeds and the fixed tables once.
struct case_selection {
    int scale;
    uint64_t seed;
    bool fixed_tables;
};
vector_file conformance_inputs(kestrum_function kestrum_export, const case_selection& selection);

// The vector file: a comment header, then one line per vector, computed by the
// two exports given.
std::string conformance_vector_text(kestrum_function kestrum_export, marlux_function marlux_export, int scale = 1);
