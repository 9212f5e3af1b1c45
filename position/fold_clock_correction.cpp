// fold_clock_correction: a clock correction in minutes brought into
// [-720, 720] by whole days.
//
// The fold is defined pass by pass: while the value is above 720, 1440 is
// subtracted in double precision and the difference rounded to single
// precision; then, while it is below -720, 1440 is added the same way. The
// bounds stay (720 and -720 are not folded). A pass that no longer changes the
// value ends the fold, so it ends for every value: NaN and the infinities come
// back as they are, and so does every finite value above 2^35 in magnitude
// (2^35 itself still moves, to 2^35 - 2048).
//
// Validated inputs need at most one pass. Values far out, which only
// unchecked records can hold, get the result of the passes without making
// them one by one:
// - Below 2^29 every pass is exact (the value is a multiple of its unit in
//   the last place, at most 32, and 1440 = 45 x 32), so the passes together
//   leave the exact remainder modulo 1440, moved into (-720, 720].
// - In the binade [2^k, 2^(k+1)), k = 29 to 34, with unit u = 2^(k-23), a pass
//   that stays in the binade moves the value by 1440 / u units rounded to the
//   nearest: 22.5 -> 22 or 23 (k = 29), 11, 6, 3, 1, 1. The 22.5 is a tie,
//   decided towards an even significand: from an odd one the pass moves 23
//   units, from an even one 22, which leaves it even. So from a value whose
//   pass moves by the binade's steady step, every pass until the value comes
//   within 1440 of 2^k moves by that step, and they are counted. The passes
//   across a binade's lower end are made as defined.
#include <cmath>

#include "position.h"
#include "precision.h"

namespace {

constexpr float every_pass_exact_below = 536870912.0f;  // 2^29

// One pass down, as defined: 1440 less in double precision, rounded.
float pass_down(float minutes) { return single(widen(minutes) - 1440.0); }

// The fold of a value above 720 by passes down.
float fold_down(float minutes) {
    while (minutes >= every_pass_exact_below) {
        const float next = pass_down(minutes);
        if (next == minutes) return minutes;  // infinities and values above 2^35 end here

        const double binade_low = std::ldexp(1.0, std::ilogb(minutes));
        // The steady step of the binade: a pass from an even significand far from its ends.
        const float even_inside = single(1.5 * binade_low);
        const double step = widen(even_inside) - widen(pass_down(even_inside));
        const double room = widen(minutes) - 1440.0 - binade_low;
        if (room < 0.0 || widen(minutes) - widen(next) != step) {
            minutes = next;  // across the binade's end, or the odd first pass of the tie
            continue;
        }
        // Passes from minutes, minutes - step, ... while 1440 less is still in
        // the binade. Every quantity is an integer below 2^36, exact in double.
        const double passes = std::floor(room / step) + 1.0;
        minutes = single(widen(minutes) - passes * step);
    }
    if (minutes > 2160.0f) {
        double remainder = std::fmod(widen(minutes), 1440.0);  // exact
        if (remainder > 720.0) remainder -= 1440.0;
        return single(remainder);
    }
    if (minutes > 720.0f) minutes = pass_down(minutes);  // the one pass of validated inputs
    return minutes;
}

}  // namespace

float fold_clock_correction(float minutes) {
    if (minutes > 720.0f) return fold_down(minutes);
    if (minutes < -720.0f) {
        // Rounding to nearest is symmetric, so a pass up from -x is the
        // negation of a pass down from x; only an exact zero keeps its sign +.
        const float folded = fold_down(-minutes);
        return folded == 0.0f ? 0.0f : -folded;
    }
    return minutes;  // in range, or NaN
}
