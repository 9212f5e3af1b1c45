// The elementary functions against MPFR, over a range of arguments:
//
//   elementary_check floats FUNCTION LO HI [stride=N] [threads=N]
//       every float in [LO, HI] (every N-th), widened to double;
//   elementary_check random FUNCTION LO HI count=N [seed=N] [threads=N]
//                    [y=A,B,...] [y-range=LO2:HI2]
//       N random doubles uniform in [LO, HI]; the second argument of atan2
//       and pow cycles through the listed values or is uniform in the range;
//   elementary_check list FILE
//       the cases of FILE, one "FUNCTION X [Y]" a line (C hexadecimal or
//       decimal numbers; # starts a comment).
//
// Prints the number of cases, of results that differ from MPFR's and the
// first of them, and the time taken; exits 1 when any differs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "elementary_reference.h"

using namespace reference_check;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: elementary_check floats FUNCTION LO HI [stride=N] [threads=N]\n"
                 "       elementary_check random FUNCTION LO HI count=N [seed=N] [threads=N] [y=A,B,...] "
                 "[y-range=LO:HI]\n"
                 "       elementary_check list FILE\n");
    return 2;
}

std::vector<double> numbers_of(const std::string& text, char separator) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator)) out.push_back(std::strtod(item.c_str(), nullptr));
    return out;
}

int report(const char* what, function f, const result& r, double seconds) {
    std::printf("%s %s: %llu cases, %llu differ from MPFR (%.1f s)\n", what, name_of(f),
                static_cast<unsigned long long>(r.cases), static_cast<unsigned long long>(r.differ), seconds);
    for (const mismatch& m : r.first)
        std::printf("  %s(%a, %a): MPFR %a, here %a\n", name_of(f), m.x, m.y, m.expected, m.actual);
    return r.differ == 0 && r.cases > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (mode == "list") {
        std::ifstream in(argv[2]);
        if (!in) {
            std::fprintf(stderr, "elementary_check: cannot read %s\n", argv[2]);
            return 2;
        }
        int status = 0;
        std::string line;
        result all;
        while (std::getline(in, line)) {
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            std::stringstream words(line);
            std::string name, xs, ys;
            if (!(words >> name >> xs)) continue;
            words >> ys;
            function f;
            if (!function_named(name, &f)) {
                std::fprintf(stderr, "elementary_check: no function %s\n", name.c_str());
                return 2;
            }
            const double x = std::strtod(xs.c_str(), nullptr);
            const double y = ys.empty() ? 1.0 : std::strtod(ys.c_str(), nullptr);
            const result r = listed(f, {x}, {y});
            all.cases += r.cases;
            if (r.differ != 0) {
                status = 1;
                ++all.differ;
                std::printf("  %s(%a, %a): MPFR %a, here %a\n", name.c_str(), x, y, r.first[0].expected,
                            r.first[0].actual);
            }
        }
        std::printf("list %s: %llu cases, %llu differ from MPFR (%.1f s)\n", argv[2],
                    static_cast<unsigned long long>(all.cases), static_cast<unsigned long long>(all.differ),
                    seconds());
        return status == 0 && all.cases > 0 ? 0 : 1;
    }
    if (argc < 5) return usage();
    function f;
    if (!function_named(argv[2], &f)) return usage();
    const double lo = std::strtod(argv[3], nullptr);
    const double hi = std::strtod(argv[4], nullptr);
    uint64_t stride = 1, count = 0, seed = 1;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    if (threads > 4) threads = 4;
    std::vector<double> ys;
    double lo2 = 1.0, hi2 = 1.0;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        if (eq == std::string::npos) return usage();
        const std::string key = a.substr(0, eq), value = a.substr(eq + 1);
        if (key == "stride") stride = static_cast<uint64_t>(std::strtod(value.c_str(), nullptr));
        else if (key == "count") count = static_cast<uint64_t>(std::strtod(value.c_str(), nullptr));
        else if (key == "seed") seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "threads") threads = std::atoi(value.c_str());
        else if (key == "y") ys = numbers_of(value, ',');
        else if (key == "y-range") {
            const std::vector<double> r = numbers_of(value, ':');
            if (r.size() != 2) return usage();
            lo2 = r[0];
            hi2 = r[1];
        } else return usage();
    }
    if (threads < 1 || stride < 1) return usage();
    if (mode == "floats") {
        const result r = every_float(f, static_cast<float>(lo), static_cast<float>(hi), stride, threads);
        return report("floats", f, r, seconds());
    }
    if (mode == "random") {
        if (count == 0) return usage();
        const result r = random_doubles(f, lo, hi, lo2, hi2, ys, count, seed, threads);
        return report("random", f, r, seconds());
    }
    return usage();
}
