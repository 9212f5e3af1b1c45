// Extended x87 precision for the duration of one export call.
//
// On 64-bit Windows the double-precision sin, cos, exp, log, pow and atan2
// that the compiler's runtime links into the libraries run on the x87 unit,
// and their results depend on its precision control: they are written for the
// 64-bit significand that the runtime sets in the main thread of its own
// programs, while other threads, and programs built by other compilers, start
// with a 53-bit significand. Each export therefore saves the caller's x87
// control word, sets precision control to 64 bits (rounding and exception
// masks stay as the caller had them), computes, and puts the caller's word
// back on return. Guards nest: an inner one restores what the outer one set.
//
// Everywhere else the mathematics functions do not use the x87 unit and the
// guard does nothing.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

struct x87_extended_precision {
    x87_extended_precision() {
        __asm__ __volatile__("fnstcw %0" : "=m"(saved) : : "memory");
        const uint16_t extended = static_cast<uint16_t>(saved | precision_control_mask);
        __asm__ __volatile__("fldcw %0" : : "m"(extended) : "memory");
    }
    ~x87_extended_precision() { __asm__ __volatile__("fldcw %0" : : "m"(saved) : "memory"); }
    x87_extended_precision(const x87_extended_precision&) = delete;
    x87_extended_precision& operator=(const x87_extended_precision&) = delete;

    // Bits 8 and 9 of the control word; both set select the 64-bit significand.
    static constexpr uint16_t precision_control_mask = 0x0300;
    uint16_t saved;
};

#else

struct x87_extended_precision {
    x87_extended_precision() {}
    x87_extended_precision(const x87_extended_precision&) = delete;
    x87_extended_precision& operator=(const x87_extended_precision&) = delete;
};

#endif
