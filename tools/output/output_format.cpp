/*
 * Carries a command's output choice from option parsing to the finished file. The format options
 * all set one shared output_format, which resolve_format settles against a stream if it is still
 * automatic. A sink goes through open_output before the writing and finish_output after it; both
 * report a failure with print_messages.
 */
#include "output_format.h"

#include <cctype>
#include <unistd.h>

#include "command_line.h"
#include "output_sink.h"

namespace tools {

// The callbacks keep a reference to `format`, so it must outlive the parsing of `app`.
void add_format_options(CLI::App& app, output_format& format) {
    auto* chosen = app.add_option_function<std::string>(
                           "--format",
                           [&format](const std::string& name) {
                               // The last branch needs no test for "csv": the check below refuses
                               // other names.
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
    // An exclusion works both ways in CLI11, so each pair is declared once: three here, then two,
    // then one.
    chosen->excludes(summary)->excludes(csv)->excludes(json);
    summary->excludes(csv)->excludes(json);
    csv->excludes(json);
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

output_format resolve_format(output_format format, std::FILE* stream) {
    if (format != output_format::automatic) return format;
    return is_terminal(stream) ? output_format::summary : output_format::csv;
}

bool open_output(const CLI::App& app, const std::string& path, output_sink& sink) {
    if (path.empty()) {
        sink.open_standard_output();
        return true;
    }
    std::string why;
    if (sink.open_file(path, why)) return true;
    print_messages(app, {why});
    return false;
}

int finish_output(const CLI::App& app, output_sink& sink) {
    std::string why;
    // A failed close skips the commit, so incomplete output is not put into place and `why` keeps
    // the close error.
    if (sink.close(why) && sink.commit(why)) return exit_ok;
    print_messages(app, {why});
    return exit_output_failed;
}

bool has_ending(const std::string& path, const std::string& ending) {
    if (path.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        // For "run.JSON" and ".json" the comparison starts at index 8 - 5 = 3.
        const char c = path[path.size() - ending.size() + i];
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes, hence the casts.
        if (std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(ending[i]))) {
            return false;
        }
    }
    return true;
}

std::string check_file_option(const std::string& option, const std::string& path, bool dash_allowed) {
    if (path.empty()) return option + " needs a file name" + (dash_allowed ? " (or - for standard output)" : "");
    if (path == "-" && !dash_allowed) return option + " needs a file name, not -";
    return {};
}

}  // namespace tools
