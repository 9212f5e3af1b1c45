// fill_trig_cache: the five sines and cosines, each rounded, in field order,
// unless the cache is already filled (sin_declination not below -900).
#include "position.h"
#include "precision.h"

void fill_trig_cache(const position_record* record, trig_cache* cache) {
    if (!(cache->sin_declination < -900.0f)) return;
    cache->cos_declination = single(cos_of_single_radians(record->declination));
    cache->cos_hour_angle = single(cos_of_single_radians(record->hour_angle));
    cache->cos_latitude = single(cos_of_single_radians(record->latitude));
    cache->sin_declination = single(sin_of_single_radians(record->declination));
    cache->sin_latitude = single(sin_of_single_radians(record->latitude));
}
