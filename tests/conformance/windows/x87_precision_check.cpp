// The x87 precision guard of the exports, on the runtime's own exp and pow:
//     x87_precision_check
// At the 53-bit precision that threads of other programs start with, these
// functions give a different double for a good share of arguments than at
// the 64-bit precision the runtime sets in its own main thread. Under the
// guard they must give the 64-bit results whatever the caller set, nested
// guards included, and the caller's control word must come back unchanged.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "x87_precision.h"

namespace {

uint16_t x87_control_word() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void set_x87_control_word(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory"); }

constexpr uint16_t EXTENDED_WORD = 0x037f;          // 64-bit significand, nearest, all masked
constexpr uint16_t DOUBLE_WORD = 0x027f;            // 53-bit significand
constexpr uint16_t DOUBLE_UPWARD_WORD = 0x0a7f;     // 53-bit significand, rounding up

// The two functions on one argument pair; volatile keeps the calls at run time.
double exp_and_pow(double x, double y) {
    volatile double vx = x, vy = y;
    return std::exp(vx) + std::pow(vy, 1.6364);
}

}  // namespace

int main() {
    int differing_unguarded = 0;
    int differing_guarded = 0;
    int control_word_changed = 0;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        const double x = -0.01 * i;
        const double y = 0.5 + 0.037 * i;

        set_x87_control_word(EXTENDED_WORD);
        const double reference = exp_and_pow(x, y);

        set_x87_control_word(DOUBLE_WORD);
        if (exp_and_pow(x, y) != reference) ++differing_unguarded;

        for (uint16_t caller : {DOUBLE_WORD, DOUBLE_UPWARD_WORD}) {
            set_x87_control_word(caller);
            double guarded, nested;
            {
                const x87_extended_precision outer;
                {
                    const x87_extended_precision inner;
                    nested = exp_and_pow(x, y);
                }
                guarded = exp_and_pow(x, y);
            }
            if (x87_control_word() != caller) ++control_word_changed;
            // Rounding upward is the caller's and stays; compare only at nearest.
            if (caller == DOUBLE_WORD && (guarded != reference || nested != reference)) ++differing_guarded;
        }
    }
    set_x87_control_word(EXTENDED_WORD);
    std::printf("of %d argument pairs, %d give another result at 53-bit precision, %d under the guard; "
                "the caller's control word changed %d times\n",
                count, differing_unguarded, differing_guarded, control_word_changed);
    // Without differences at 53 bits this check would prove nothing.
    return differing_unguarded > 0 && differing_guarded == 0 && control_word_changed == 0 ? 0 : 1;
}
