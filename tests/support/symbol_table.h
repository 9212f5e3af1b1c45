// The dynamic symbol table of a shared library, as the system's nm lists it:
// what the library exports and what it imports, by name (symbol versions
// such as @GLIBC_2.2.5 stripped).
#pragma once

#include <set>
#include <string>
#include <vector>

struct dynamic_symbol {
    char type;         // nm's letter: T text, D data, U undefined, w weak undefined, ...
    std::string name;  // without the version
};

// Every entry of nm -D; records a test failure when nm cannot be run.
std::vector<dynamic_symbol> dynamic_symbols(const std::string& library);

// The names the library defines (exports), of any type.
std::set<std::string> exported_names(const std::string& library);

// The names the library leaves to be bound when it is loaded (type U).
std::set<std::string> imported_names(const std::string& library);
