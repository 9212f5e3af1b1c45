// The conformance vectors against kestrum.dll and marlux.dll, called through
// their import libraries and the public headers:
//     conformance_check [--53-bit-thread-first] <vector file>
// Every vector is checked twice: from the main thread, whose x87 precision the
// compiler's runtime has set to 64 bits, and from a second thread set to the
// 53-bit precision that threads of other programs start with. Both exports
// must give the caller's x87 control word back unchanged.
//
// With --53-bit-thread-first the 53-bit thread makes the first call of either
// export in the process, and so fills whatever marlux computes once on its
// first call (its table of band-only quantities): that table must come out the
// same as under the 64-bit precision the exports set.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kestrum.h"
#include "marlux.h"
#include "vector_file.h"

namespace {

uint16_t x87_control_word() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void set_x87_control_word(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

// 53-bit significand, round to nearest, every exception masked.
constexpr uint16_t DOUBLE_PRECISION_WORD = 0x027f;

struct check_pass {
    const char* name;
    const vector_file* file;
    uint16_t control_word_before;
    uint16_t control_word_after;
    check_result result;
};

void run_pass(check_pass* pass) {
    pass->control_word_before = x87_control_word();
    pass->result = check_vectors(*pass->file, &kestrum, &marlux);
    pass->control_word_after = x87_control_word();
}

DWORD WINAPI double_precision_thread(LPVOID argument) {
    set_x87_control_word(DOUBLE_PRECISION_WORD);
    run_pass(static_cast<check_pass*>(argument));
    return 0;
}

bool report(const check_pass& pass) {
    const check_result& r = pass.result;
    std::printf("%s (x87 control word %04x): kestrum %d of %d vectors differ, marlux %d of %d\n", pass.name,
                pass.control_word_before, r.kestrum_differing, r.kestrum_checked, r.marlux_differing,
                r.marlux_checked);
    for (size_t i = 0; i < r.messages.size() && i < 20; ++i) std::printf("  %s\n", r.messages[i].c_str());
    bool ok = r.kestrum_differing == 0 && r.marlux_differing == 0 && r.kestrum_checked > 0 && r.marlux_checked > 0;
    if (pass.control_word_after != pass.control_word_before) {
        std::printf("  the control word came back as %04x\n", pass.control_word_after);
        ok = false;
    }
    return ok;
}

}  // namespace

bool run_thread_pass(check_pass* pass) {
    HANDLE thread = CreateThread(nullptr, 0, double_precision_thread, pass, 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "CreateThread failed: %lu\n", GetLastError());
        return false;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

int main(int argc, char** argv) {
    const bool thread_first = argc == 3 && std::string(argv[1]) == "--53-bit-thread-first";
    if (argc != 2 && !thread_first) {
        std::fprintf(stderr, "usage: %s [--53-bit-thread-first] <vector file>\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    vector_file file;
    std::string error;
    if (!read_vector_file(in, &file, &error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 2;
    }

    check_pass main_pass{"main thread", &file, 0, 0, {}};
    check_pass thread_pass{thread_first ? "53-bit thread, first" : "53-bit thread", &file, 0, 0, {}};
    if (thread_first) {
        if (!run_thread_pass(&thread_pass)) return 2;
        run_pass(&main_pass);
    } else {
        run_pass(&main_pass);
        if (!run_thread_pass(&thread_pass)) return 2;
    }

    bool ok = report(thread_first ? thread_pass : main_pass);
    ok = report(thread_first ? main_pass : thread_pass) && ok;
    if (thread_pass.control_word_before != DOUBLE_PRECISION_WORD) {
        std::printf("the second thread did not run at 53-bit precision\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
