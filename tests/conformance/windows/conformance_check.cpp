// The conformance vectors against kestrum.dll and marlux.dll, called through
// their import libraries and the public headers:
//     conformance_check <vector file>
// Every vector is checked twice: from the main thread, whose x87 precision the
// compiler's runtime has set to 64 bits, and from a second thread set to the
// 53-bit precision that threads of other programs start with. Both exports
// must give the caller's x87 control word back unchanged.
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

    check_pass main_pass{"main thread", &file, 0, 0, {}};
    run_pass(&main_pass);

    check_pass thread_pass{"53-bit thread", &file, 0, 0, {}};
    HANDLE thread = CreateThread(nullptr, 0, double_precision_thread, &thread_pass, 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "CreateThread failed: %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    bool ok = report(main_pass);
    ok = report(thread_pass) && ok;
    if (thread_pass.control_word_before != DOUBLE_PRECISION_WORD) {
        std::printf("the second thread did not run at 53-bit precision\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
