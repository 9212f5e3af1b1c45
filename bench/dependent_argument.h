// Chains one call's argument to the previous call's result without changing
// it, so that a bench times the calls' latency rather than their throughput.
#pragma once

#include <cstdint>
#include <cstring>

// A zero the compiler cannot see through.
inline volatile uint64_t opaque_zero_source = 0;

// `argument`, made to wait for `previous`: its bits xor (previous's bits and
// `zero`), with `zero` read from opaque_zero_source.
inline double after(double argument, double previous, uint64_t zero) {
    uint64_t a, p;
    std::memcpy(&a, &argument, sizeof a);
    std::memcpy(&p, &previous, sizeof p);
    a ^= p & zero;
    std::memcpy(&argument, &a, sizeof a);
    return argument;
}
