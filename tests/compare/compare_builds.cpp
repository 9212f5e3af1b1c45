// Compares every output word of the kestrum and marlux exports of two builds
// over the same inputs: the inputs of the committed conformance vectors, then
// blocks of generated cases (valid, rejected, NaN, infinite, huge, subnormal
// and signed-zero inputs, night and day, horizontal, tilted, turned-away and
// sun-following surfaces, the built-in and the caller's reflectance, all three
// unit systems). Run with --help for the options.
//
// Each build is loaded into a link-map namespace of its own, so each marlux
// binds the kestrum beside it, not the other build's.
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "conformance_cases.h"
#include "output_comparison.h"
#include "vector_file.h"

namespace {

const char usage[] =
    "usage: compare_builds [options] BUILD_A BUILD_B\n"
    "  BUILD_A, BUILD_B  directories holding libkestrum.so and libmarlux.so (a build\n"
    "                    directory's lib/ is looked into as well)\n"
    "  --blocks N        blocks of generated cases after the conformance inputs\n"
    "                    (default 100: about 1,300,000 kestrum and 1,020,000 marlux cases)\n"
    "  --jobs N          threads (default 4)\n"
    "  --show N          differing cases to print (default 10)\n"
    "  --nan-patterns    report NaNs that differ only in sign or payload as differences;\n"
    "                    by default they are counted apart and do not fail the comparison\n"
    "Prints the number of cases and differences of each export and the first\n"
    "differing cases. Exit status: 0 when every word agrees, 1 on any difference,\n"
    "2 on a usage or loading error.\n";

// Cases per generated block: 13,000 kestrum and 10,200 marlux.
constexpr int BLOCK_SCALE = 10;

// The library handles are not kept and nothing here calls dlclose, so both pointers stay valid
// until the process ends.
struct loaded_build {
    std::string directory;
    kestrum_function kestrum = nullptr;
    marlux_function marlux = nullptr;
};

bool is_file(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Resolves symbolic links so that two spellings of one file compare equal. Given a null buffer,
// realpath allocates the result, which is why it is freed here. If it fails, the path comes back
// as given.
std::string real_path(const char* path) {
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return path;
    std::string text = resolved;
    std::free(resolved);
    return text;
}

// The path of the kestrum library that marlux's namespace holds.
std::string bound_kestrum(void* marlux_handle) {
    // A link map lists the objects of one namespace, so the other build's kestrum cannot turn up
    // here. The handle's own entry may sit anywhere in that list, hence the walk back to its head
    // before the search.
    link_map* map = nullptr;
    if (dlinfo(marlux_handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return "";
    while (map->l_prev != nullptr) map = map->l_prev;
    for (; map != nullptr; map = map->l_next) {
        if (std::strstr(map->l_name, "libkestrum") != nullptr) return real_path(map->l_name);
    }
    return "";
}

bool load_build(const std::string& given, loaded_build* build, std::string* error) {
    std::string directory = given;
    // A libkestrum.so at the top of the given directory wins over one in lib/. Both libraries must
    // then be in the directory chosen.
    if (!is_file(directory + "/libkestrum.so") && is_file(directory + "/lib/libkestrum.so")) directory += "/lib";
    const std::string kestrum_path = directory + "/libkestrum.so";
    const std::string marlux_path = directory + "/libmarlux.so";
    if (!is_file(kestrum_path) || !is_file(marlux_path)) {
        *error = given + ": no libkestrum.so and libmarlux.so there or in lib/";
        return false;
    }
    // Starts a fresh namespace, which keeps this build's symbols apart from the other's although
    // their names are the same. RTLD_NOW resolves function symbols at load time, so an unresolved
    // one is reported here and not in the middle of a run.
    void* kestrum_handle = dlmopen(LM_ID_NEWLM, kestrum_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (kestrum_handle == nullptr) {
        *error = dlerror();
        return false;
    }
    // Marlux has to join the namespace just made for kestrum. Another LM_ID_NEWLM would put it
    // where this kestrum is not visible.
    Lmid_t namespace_id;
    if (dlinfo(kestrum_handle, RTLD_DI_LMID, &namespace_id) != 0) {
        *error = dlerror();
        return false;
    }
    void* marlux_handle = dlmopen(namespace_id, marlux_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (marlux_handle == nullptr) {
        *error = dlerror();
        return false;
    }
    // Sharing a namespace does not prove that marlux uses this kestrum: the loader could satisfy
    // the dependency from another path, for instance through a run path. Such a mix would compare
    // the wrong code without any sign, so it is refused. Both sides go through real_path because
    // the loader's name and ours may reach the same file through different links.
    const std::string bound = bound_kestrum(marlux_handle);
    if (bound != real_path(kestrum_path.c_str())) {
        *error = marlux_path + " is bound to " + (bound.empty() ? "no kestrum library" : bound) + ", not to " +
                 kestrum_path;
        return false;
    }
    build->directory = directory;
    build->kestrum = reinterpret_cast<kestrum_function>(dlsym(kestrum_handle, "kestrum"));
    build->marlux = reinterpret_cast<marlux_function>(dlsym(marlux_handle, "marlux"));
    if (build->kestrum == nullptr || build->marlux == nullptr) {
        *error = directory + ": an export is missing";
        return false;
    }
    return true;
}

struct options {
    int blocks = 100;
    int jobs = 4;
    size_t show = 10;
    bool nan_patterns_differ = false;
    std::string build_a, build_b;
};

// Accepts a decimal number that fills the whole text: "12x" stops before the end and "" converts
// nothing, so both fail. Where long is wider than int, a number too big for long saturates and
// then fails the INT_MAX test. The value is written on success alone.
bool parse_count(const char* text, int low, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

bool parse_options(int argc, char** argv, options* o) {
    std::vector<std::string> builds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int value = 0;
        // A known option whose value is absent or refused skips its own branch and falls through
        // to the bad-option one: --jobs 0 fails the lower limit of 1 and ends there. The extra ++i
        // steps over an accepted value.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (arg == "--nan-patterns") {
            o->nan_patterns_differ = true;
        } else if (arg == "--blocks" && has_value && parse_count(argv[i + 1], 0, &value)) {
            o->blocks = value, ++i;
        } else if (arg == "--jobs" && has_value && parse_count(argv[i + 1], 1, &value)) {
            o->jobs = value, ++i;
        } else if (arg == "--show" && has_value && parse_count(argv[i + 1], 0, &value)) {
            o->show = static_cast<size_t>(value), ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "compare_builds: bad option or value: %s\n", arg.c_str());
            return false;
        } else {
            builds.push_back(arg);
        }
    }
    // A wrong number of directories gets no message of its own; main prints the usage for every
    // false return.
    if (builds.size() != 2) return false;
    o->build_a = builds[0];
    o->build_b = builds[1];
    return true;
}

// The shared result of all blocks.
struct comparison {
    // Guards the tallies and the list while workers merge into them. main reads them without it,
    // after joining the threads.
    std::mutex lock;
    export_tally kestrum, marlux;
    std::vector<case_difference> differences;
};

// Block 0 is the conformance vectors' own inputs; block b > 0 draws the
// random cases of seed b alone.
void compare_block(int block, const loaded_build& a, const loaded_build& b, const options& o, comparison* out) {
    // The seed is the block number, so a block's random draws do not depend on which thread runs
    // it or on how many there are. Generated blocks start at seed 1, leaving seed 0 to the
    // conformance inputs.
    const case_selection selection = block == 0 ? case_selection{1, 0, true}
                                                : case_selection{BLOCK_SCALE, static_cast<uint64_t>(block), false};
    // The inputs are made once, with build A's kestrum, which the generator calls to turn some
    // surfaces away from the sun. Making them again with B's could give other inputs wherever the
    // two disagree on the azimuth.
    const vector_file inputs = conformance_inputs(a.kestrum, selection);
    export_tally kestrum_tally, marlux_tally;
    std::vector<case_difference> differences;
    for (const kestrum_vector& v : inputs.kestrum) {
        // Running an export fills in the outputs of the vector it is given, so each build gets its
        // own copy of the same inputs.
        kestrum_vector run_a = v, run_b = v;
        run_kestrum(a.kestrum, &run_a);
        run_kestrum(b.kestrum, &run_b);
        compare_runs(run_a, run_b, o.nan_patterns_differ, &kestrum_tally, &differences, o.show);
    }
    for (const marlux_vector& v : inputs.marlux) {
        marlux_vector run_a = v, run_b = v;
        run_marlux(a.marlux, &run_a);
        run_marlux(b.marlux, &run_b);
        compare_runs(run_a, run_b, o.nan_patterns_differ, &marlux_tally, &differences, o.show);
    }
    // Taken once per block, after the runs are done, so threads do not hold each other up while
    // computing.
    const std::lock_guard<std::mutex> hold(out->lock);
    for (auto [total, part] : {std::pair{&out->kestrum, &kestrum_tally}, std::pair{&out->marlux, &marlux_tally}}) {
        total->cases += part->cases;
        total->differing_cases += part->differing_cases;
        total->differing_words += part->differing_words;
        total->nan_pattern_cases += part->nan_pattern_cases;
        total->nan_pattern_words += part->nan_pattern_words;
    }
    for (case_difference& d : differences) {
        // A block may bring up to o.show descriptions, so the cap is applied again here. Blocks
        // merge in the order they finish: with several jobs the cases kept can change from run to
        // run, while the sums do not depend on that order.
        if (out->differences.size() < o.show) out->differences.push_back(std::move(d));
    }
}

void print_tally(const char* name, const export_tally& t) {
    std::printf("%-8s %lld cases: %lld differ (%lld words); %lld differ only in NaN sign or payload (%lld words)\n",
                name, t.cases, t.differing_cases, t.differing_words, t.nan_pattern_cases, t.nan_pattern_words);
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse_options(argc, argv, &o)) {
        std::fputs(usage, stderr);
        return 2;
    }
    loaded_build a, b;
    std::string error;
    if (!load_build(o.build_a, &a, &error) || !load_build(o.build_b, &b, &error)) {
        std::fprintf(stderr, "compare_builds: %s\n", error.c_str());
        return 2;
    }
    std::printf("A: %s\nB: %s\n", a.directory.c_str(), b.directory.c_str());

    comparison result;
    std::atomic<int> next_block{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < o.jobs; ++j) {
        workers.emplace_back([&] {
            // The atomic increment hands each block number to one worker. The test is <= because
            // block 0 comes on top of the generated ones: --blocks 100 runs blocks 0 to 100, and
            // --blocks 0 still runs the conformance inputs.
            for (int block; (block = next_block++) <= o.blocks;) compare_block(block, a, b, o, &result);
        });
    }
    for (std::thread& worker : workers) worker.join();

    print_tally("kestrum", result.kestrum);
    print_tally("marlux", result.marlux);
    for (const case_difference& d : result.differences) std::printf("%s\n", d.text.c_str());
    // NaN pattern words are counted with or without the option; it decides whether they also
    // change the verdict and the exit status.
    const bool nan_only_fails = o.nan_patterns_differ &&
                                (result.kestrum.nan_pattern_words > 0 || result.marlux.nan_pattern_words > 0);
    const bool differ = result.kestrum.differing_words > 0 || result.marlux.differing_words > 0 || nan_only_fails;
    std::printf(differ ? "DIFFERENT\n" : "IDENTICAL\n");
    return differ ? 1 : 0;
}
