/*
 * Reads a whole file into a string, with a reason on failure, and strips blanks from the ends of
 * text.
 */
#include "text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace products {

bool read_text_file(const std::string& path, std::string& text, std::string& reason) {
    // Cleared so that an error left by an earlier call is not given as this file's reason.
    errno = 0;
    // Binary mode keeps the bytes as they are, so carriage returns reach the caller; trim takes
    // them off line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        reason = errno != 0 ? std::strerror(errno) : "read error";
        return false;
    }
    text = content.str();
    return true;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks alone has no first character to cut from.
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace products
