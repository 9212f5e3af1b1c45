// A value's 32 bits and back, for tests that compare results bit for bit.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t bits_of(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline uint32_t bits_of(int32_t value) { return static_cast<uint32_t>(value); }

inline float float_of(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
