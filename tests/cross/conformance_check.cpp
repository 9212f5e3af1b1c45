// The conformance vectors against the shared libraries of a cross build, run
// on the target or under an emulator:
//     conformance_check <vector file>
// Calls both exports on every vector through the public headers and compares
// every output word; exits 1 when any differs, 2 when the file cannot be read.
#include <cstdio>
#include <fstream>
#include <string>

#include "kestrum.h"
#include "marlux.h"
#include "vector_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <vector file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    vector_file file;
    std::string error;
    if (!read_vector_file(in, &file, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    const check_result r = check_vectors(file, &kestrum, &marlux);
    std::printf("kestrum %d of %d vectors differ, marlux %d of %d\n", r.kestrum_differing, r.kestrum_checked,
                r.marlux_differing, r.marlux_checked);
    for (size_t i = 0; i < r.messages.size() && i < 20; ++i) std::printf("  %s\n", r.messages[i].c_str());
    if (r.messages.size() > 20) std::printf("  ... and %zu more\n", r.messages.size() - 20);
    const bool all_checked = r.kestrum_checked > 0 && r.marlux_checked > 0;
    return all_checked && r.kestrum_differing == 0 && r.marlux_differing == 0 ? 0 : 1;
}
