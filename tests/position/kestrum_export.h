// The fixture of the kestrum export: the shared library loaded by path, as a
// caller would load it, and one call of its function on a set of inputs,
// with every output word first set to a marker so that an unwritten one shows.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "kestrum.h"

struct kestrum_inputs {
    float location[3] = {40.0f, -105.0f, -7.0f};  // 40 N, 105 W, UTC-7
    int32_t date_time[6] = {2000, 6, 21, 12, 0, 0};
    float weather[2] = {1013.0f, 15.0f};
};

struct kestrum_outputs {
    float sun_angles[2];
    float air_masses[2];
    int32_t day_numbers[2];
    float surface[2];
    float shadowband[3];
    int32_t status;
};

class KestrumExport : public testing::Test {
protected:
    using function = decltype(&kestrum);

    static void SetUpTestSuite() {
        handle_ = dlopen(KESTRUM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        call_ = reinterpret_cast<function>(dlsym(handle_, "kestrum"));
        ASSERT_NE(call_, nullptr) << dlerror();
    }
    static void TearDownTestSuite() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
        call_ = nullptr;
    }

    static kestrum_outputs run(const kestrum_inputs& in) {
        kestrum_outputs out;
        std::memset(&out, 0x5A, sizeof out);
        out.status = call_(in.location, in.date_time, in.weather, out.sun_angles, out.air_masses,
                           out.day_numbers, out.surface, out.shadowband);
        return out;
    }

    static inline void* handle_ = nullptr;
    static inline function call_ = nullptr;
};
