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

// The column names of CSV text: the fields of its first line.
std::vector<std::string> header_of(const std::string& csv);

// Splits CSV text into rows of fields, dropping the header line.
std::vector<std::vector<std::string>> csv_rows(const std::string& text);

// A fresh, empty directory for the files a test makes, removed with all it
// holds when the test is done. `path` ends in '/'.
struct scratch_directory {
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    std::string path;
};

std::string read_file(const std::string& path);

// The arguments as one line, for a test's trace ('' for an empty one).
std::string label_of(const std::vector<std::string>& args);

// Appends the UTF-8 bytes of a character below U+10000 (an SVG's "&#x...;").
void append_utf8(std::string& out, unsigned long code);
