/*
 * Judges one set of spectral inputs and reports the result as two separate bit masks. The model's
 * mask comes from range tests written out here, the engine's from check_inputs run on a record
 * built from the position and the surface angles. The masks number their bits independently, so a
 * bit means something only together with the mask it came from.
 */
#include "products/input_checks.h"

#include <cmath>

#include "engine_record.h"
#include "marlux.h"
#include "spectral.h"

namespace products {

// The model's checks as it makes them, each on its own; an asymmetry of -1
// stands for the built-in value, which passes.
uint32_t model_rejections(const spectral_inputs& inputs) {
    uint32_t bits = 0;
    if (inputs.units > MARLUX_UNITS_PHOTON_ENERGY || inputs.units < MARLUX_UNITS_ENERGY) bits |= rejects_units;
    const float aerosol_depth = inputs.atmosphere[3];
    // NaN makes both comparisons false, so it needs its own test to be rejected.
    if (aerosol_depth > 10.0f || aerosol_depth < 0.0f || std::isnan(aerosol_depth)) bits |= rejects_aerosol_depth;
    const float water = inputs.atmosphere[4];
    if (water > 100.0f || water < 0.0f || std::isnan(water)) bits |= rejects_water_vapour;
    const float asymmetry = inputs.atmosphere[1];
    if (asymmetry != -1.0f && (asymmetry >= 1.0f || asymmetry <= 0.0f || std::isnan(asymmetry))) {
        bits |= rejects_asymmetry;
    }
    return bits;
}

int32_t spectral_engine_check(const position_inputs& position, float tilt, float aspect) {
    position_record record = engine_record(position, model_step_mask);
    // The record is built from the position alone; tilt and aspect must go in before the check.
    record.tilt = tilt;
    record.aspect = aspect;
    return check_inputs(&record);
}

spectral_verdict check_spectral_inputs(const spectral_inputs& inputs) {
    spectral_verdict verdict;
    verdict.model = model_rejections(inputs);
    verdict.engine = spectral_engine_check(inputs.position, inputs.surface[0], inputs.surface[1]);
    return verdict;
}

}  // namespace products
