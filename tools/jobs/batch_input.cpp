/*
 * Reads a CSV batch whose columns are named after a command's options and runs one case per row on
 * several threads. read_batch_file turns the text into normalised column names and raw fields,
 * check_columns matches the names to the command's options, and batch_command hands each row to
 * the command's compute callback. Such a callback can lay a row over the command line's case with
 * apply_site_columns and apply_number_columns, which find their fields through field_for. The
 * header check and field_for have to normalise names by the same rule, or an accepted column would
 * find no reader. Command line and header mistakes stop the job before the output is opened, while
 * a bad row costs just its own output row.
 */
#include "batch_input.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "command_line.h"
#include "products/number_text.h"
#include "products/text_lines.h"
#include "output_format.h"
#include "time_zone_option.h"

namespace tools {

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone ends here; otherwise substr would get npos as its start and throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The long and short names of an option, without dashes.
std::vector<std::string> names_of(const char* names) {
    std::vector<std::string> out;
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
        // "--latitude,--lat" gives "latitude" and "lat": the dashes in front are cut, those inside
        // a name stay.
        out.push_back(normalise_column(name.substr(name.find_first_not_of('-'))));
    }
    return out;
}

// Whether an option's name without its dashes is `column` once normalised.
bool names_column(std::string_view name, const std::string& column) {
    // `column` must be normalised already: just the option's side is lowered and has '_' turned
    // into '-', one character at a time, so no string is built. Equal lengths, checked first, keep
    // column[i] in range.
    if (name.size() != column.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        if (c == '_') c = '-';
        if (c != column[i]) return false;
    }
    return true;
}

}  // namespace

std::string normalise_column(const std::string& name) {
    std::string out = trimmed(name);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '_') c = '-';
    }
    return out;
}

bool read_batch_file(const std::string& path, batch_file& file, std::string& why) {
    std::ifstream opened;
    std::istream* in = &std::cin;
    if (path != "-") {
        opened.open(path, std::ios::binary);
        if (!opened) {
            why = "--input: cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        in = &opened;
    }
    std::string text, reason;
    // Cleared so that the reason below comes from this read and not from a value an earlier call
    // left behind.
    errno = 0;
    if (!products::read_text(*in, text, reason)) {
        if (reason == "read error" && errno != 0) reason = std::strerror(errno);
        why = "--input: cannot read " + path + ": " + reason;
        return false;
    }
    products::text_lines lines(text);
    std::string_view line;
    std::int64_t number = 0;
    std::vector<std::string> fields;
    // Returns false so that a check can end with `return refuse(...)`. It holds `number` by
    // reference, so the message names the line being read at that moment.
    const auto refuse = [&](const std::string& what) {
        why = "--input " + path + ": line " + std::to_string(number) + " " + what;
        return false;
    };
    while (lines.next(line, number)) {
        if (products::trim_blanks(line).empty()) continue;
        if (!products::split_fields(line, fields)) return refuse("has an unclosed quote");
        // The first line that is not blank is the header. `file` must come in empty: columns left
        // from an earlier read would turn this header into a row of data.
        if (file.columns.empty()) {
            for (const std::string& f : fields) file.columns.push_back(normalise_column(f));
            continue;
        }
        const std::size_t count = fields.size();
        const std::size_t columns = file.columns.size();
        const std::string counts =
            "has " + std::to_string(count) + " fields, the header " + std::to_string(columns) + ": ";
        // The first field beyond the header is the one shown: with 3 columns and 5 fields that is
        // fields[3], reported as field 4.
        if (count > columns) {
            return refuse(counts + "field " + std::to_string(columns + 1) + " ('" +
                          products::quoted_prefix(fields[columns]) +
                          "') has no column (a comma in a field that is not quoted?)");
        }
        // columns[count] is the first column left without a field: 2 fields under 3 columns name
        // the third. A row that passes both checks is as long as the header.
        if (count < columns) {
            return refuse(counts + "column '" + file.columns[count] +
                          "' is missing (an empty field, with its comma, takes the command line's value)");
        }
        file.rows.push_back({number, fields});
    }
    if (file.columns.empty()) {
        why = "--input " + path + ": no header line naming the columns";
        return false;
    }
    return true;
}

column_options known_columns(const std::vector<number_option>& table, const std::vector<std::string>& others) {
    column_options known;
    for (const number_option& o : table) known.push_back(names_of(o.names));
    for (const std::string& other : others) known.push_back(names_of(other.c_str()));
    return known;
}

std::vector<std::string> check_columns(const batch_file& file, const column_options& known) {
    std::vector<std::string> messages;
    // Holds indexes into `known`, not names: "lat" and "latitude" lead to the same index, so a
    // header with both is caught as naming one option twice.
    std::vector<std::size_t> named;
    for (const std::string& c : file.columns) {
        std::size_t option = 0;
        while (option < known.size() && std::find(known[option].begin(), known[option].end(), c) == known[option].end()) {
            ++option;
        }
        if (option == known.size()) {
            messages.push_back("--input: column '" + c + "' names no option of this command");
        } else if (std::find(named.begin(), named.end(), option) != named.end()) {
            messages.push_back("--input: column '" + c + "' names an option that another column names already");
        } else {
            named.push_back(option);
        }
    }
    return messages;
}

const std::string* field_for(const batch_file& file, const batch_file::row& row, const char* names) {
    // Each of the names in turn, read in place: this runs for every option of every row.
    std::string_view list(names);
    // An empty field is passed over like a missing column, and the search goes on with the next
    // name. The pointer returned leads into `row` and lasts no longer than its fields do.
    for (;;) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
        for (std::size_t i = 0; i < file.columns.size() && i < row.fields.size(); ++i) {
            if (!row.fields[i].empty() && names_column(name, file.columns[i])) return &row.fields[i];
        }
        if (comma == std::string_view::npos) return nullptr;
        list.remove_prefix(comma + 1);
    }
}

