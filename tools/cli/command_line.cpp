/*
 * Turns a command line into option values or an exit code, and writes what went wrong to standard
 * error. parse_command_line returns -1 when the program should go on; a parse error goes through
 * usage_error to usage_errors, which prints the messages and then the usage line, and returns
 * exit_usage. Callers that find errors after parsing use the same two functions, so both kinds of
 * error look alike. read_decimal does the number reading behind number_text and leaves its output
 * untouched when it returns false.
 */
#include "command_line.h"

#include <charconv>
#include <cmath>
#include <iostream>

namespace tools {

namespace {

std::string usage_line(const CLI::App& app) {
    return "usage: " + app.get_name() + " [options]   (" + app.get_name() + " --help lists them)";
}

// [+-] digits [. digits] [e [+-] digits], with at least one digit before the
// exponent: the shape std::from_chars's general format reads, less the words
// inf and nan, which it also takes.
bool decimal_shape(const std::string& text) {
    // One index walks the text once, and the text passes if it ends up at the end. "-.5e3" takes
    // the sign, the point, one digit, the e and one exponent digit, so i reaches 5, the length.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Stops "", "+" and ".", which have no digit, and ".e5", whose digit comes too late.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == n;
}

}  // namespace

bool read_decimal(const std::string& text, float& value) {
    if (!decimal_shape(text)) return false;
    // from_chars takes no leading '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    // Reading as a double separates two overflows: from_chars itself refuses 1e400, while 1e39
    // fits a double and is refused after narrowing. A tiny value such as 1e-60 narrows to 0 and is
    // accepted.
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    const float narrowed = static_cast<float>(parsed);
    if (!std::isfinite(narrowed)) return false;
    value = narrowed;
    return true;
}

CLI::Validator number_text() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            float value = 0.0f;
            // The value is thrown away: the validator judges the text, and an empty string
            // returned means accepted.
            if (!read_decimal(text, value)) return "'" + text + "' is not a number";
            return {};
        },
        "", "number");
}

CLI::Validator one_of(std::vector<std::string> names) {
    return CLI::Validator(
        [names](std::string& text) -> std::string {
            for (const std::string& name : names) {
                if (text == name) return {};
            }
            std::string list;
            for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
            return "'" + text + "' is not one of " + list;
        },
        "", "choice");
}

void add_version_flag(CLI::App& app) {
    app.set_version_flag("--version", app.get_name() + " " + KESTRUM_PROJECT_VERSION, "Print the version and exit");
}

int parse_command_line(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usage_error(app, e.what());
    }
    return -1;
}

void print_messages(const CLI::App& app, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) std::cerr << app.get_name() << ": " << message << "\n";
}

int usage_errors(const CLI::App& app, const std::vector<std::string>& messages) {
    print_messages(app, messages);
    std::cerr << usage_line(app) << "\n";
    return exit_usage;
}

int usage_error(const CLI::App& app, const std::string& message) { return usage_errors(app, {message}); }

}  // namespace tools
