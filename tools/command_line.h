// Argument parsing with the tools' own error handling: a malformed argument
// gets one clear line and the usage line on standard error and exit code 2;
// --help prints the full help and exits 0.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tools {

// Exit codes shared by the tools.
constexpr int exit_ok = 0;
constexpr int exit_rejected_input = 1;  // the library rejected an input
constexpr int exit_usage = 2;           // malformed command line
constexpr int exit_output_failed = 3;   // a file could not be written

// Checks that an option's text is a decimal number ("12", "-0.5", "1e3"),
// with a message that names the text when it is not.
CLI::Validator number_text();

// Checks that an option's text is one of `names`.
CLI::Validator one_of(std::vector<std::string> names);

// Parses; on --help or a malformed argument prints what is due and returns the
// exit code to end with. Returns -1 when the program should go on.
int parse_command_line(CLI::App& app, int argc, char** argv);

// Reports a malformed argument found after parsing (same form as above) and
// returns exit_usage.
int usage_error(const CLI::App& app, const std::string& message);

}  // namespace tools