void apply_number_columns(const batch_file& file, const batch_file::row& row, const std::vector<number_option>& table,
                          std::vector<std::string>& errors) {
    // Each option's `target` points at the variable to set, so a table built over a case writes
    // into that case. A malformed field does not end the loop: one pass reports them all.
    for (const number_option& o : table) {
        const std::string* text = field_for(file, row, o.names);
        if (text == nullptr) continue;
        std::string why;
        if (!read_number_field(column_name(o.names), *text, *o.target, why)) errors.push_back(why);
    }
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside the text is doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace tools

namespace tools {

// These are the name lists that apply_site_columns gives to field_for; a name added here alone
// would pass the header check and have no effect.
const std::vector<std::string> site_text_columns = {"--time-zone,--tz", "--time,-t"};

void apply_site_columns(const batch_file& file, const batch_file::row& row, site_inputs& site,
                        std::vector<std::string>& errors) {
    // The tables write straight into `site`, so each row needs a copy of its own: a shared one
    // would carry values from row to row.
    apply_number_columns(file, row, site_option_table(site), errors);
    const bool pressure = field_for(file, row, "--pressure") != nullptr;
    const bool elevation = field_for(file, row, "--elevation") != nullptr;
    apply_number_columns(file, row, weather_option_table(site), errors);
    if (pressure && elevation) errors.push_back("give pressure or elevation, not both");
    // The row's choice replaces the command line's. Without the reset for a pressure column, an
    // elevation from the command line would overwrite the row's pressure below; with neither
    // column the command line's choice stands.
    if (elevation) site.elevation_given = true;
    if (pressure) site.elevation_given = false;
    if (site.elevation_given) site.pressure = products::standard_pressure(site.elevation);
    std::string why;
    // The zone is read before the time because read_instant interprets the text in site.reference.
    // A row that changes just the zone has the command line's time read anew in that zone.
    if (const std::string* zone = field_for(file, row, "--time-zone,--tz")) {
        site.utc = false;
        site.time_zone_text = *zone;
        if (!read_time_zone(*zone, site.reference, why)) {
            errors.push_back(why);
        } else if (site.reference.type == products::time_reference::kind::hours) {
            site.time_zone = site.reference.hours;
        }
    }
    if (const std::string* time = field_for(file, row, "--time,-t")) site.time_text = *time;
    // The instant is set just when the row has no message so far, so `errors` has to come in empty
    // for each row.
    const auto time = products::read_instant(site.reference, site.time_text, why);
    if (!time) {
        errors.push_back("time: " + why);
    } else if (errors.empty() && !site.set_time(*time, why)) {
        errors.push_back("time: " + why);
    }
}

int batch_command(const CLI::App& app, const std::string& input_path, const std::string& output_path,
                  std::vector<std::string> errors, const column_options& columns, const std::string& header,
                  int threads, bool progress, const void* context, batch_case compute) {
    batch_file file;
    std::string why;
    // A stage runs when the one before left no message, so mistakes found by the caller are
    // reported without reading the input.
    if (errors.empty() && !read_batch_file(input_path, file, why)) errors.push_back(why);
    if (errors.empty()) errors = check_columns(file, columns);
    if (!errors.empty()) return usage_errors(app, errors);
    output_sink sink;
    if (!open_output(app, output_path, sink)) return exit_output_failed;
    // Follows the opening because it compares the identity of the opened sink.
    if (!output_path.empty() && same_file(input_identity(input_path), sink.identity())) {
        return usage_errors(app, {"--output " + output_path + ": the file of " +
                                  (input_path == "-" ? std::string("standard input") : "--input " + input_path) +
                                  ", which this job reads; an output never replaces an input"});
    }
    sink.write(header);

    // A rejected row: its number, then as many empty fields as the header has after it.
    const std::string empty_row(static_cast<std::size_t>(std::count(header.begin(), header.end(), ',') - 1), ',');
    // Blocks on different threads add to this count, hence the atomic.
    std::atomic<std::int64_t> rejected{0};
    const auto block = [&](std::int64_t first, std::int64_t count, block_output& out) {
        std::string text;
        std::vector<std::string> messages;
        for (std::int64_t k = first; k < first + count; ++k) {
            const batch_file::row& row = file.rows[static_cast<std::size_t>(k)];
            text.clear();
            messages.clear();
            compute(context, file, row, text, messages);
            const std::string number = std::to_string(k + 1);
            if (messages.empty()) {
                // No line break is added here, unlike for a rejected row, so `compute` has to end
                // its text with one.
                out.append(number + "," + text);
                continue;
            }
            ++rejected;
            // Keeps the column count: under a header "row,a,b,c" empty_row holds 2 commas, and
            // with the one after the number row 5 reads "5,,,".
            out.append(number + "," + empty_row + "\n");
            for (const std::string& m : messages) {
                out.messages += app.get_name() + ": row " + number + " (line " + std::to_string(row.line) + "): " + m + "\n";
            }
        }
    };
    block_job job;
    job.rows = static_cast<std::int64_t>(file.rows.size());
    job.rows_per_block = 16;
    job.threads = threads > 0 ? threads : available_cores();
    job.progress_min_rows = 2000;
    job.progress = progress;
    run_ordered_blocks(job, block, sink);
    const int written = finish_output(app, sink);
    // A failed output outranks rejected rows in the exit code.
    if (written != exit_ok) return written;
    return rejected.load() > 0 ? exit_rejected_input : exit_ok;
}

}  // namespace tools
