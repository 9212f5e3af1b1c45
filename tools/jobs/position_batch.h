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

// One row's case, for batch_command (`context`: the command line's case).
void position_case(const void* context, const batch_file& file, const batch_file::row& row, std::string& out,
                   std::vector<std::string>& messages);

}  // namespace tools
