// The one NaN the exports write: the quiet NaN 0x7fc00000 (sign clear, no
// payload), whatever sign and payload the platform's arithmetic gave. x86-64
// makes 0xffc00000 from an invalid operation where aarch64 makes 0x7fc00000;
// an output word is the same on every platform only if both are written as
// one. Every other value passes unchanged.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t CANONICAL_NAN_BITS = 0x7fc00000u;

inline float canonical_nan(float value) {
    if (value == value) return value;
    float nan;
    std::memcpy(&nan, &CANONICAL_NAN_BITS, sizeof nan);
    return nan;
}
