/*
 * Declares float options from tables and turns their texts into numbers in two steps. add binds
 * each option to a text kept in entries_, and read, which must run after parsing, converts the
 * texts of the options that were given. Both steps share the target pointers of the table, so the
 * floats they point to must outlive this object.
 */
#include "number_options.h"

#include "command_line.h"
#include "number_format.h"
#include "products/number_text.h"
#include "products/option_messages.h"

namespace tools {

namespace {

// An option name taken as a value ("--pressure --plot x.png") is refused at
// once: the rest of that command line cannot be read as meant.
const CLI::Validator not_an_option(
    [](std::string& text) -> std::string {
        // Searching backwards from position 0 tests just the start of the text, so a negative
        // number such as -0.5, with its single dash, passes.
        if (text.rfind("--", 0) == 0) return "'" + products::quoted_prefix(text) + "' is not a number";
        return {};
    },
    "", "number");

}  // namespace

std::string column_name(const char* names) {
    std::string first = names;
    first = first.substr(0, first.find(','));
    return first.substr(first.find_first_not_of('-'));
}

void number_options::add(CLI::App& app, const std::vector<number_option>& table) {
    for (const number_option& o : table) {
        // The entry goes into the deque before its option is declared, because the option is bound
        // to the text inside it.
        entry& e = entries_.emplace_back(entry{nullptr, o.target, "--" + column_name(o.names), {}});
        e.option = app.add_option(o.names, e.text, o.help)
                       ->check(not_an_option)
                       ->default_str(format_float(*o.target))
                       ->option_text("NUMBER=" + format_float(*o.target))
                       ->group(o.group);
    }
}

void number_options::read(std::vector<std::string>& errors) {
    for (entry& e : entries_) {
        if (e.option->count() == 0) continue;
        std::string why;
        if (!read_number_field(e.name, e.text, *e.target, why)) errors.push_back(why);
    }
}

bool read_number_field(const std::string& what, const std::string& text, float& value, std::string& why) {
    if (read_decimal(text, value)) return true;
    why = products::not_a_number_message(what, text);
    return false;
}

}  // namespace tools
