// Every rejected input of a call at once. The marlux export returns only the
// first of the model's own rejections and never reaches the position engine
// after one; these checks make all of them, as the libraries make each.
#pragma once

#include <cstdint>

#include "products/library_inputs.h"

namespace products {

// The model's own checks, one bit each (a NaN fails each).
constexpr uint32_t rejects_units = 0x1;          // not MARLUX_UNITS_ENERGY..MARLUX_UNITS_PHOTON_ENERGY
constexpr uint32_t rejects_aerosol_depth = 0x2;  // outside 0..10
constexpr uint32_t rejects_water_vapour = 0x4;   // outside 0..100 cm
constexpr uint32_t rejects_asymmetry = 0x8;      // not strictly between 0 and 1, and not -1 (the built-in)

struct spectral_verdict {
    uint32_t model = 0;  // rejects_* bits
    int32_t engine = 0;  // the position engine's mask (KESTRUM_BAD_*), tilt and aspect included
    bool accepted() const { return model == 0 && engine == 0; }
};

// The model's checks alone (rejects_* bits).
uint32_t model_rejections(const spectral_inputs& inputs);

// The verdict on a marlux call's inputs, without computing a spectrum.
spectral_verdict check_spectral_inputs(const spectral_inputs& inputs);

// The position engine's mask for marlux's site, instant, weather and
// surface, as the model's own run of the engine gives it.
int32_t spectral_engine_check(const position_inputs& position, float tilt, float aspect);

}  // namespace products
