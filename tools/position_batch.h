// kestrum --input FILE: the sun's position for each row of a batch file.
#pragma once

#include <string>
#include <vector>

#include "batch_input.h"

namespace tools {

// The output's header line: row, time and the position columns.
std::string position_batch_header();

// The columns a kestrum batch file may hold.
column_options position_batch_columns(site_inputs& site);

// Writes the rows; `site` is the command line's case. Returns the number of
// rejected rows.
std::int64_t write_position_batch(const site_inputs& site, const batch_file& file, int threads, output_sink& sink,
                                  bool& write_failed);

}  // namespace tools
