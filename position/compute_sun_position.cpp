// compute_sun_position: the driver of the kestrum selection (geometry, zenith,
// azimuth, refraction, air mass), which S_compute runs as
//   check_inputs, date_to_day_of_year, solar_ephemeris, geometric_zenith,
//   solar_azimuth, refraction, air_mass,
// made without the calls that none of the returned fields needs: the distance
// factor of solar_ephemeris and the rounded cos_zenith of refraction (nothing
// under this selection reads either; air_mass takes its own cosine of the
// refracted zenith angle, and none for a sun more than 93 degrees from the
// zenith). refraction and air_mass run before solar_azimuth: neither reads or
// writes what the other reads, and the tangent of the elevation can then start
// while the azimuth's arithmetic runs.
#include "position.h"

int32_t compute_sun_position(position_record* record) {
    trig_cache cache = unfilled_trig_cache;
    const int32_t code = check_inputs(record);
    if (code != 0) return code;

    date_to_day_of_year(record);
    solar_place(record);
    geometric_zenith(record, &cache);
    refraction_angles(record);
    air_mass(record);
    solar_azimuth(record, &cache);
    return 0;
}
