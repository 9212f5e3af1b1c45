// Sines and cosines of declination, hour angle and latitude, shared by the
// angle steps of one S_compute call and filled once, by the first that needs them.
#pragma once

struct position_record;

struct trig_cache {
    float cos_declination;
    float cos_hour_angle;
    float cos_latitude;
    float sin_declination;  // below -900: not yet filled
    float sin_latitude;
};

// A cache as S_compute creates it: unfilled.
constexpr trig_cache unfilled_trig_cache = {1.0f, 1.0f, 1.0f, -999.0f, 1.0f};

void fill_trig_cache(const position_record* record, trig_cache* cache);
