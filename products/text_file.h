// Reading the text files the derived products take from their users: a
// spectral response, a reference spectrum, an hourly weather file.
#pragma once

#include <string>

namespace products {

// The whole of the file at `path` into `text`, within the bounds of
// text_lines.h; false with the system's reason (or the bound broken) in
// `reason`.
bool read_text_file(const std::string& path, std::string& text, std::string& reason);

// `text` without the spaces, tabs and carriage returns at either end.
std::string trim(const std::string& text);

}  // namespace products
