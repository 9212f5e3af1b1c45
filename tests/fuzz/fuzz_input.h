// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// 32-bit words, arrays with guard words on both sides, and the failure report.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "float_bits.h"

namespace fuzz {

// Reads the input as little-endian words; past its end every word is 0, so
// any input, however short, gives a full call.
class word_reader {
public:
    word_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte()) << (8 * i);
        return w;
    }

    float raw_float() { return float_of(word()); }

    int32_t raw_int() { return static_cast<int32_t>(word()); }

    // A float in [lower, upper], both bounds reachable.
    float float_in(float lower, float upper) {
        const uint32_t w = word();
        if (w == 0) return lower;
        if (w == 0xffffffffu) return upper;
        const double t = static_cast<double>(w) / 4294967295.0;
        float f = static_cast<float>(static_cast<double>(lower) + t * (static_cast<double>(upper) - lower));
        if (f < lower) f = lower;
        if (f > upper) f = upper;
        return f;
    }

    // An integer in [lower, upper].
    int32_t int_in(int32_t lower, int32_t upper) {
        const uint32_t span = static_cast<uint32_t>(upper - lower) + 1u;
        return lower + static_cast<int32_t>(word() % span);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The site, instant and weather of a call (location, date_time, weather):
// as raw words, or each mapped into its accepted range.
inline void read_position_inputs(word_reader& in, bool in_range, float location[3], int32_t date_time[6],
                                 float weather[2]) {
    if (!in_range) {
        for (int i = 0; i < 3; ++i) location[i] = in.raw_float();
        for (int i = 0; i < 6; ++i) date_time[i] = in.raw_int();
        for (int i = 0; i < 2; ++i) weather[i] = in.raw_float();
        return;
    }
    location[0] = in.float_in(-90.0f, 90.0f);
    location[1] = in.float_in(-180.0f, 180.0f);
    location[2] = in.float_in(-12.0f, 12.0f);
    date_time[0] = in.int_in(1950, 2050);
    date_time[1] = in.int_in(1, 12);
    date_time[2] = in.int_in(1, 31);
    date_time[3] = in.int_in(0, 24);
    date_time[4] = in.int_in(0, 59);
    date_time[5] = in.int_in(0, 59);
    if (date_time[3] == 24) date_time[4] = date_time[5] = 0;  // hour 24 only at the end of the day
    weather[0] = in.float_in(0.0f, 2000.0f);
    weather[1] = in.float_in(-100.0f, 100.0f);
}

[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline void expect(bool condition, const char* target, const char* what) {
    if (!condition) fail(target, what);
}

// Bit patterns, so that NaNs and signed zeros compare exactly.
inline bool same_bits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

inline bool same_value(float value, float expected) { return same_bits(&value, &expected, sizeof value); }

// An array of N elements with GUARD words of a fixed pattern on each side;
// data() is what the call gets.
template <typename T, size_t N>
struct guarded {
    static constexpr size_t GUARD = 4;
    static constexpr uint32_t PATTERN = 0xa5c3e1f0u;
    uint32_t before[GUARD];
    T values[N];
    uint32_t after[GUARD];

    explicit guarded(unsigned char fill = 0) { reset(fill); }

    // Every element set to the byte fill, the guards to the pattern.
    void reset(unsigned char fill) {
        for (uint32_t& g : before) g = PATTERN;
        for (uint32_t& g : after) g = PATTERN;
        std::memset(values, fill, sizeof values);
    }

    bool guards_intact() const {
        for (uint32_t g : before)
            if (g != PATTERN) return false;
        for (uint32_t g : after)
            if (g != PATTERN) return false;
        return true;
    }

    T* data() { return values; }
    const T* data() const { return values; }
    T& operator[](size_t i) { return values[i]; }
    const T& operator[](size_t i) const { return values[i]; }
};

// Every NaN among the values is the one quiet NaN the exports write, 0x7fc00000.
template <size_t N>
bool nans_are_quiet_nan(const guarded<float, N>& a) {
    for (size_t i = 0; i < N; ++i) {
        if (a.values[i] != a.values[i] && bits_of(a.values[i]) != 0x7fc00000u) return false;
    }
    return true;
}

template <typename T, size_t N>
bool same_bits(const guarded<T, N>& a, const guarded<T, N>& b) {
    return same_bits(a.values, b.values, sizeof a.values);
}

// Makes the call twice, into outputs filled first with 0x00 bytes (first, as
// the caller made it) and then with 0xff bytes: the inputs must come back
// unchanged, nothing may be written outside an output array, and both calls
// must give the same status and the same bits, so that every output element
// is written and a repeated call is the same. Returns the status.
// Outputs needs Outputs(fill), guards_intact() and same_as().
template <typename Inputs, typename Outputs, typename Call>
int32_t call_twice(const char* target, const Inputs& given, Outputs* first, Call call) {
    Inputs passed = given;
    const int32_t status = call(passed, first);
    expect(same_bits(&passed, &given, sizeof given), target, "an input array was written");
    expect(first->guards_intact(), target, "a write outside an output array");

    Outputs second(0xff);
    expect(call(passed, &second) == status, target, "a repeated call returned another status");
    expect(second.guards_intact(), target, "a write outside an output array");
    expect(first->same_as(second), target, "an output left unwritten, or a repeated call gave other bits");
    return status;
}

}  // namespace fuzz
