// Reads nm -D output: a defined symbol is "address type name", an undefined
// one "type name" (no address).
#include "symbol_table.h"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

// Runs nm through a pipe and reduces its lines to a type letter and a name, which exported_names()
// and imported_names() then filter by letter. Failures are recorded in the running test and not
// thrown, so a caller can receive an empty or partial list.
std::vector<dynamic_symbol> dynamic_symbols(const std::string& library) {
    std::vector<dynamic_symbol> symbols;
    const std::string command = std::string(SYMBOL_TABLE_NM) + " -D '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return symbols;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // Counting from the end fits lines with and without an address; blank lines and headings
        // drop out.
        if (words.size() < 2 || words[words.size() - 2].size() != 1) continue;
        std::string name = words.back();
        // Without an '@', find() gives npos and the whole name stays.
        name = name.substr(0, name.find('@'));
        symbols.push_back({words[words.size() - 2][0], name});
    }
    const int status = pclose(pipe);
    if (status != 0) ADD_FAILURE() << command << " exited with " << status;
    return symbols;
}

std::set<std::string> exported_names(const std::string& library) {
    std::set<std::string> names;
    for (const dynamic_symbol& s : dynamic_symbols(library)) {
        // Weak undefined symbols (w, v) are in neither set.
        if (s.type != 'U' && s.type != 'w' && s.type != 'v') names.insert(s.name);
    }
    return names;
}

std::set<std::string> imported_names(const std::string& library) {
    std::set<std::string> names;
    for (const dynamic_symbol& s : dynamic_symbols(library)) {
        if (s.type == 'U') names.insert(s.name);
    }
    return names;
}
