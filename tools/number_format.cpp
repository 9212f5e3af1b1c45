#include "number_format.h"

#include <charconv>

namespace tools {

void append_float(std::string& out, float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

std::string format_float(float value) {
    std::string out;
    append_float(out, value);
    return out;
}

}  // namespace tools
