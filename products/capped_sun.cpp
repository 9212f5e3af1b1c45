/*
 * Runs the refraction step alone, on a record set by hand to a zenith of 99 degrees, and holds the
 * sentence about that cap.
 */
#include "products/capped_sun.h"

#include "position.h"
#include "precision.h"

namespace products {

float capped_zenith(float pressure, float temperature) {
    position_record record{};
    S_reset(&record);
    record.pressure = pressure;
    record.temperature = temperature;
    // What geometric_zenith leaves for a sun below the cap.
    record.zenith_geometric = 99.0f;
    // The complement of the zenith above, -9; change both together.
    record.elevation_geometric = single(90.0 - 99.0);
    refraction(&record);
    return record.zenith_refracted;
}

const char* const capped_sun_sentence =
    "The sun is more than 9 degrees below the horizon: the libraries then hold it at 9 degrees below, so the "
    "zenith angle and azimuth shown are not its true position.";

}  // namespace products
