// Writes the conformance vectors computed by the kestrum and marlux libraries
// it is linked with:  generate_conformance_vectors <file> [scale]
// scale (default 1, the committed file) multiplies the number of random cases.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "conformance_cases.h"
#include "kestrum.h"
#include "marlux.h"

int main(int argc, char** argv) {
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || scale < 1) {
        std::fprintf(stderr, "usage: %s <vector file to write> [scale]\n", argv[0]);
        return 2;
    }
    const std::string text = conformance_vector_text(&kestrum, &marlux, scale);
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
