/*
 * Gives bad arguments found during and after parsing the same report. A validator attached to an
 * option runs inside the parse, and a non-empty string it returns becomes a parse error;
 * parse_command_line catches that and sends its text through usage_error and usage_errors. Checks
 * made after parsing call those two directly.
 */
#include "command_line.h"

#include <cmath>
#include <iostream>

#include "products/number_text.h"

namespace tools {

namespace {

std::string usage_line(const CLI::App& app) {
    return "usage: " + app.get_name() + " [options]   (" + app.get_name() + " --help lists them)";
}

}  // namespace

bool read_decimal(const std::string& text, float& value) { return products::read_decimal(text, value); }

CLI::Validator number_text() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            float value = 0.0f;
            if (!read_decimal(text, value)) return "'" + products::quoted_prefix(text) + "' is not a number";
            return {};
        },
        "", "number");
}

CLI::Validator one_of(std::vector<std::string> names) {
    // The lambda keeps its own copy of the names, since the validator runs during parsing, after
    // this call has returned.
    return CLI::Validator(
        [names](std::string& text) -> std::string {
            for (const std::string& name : names) {
                if (text == name) return {};
            }
            std::string list;
            for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
            return "'" + products::quoted_prefix(text) + "' is not one of " + list;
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
    // Outside the range of the exit codes, because 0 already means "stop, help was printed":
    // callers must test for -1, not for nonzero.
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
