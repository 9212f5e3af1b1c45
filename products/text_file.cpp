/*
 * Opens a file as raw bytes and leaves the bounds to read_text, replacing its general reason with
 * the system's where errno holds one.
 */
#include "text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "products/text_lines.h"

namespace products {

bool read_text_file(const std::string& path, std::string& text, std::string& reason) {
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    // Cleared again, so that a value left by the opening cannot pass for the cause of a read
    // error.
    errno = 0;
    if (!read_text(file, text, reason)) {
        if (reason == "read error" && errno != 0) reason = std::strerror(errno);
        return false;
    }
    return true;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace products
