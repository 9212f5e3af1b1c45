// The solar-position engine: a record of 32-bit fields, a step mask selecting
// the computation steps, a validation pass returning a mask of rejected inputs,
// and a driver that runs the selected steps in a fixed order.
//
// Calling order for every user: S_reset, then the inputs (and, if wanted, a
// different step_mask), then S_compute, then read the results from the record.
#pragma once

#include <cstdint>

#include "position_record.h"
#include "trig_cache.h"

// Defaults into the 20 input fields; the 35 result fields are left as they are.
void S_reset(position_record* record);

// Validates the inputs that the record's step_mask switches checks on for;
// returns the OR of the BAD_ bits of every rejected input, 0 when all pass.
int32_t check_inputs(const position_record* record);

// One message per set bit 0 to 17 of code on standard error, showing the record's value.
void S_decode(int32_t code, const position_record* record);

// Validates, then runs the date step and the selected steps. Returns the error
// mask; when it is not 0 no step ran and the record is unchanged.
int32_t S_compute(position_record* record);

// S_compute of a record whose step_mask is the kestrum selection (geometry,
// zenith, azimuth, refraction, air mass), making only the calls its returned
// fields need: the same status, and the same day_of_year, zenith_refracted,
// azimuth, air_mass and air_mass_pressure, as every field but day_angle,
// distance_factor and cos_zenith, which are not computed.
int32_t compute_sun_position(position_record* record);

// Calendar and ephemeris.
void date_to_day_of_year(position_record* record);
void day_of_year_to_date(position_record* record);
void solar_ephemeris(position_record* record);
// The two independent parts of solar_ephemeris: day_angle and distance_factor;
// and the sun's place, universal_time to hour_angle.
void solar_distance(position_record* record);
void solar_place(position_record* record);

// Sun angles and daily times.
void geometric_zenith(position_record* record, trig_cache* cache);
void sunset_hour_angle(position_record* record, trig_cache* cache);
void true_solar_time(position_record* record);
// A clock correction in minutes folded by whole days into [-720, 720], pass by
// pass as the solar-time step defines it; ends for every value.
float fold_clock_correction(float minutes);
void sunrise_sunset(position_record* record);
void solar_azimuth(position_record* record, trig_cache* cache);

// Atmospheric and irradiance corrections.
void refraction(position_record* record);
void air_mass(position_record* record);
// refraction without its last line: elevation_refracted and zenith_refracted,
// not cos_zenith.
void refraction_angles(position_record* record);
void clearness_factors(position_record* record);
void extraterrestrial(position_record* record);
void tilt_incidence(position_record* record);
void shadowband_factor(position_record* record, trig_cache* cache);
