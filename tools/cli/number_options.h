// Numeric options declared from tables. Each option's text is kept as given
// and read after parsing, so that every malformed number of a command line is
// reported at once, in decimal notation only, and never as a non-finite value.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tools {

// One numeric option: its names ("--latitude,--lat"; the first long name,
// without dashes, is also its column in a batch file), help group, help text
// and the float it sets.
struct number_option {
    const char* names;
    const char* group;
    std::string help;
    float* target;
};

// "latitude" for "--latitude,--lat".
std::string column_name(const char* names);

class number_options {
public:
    // Declares each option; the help shows the target's current value as the
    // default.
    void add(CLI::App& app, const std::vector<number_option>& table);

    // Sets every target whose option was given; one message per malformed
    // value, naming the option and its text.
    void read(std::vector<std::string>& errors);

private:
    struct entry {
        CLI::Option* option;
        float* target;
        std::string name;
        std::string text;
    };
    std::deque<entry> entries_;  // stable addresses: the parser writes into `text`
};

// Reads one value as an option or a batch column does; false with a message
// naming `what` and the text.
bool read_number_field(const std::string& what, const std::string& text, float& value, std::string& why);

}  // namespace tools
