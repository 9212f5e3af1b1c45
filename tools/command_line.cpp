/*
 * Parses a command line and reports malformed arguments on standard error, giving the caller an
 * exit code or -1 to go on. The validators returned by number_text and one_of run during parsing,
 * and their messages reach usage_error through the parse error. Errors found later can be sent to
 * usage_error directly for the same form.
 */
#include "command_line.h"

#include <cstdlib>
#include <iostream>

namespace tools {

namespace {

std::string usage_line(const CLI::App& app) {
    return "usage: " + app.get_name() + " [options]   (" + app.get_name() + " --help lists them)";
}

}  // namespace

CLI::Validator number_text() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            std::strtod(text.c_str(), &end);
            // strtod must consume the whole text: for "12x" it stops at the x. The empty text
            // needs its own test, since there the end pointer already equals the end of the text.
            if (text.empty() || end != text.c_str() + text.size()) return "'" + text + "' is not a number";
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

int usage_error(const CLI::App& app, const std::string& message) {
    std::cerr << app.get_name() << ": " << message << "\n" << usage_line(app) << "\n";
    return exit_usage;
}

}  // namespace tools
