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

std::int64_t write_spectrum_batch(const spectrum_request& request, const batch_file& file, int threads,
                                  output_sink& sink, bool& write_failed);

}  // namespace tools
