// Text for single-precision results: the shortest decimal that reads back as
// the same float, so a CSV or JSON file carries the libraries' values exactly.
#pragma once

#include <string>

namespace tools {

// Appends the shortest round-trip decimal of `value` to `out`.
void append_float(std::string& out, float value);

std::string format_float(float value);

}  // namespace tools
