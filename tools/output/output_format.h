// Where a tool's result goes and in what form: a summary for a person at a
// terminal, CSV (the default when standard output is a file or a pipe), or
// JSON.
#pragma once

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

namespace tools {

enum class output_format { automatic, summary, csv, json };

// Adds --format summary|csv|json and the shortcuts --summary, --csv, --json.
void add_format_options(CLI::App& app, output_format& format);

// Resolves `automatic`: the summary on a terminal, CSV otherwise.
output_format resolve_format(output_format format, std::FILE* stream);

bool is_terminal(std::FILE* stream);

// The file name ends in `ending` (".json"), in any case.
bool has_ending(const std::string& path, const std::string& ending);

class output_sink;

// Opens `path` for a command's output: standard output when it is empty or
// "-". On failure prints why and returns false (the command ends with
// exit_output_failed).
bool open_output(const CLI::App& app, const std::string& path, output_sink& sink);

// Closes and commits `sink`; on failure prints why. Returns the exit code.
int finish_output(const CLI::App& app, output_sink& sink);

// Checks a file option's value, which must not be empty; "-" (standard
// output) only where `dash_allowed`. Returns the message, or "".
std::string check_file_option(const std::string& option, const std::string& path, bool dash_allowed);

}  // namespace tools
