/*
 * Lets the command line choose an output format and settles the choice when none was made. The
 * options store into the caller's variable during parsing, so resolve_format() belongs after it.
 * write_file() stands apart and puts a whole text into a file.
 */
#include "output_format.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "command_line.h"

namespace tools {

// The callbacks hold a reference to `format`, which must outlive the parsing. Without any of these
// options it keeps the value the caller gave it.
void add_format_options(CLI::App& app, output_format& format) {
    auto* chosen = app.add_option_function<std::string>(
                           "--format",
                           [&format](const std::string& name) {
                               // The last branch takes every other name as csv, relying on the
                               // check below to admit just the three.
                               format = name == "summary" ? output_format::summary
                                        : name == "json"  ? output_format::json
                                                          : output_format::csv;
                           },
                           "Output on standard output: summary, csv or json [default: summary on a terminal, "
                           "csv otherwise]")
                       ->check(one_of({"summary", "csv", "json"}))
                       ->option_text("NAME")
                       ->group("Output");
    auto* summary = app.add_flag_callback(
                           "--summary", [&format] { format = output_format::summary; }, "Same as --format summary")
                        ->option_text(" ")
                        ->group("Output");
    auto* csv = app.add_flag_callback("--csv", [&format] { format = output_format::csv; }, "Same as --format csv")
                    ->option_text(" ")
                    ->group("Output");
    auto* json = app.add_flag_callback("--json", [&format] { format = output_format::json; },
                                       "Same as --format json")
                     ->option_text(" ")
                     ->group("Output");
    // An exclusion works in both directions, so each of the six pairs is stated once. Even "--csv
    // --format csv" is refused, though both ask for the same.
    chosen->excludes(summary)->excludes(csv)->excludes(json);
    summary->excludes(csv)->excludes(json);
    csv->excludes(json);
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

output_format resolve_format(output_format format, std::FILE* stream) {
    // An explicit choice wins; only automatic looks at the stream, so a pipe or a file gets csv.
    if (format != output_format::automatic) return format;
    return is_terminal(stream) ? output_format::summary : output_format::csv;
}

bool write_file(const std::string& path, const std::string& text, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        why = "cannot open " + path + " for writing: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The stream is closed even after a short write. Buffered text may only reach the disk here,
    // so this result counts as much as that of fwrite(). An empty text succeeds and leaves an
    // empty file.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tools
