// The inputs of the conformance vectors and the text of the whole file.
#pragma once

#include <string>

#include "vector_file.h"

// The fixed list of inputs, the same on every run: outputs are left zero.
// Some surfaces are turned away from the sun, so the list asks kestrum where
// the sun is. scale multiplies the number of random cases; the committed file
// has scale 1, larger lists serve wider comparisons between builds.
vector_file conformance_inputs(kestrum_function kestrum_export, int scale = 1);

// The vector file: a comment header, then one line per vector, computed by the
// two exports given.
std::string conformance_vector_text(kestrum_function kestrum_export, marlux_function marlux_export, int scale = 1);
