/*
 * Puts a request's site, tilt and aspect into an engine record and returns what check_inputs
 * finds.
 */
#include "engine_check.h"

#include "engine_record.h"

namespace tools {

int32_t spectral_engine_check(const spectrum_request& request) {
    position_record position = engine_record(request.site, FN_ALL & ~FN_DAY_OF_YEAR);  // the model's mask
    position.tilt = request.tilt;
    position.aspect = request.aspect;
    return check_inputs(&position);
}

}  // namespace tools
