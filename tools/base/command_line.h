// Argument parsing with the tools' own error handling: a malformed argument
// gets one clear line and the usage line on standard error and exit code 2;
// --help prints the full help and --version the version, and both exit 0.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tools {

// Exit codes shared by the tools.
constexpr int exit_ok = 0;
constexpr int exit_rejected_input = 1;  // the library rejected an input
constexpr int exit_usage = 2;           // malformed command line
constexpr int exit_output_failed = 3;   // an output could not be written

// Reads decimal notation only ("12", "-0.5", "1e3", ".5"; not "0x10", "nan",
// "inf") into a finite float: false for any other text and for a value too
// large for a float (1e39).
bool read_decimal(const std::string& text, float& value);

// Checks that an option's text is a decimal number, with a message that
// names the text when it is not.
CLI::Validator number_text();

// Checks that an option's text is one of `names`.
CLI::Validator one_of(std::vector<std::string> names);

// Adds --version, printing "<name> <project version>".
void add_version_flag(CLI::App& app);

// Parses; on --help, --version or a malformed argument prints what is due and
// returns the exit code to end with. Returns -1 when the program should go on.
int parse_command_line(CLI::App& app, int argc, char** argv);

// Reports malformed arguments found after parsing (one line each, then the
// usage line) and returns exit_usage.
int usage_error(const CLI::App& app, const std::string& message);
int usage_errors(const CLI::App& app, const std::vector<std::string>& messages);

// One "<tool>: <message>" line per message on standard error.
void print_messages(const CLI::App& app, const std::vector<std::string>& messages);

}  // namespace tools
