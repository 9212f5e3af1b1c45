// Runs a command-line tool as a separate process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct tool_run {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `program` with `args`, standard input from /dev/null. With
// `stdout_path` ("/dev/full"), standard output goes there instead of `out`.
tool_run run_tool(const std::string& program, const std::vector<std::string>& args,
                  const std::string& stdout_path = "");

// The names in `directory`, sorted, without . and ..
std::vector<std::string> directory_entries(const std::string& directory);

// Splits CSV text into rows of fields, dropping the header line.
std::vector<std::vector<std::string>> csv_rows(const std::string& text);

// A fresh, empty directory for files a test makes.
std::string scratch_directory();

std::string read_file(const std::string& path);

// The arguments as one line, for a test's trace ('' for an empty one).
std::string label_of(const std::vector<std::string>& args);
