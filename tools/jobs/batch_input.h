// A batch file: CSV with a header, one case per row. Each column is named
// after an option without its dashes ("latitude" or "lat", "time",
// "aerosol-depth" or "aerosol_depth", any case); a column that is missing
// takes the command line's value, and so does an empty field. Fields may be
// quoted ("0.3=0.05,0.7=0.08,...").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "number_options.h"

namespace tools {

struct batch_file {
    std::vector<std::string> columns;  // normalised: lower case, '_' as '-'
    struct row {
        std::int64_t line = 0;  // in the file, from 1 (the header)
        std::vector<std::string> fields;
    };
    std::vector<row> rows;
};

// Reads `path` ("-": standard input). False with `why` when it cannot be read,
// has no header, or a row has more fields than the header or an unclosed quote.
bool read_batch_file(const std::string& path, batch_file& file, std::string& why);

// "aerosol-depth" for "Aerosol_Depth".
std::string normalise_column(const std::string& name);

// The options a column may name, each as its long and short names without
// dashes: those of `table` and `others` ("--ozone").
using column_options = std::vector<std::vector<std::string>>;
column_options known_columns(const std::vector<number_option>& table, const std::vector<std::string>& others);

// Checks the header: one message per column that names no option, or names
// one already named (under any of its names).
std::vector<std::string> check_columns(const batch_file& file, const column_options& known);

// The row's field for a column named by any of `names` ("--latitude,--lat"),
// or nullptr when there is none or it is empty.
const std::string* field_for(const batch_file& file, const batch_file::row& row, const char* names);

// Sets each number of `table` that the row gives; a message per malformed one.
void apply_number_columns(const batch_file& file, const batch_file::row& row, const std::vector<number_option>& table,
                          std::vector<std::string>& errors);

// A field as CSV writes it: quoted when it holds a comma, a quote or a line
// break.
std::string csv_field(const std::string& text);

}  // namespace tools

#include "ordered_blocks.h"
#include "site_options.h"

namespace tools {

// The site columns of a row (latitude, longitude, time-zone, time, pressure,
// elevation, temperature) over `site`, the command line's case. Appends a
// message per malformed field; the instant is set when the row's time reads.
void apply_site_columns(const batch_file& file, const batch_file::row& row, site_inputs& site,
                        std::vector<std::string>& errors);

// The columns a site row may hold, besides `table`'s.
extern const std::vector<std::string> site_text_columns;

// One case of a batch: its output row on success, or its messages.
using batch_case = void (*)(const void* context, const batch_file& file, const batch_file::row& row,
                            std::string& out, std::vector<std::string>& messages);

// A command's --input: reads and checks the file (exit_usage, with `errors`
// found before, on any problem), then computes every row on `threads`
// threads and writes `header` and one output row per input row, in input
// order, to `output_path` (standard output when empty), with a progress bar
// for a long file when `progress`. A rejected row's output row holds its
// number and empty fields; its messages, named by row number and line, go to
// standard error. Returns the exit code: exit_rejected_input when any row was
// rejected.
int batch_command(const CLI::App& app, const std::string& input_path, const std::string& output_path,
                  std::vector<std::string> errors, const column_options& columns, const std::string& header,
                  int threads, bool progress, const void* context, batch_case compute);

}  // namespace tools
