// marlux --input FILE: for each row of a batch file, the sun's position and
// the broadband totals of its clear-sky spectra (energy units, on the row's
// surface).
#pragma once

#include <string>
#include <vector>

#include "batch_input.h"
#include "spectrum_request.h"

namespace tools {

std::string spectrum_batch_header();

// The columns a marlux batch file may hold.
column_options spectrum_batch_columns(spectrum_request& request);

// One row's case, for batch_command (`context`: the command line's case).
void spectrum_case(const void* context, const batch_file& file, const batch_file::row& row, std::string& out,
                   std::vector<std::string>& messages);

}  // namespace tools
