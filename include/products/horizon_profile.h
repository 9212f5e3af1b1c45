// A horizon profile: the elevation of the skyline (hills, buildings) around a
// site, as points of azimuth and elevation in degrees, the azimuth clockwise
// from north. Between points the elevation is a straight line in azimuth,
// and the line from the last point wraps around 360 to the first; one point
// is a skyline of constant elevation.
//
// What it changes in a spectrum on a plane (plane_parts.h):
// - whenever the centre of the sun (its refracted elevation) lies below the
//   skyline at the sun's azimuth, the beam and the circumsolar part are
//   blocked, and the direct normal spectrum is 0;
// - the isotropic sky on the plane is multiplied by the plane's sky view
//   ratio, the part of its sky that the skyline leaves (horizon_sky_view);
// - the ground-reflected part is unchanged.
// Where the skyline hides nothing (no elevation above 0, the sun not behind
// it) the spectra are the export's own, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "marlux.h"
#include "products/library_inputs.h"
#include "products/plane_parts.h"

namespace products {

struct horizon_profile {
    std::vector<double> azimuth;    // degrees, rising strictly, within 0..360
    std::vector<double> elevation;  // degrees, -90..90, one per azimuth
    std::uint64_t id = 0;           // distinct for every profile made below (for cached sky views)
};

// A profile from arrays of `count` points (the Python keyword's). Empty
// `why` and a profile, or no profile and one message, prefixed by `name`:
// "horizon: point 3: azimuth 400 is outside 0..360".
std::optional<horizon_profile> horizon_from_points(const double* azimuth, const double* elevation, std::size_t count,
                                                   const std::string& name, std::string& why);

// A profile from the text of a file: one point per line, "azimuth,elevation",
// an optional header line of two names first, blank lines and lines starting
// with '#' skipped. Every field is read as a decimal number; the message names
// the source, the line and the field ("FILE line 4, field 2 (elevation): ...").
std::optional<horizon_profile> parse_horizon_profile(const std::string& text, const std::string& source,
                                                     std::string& why);

// The same, read from the file at `path` (not in the browser's build).
std::optional<horizon_profile> read_horizon_profile(const std::string& path, std::string& why);

// The skyline's elevation at `azimuth` (degrees, any value: taken modulo 360).
double horizon_elevation(const horizon_profile& profile, double azimuth);

// No point of the profile lies above 0 degrees: it hides no sky.
bool hides_no_sky(const horizon_profile& profile);

// The sun's centre, at refracted zenith angle `zenith` and `azimuth`
// (degrees, as the exports give them), lies below the skyline.
bool sun_behind_horizon(const horizon_profile& profile, float zenith, float azimuth);

// The sky view ratio of a plane of `tilt` and `aspect` (degrees; tilt 0 is
// horizontal, 180 faces down): the isotropic sky's irradiance on the plane
// over the skyline, over that without it,
//
//   1 - (1/S) * integral over azimuth phi (0..2 pi) of
//         integral over elevation e (0..max(0, skyline(phi))) of
//           max(0, cos(incidence)) cos(e) de dphi,
//   cos(incidence) = sin(tilt) cos(e) cos(phi - aspect) + cos(tilt) sin(e),
//   S = pi (1 + cos(tilt)) / 2 (the integral over the whole sky).
//
// The inner integral is taken in closed form between the elevations where
// the cosine changes sign; the outer one by the midpoint rule on 7200 equal
// steps of azimuth (0.05 degrees). Below 0 degrees a skyline hides no sky: the
// model's sky ends at the horizontal, the ground lies below. 1 for a plane
// that sees no sky, and exactly 1 for a profile that hides none.
double horizon_sky_view(const horizon_profile& profile, double tilt, double aspect);

// What the skyline did to one spectrum.
struct horizon_outcome {
    bool blocked = false;    // the sun, up, behind the skyline: beam and circumsolar blocked
    double sky_view = 1.0;   // the ratio the isotropic sky on the plane was multiplied by
    bool recomposed = false; // the spectra were summed from their parts (otherwise the export's own)
};

// What the skyline does to the parts of a spectrum on the plane of
// `geometry` (plane_geometry_of), with the sun at `zenith` and `azimuth`
// (degrees) as the exports return them: nothing with the sun down or a
// rejected geometry; otherwise the sun behind the skyline, and the sky view
// ratio of the plane the model uses (a sun-following one tilted by the
// zenith angle toward the sun, a horizontal one level), kept for the next
// calls on the same thread. `recomposed` is left false.
horizon_outcome horizon_on_plane(const horizon_profile& profile, const plane_geometry& geometry, float zenith,
                                 float azimuth);

// The changes of `outcome` to the parts on a plane (plane_parts.h): the beam
// and circumsolar part blocked behind the skyline, the isotropic part times
// the sky view ratio.
part_changes horizon_changes(const horizon_outcome& outcome);

// Whether `outcome` changes any part.
bool horizon_changes_parts(const horizon_outcome& outcome);

// The marlux export's call, arguments as it takes them, under the skyline of
// `profile`: the same status and outputs, but for the direct, diffuse and
// global spectra, which are summed from their parts (plane_parts.h) with the
// beam and circumsolar blocked behind the skyline and the isotropic sky times
// the plane's sky view ratio (of the plane the model uses: a sun-following
// one tilts by the zenith angle toward the sun). Nothing else is computed
// where the skyline changes nothing. The sky view ratio of a plane is kept
// for the next calls on the same thread (a fixed plane's is computed once).
int32_t spectrum_under_horizon(const horizon_profile& profile, int32_t units, const float location[3],
                               const int32_t date_time[6], const float weather[2], float surface[2],
                               const float atmosphere[5], const float ground_reflectance[12],
                               float diffuse[MARLUX_BANDS], float direct[MARLUX_BANDS],
                               float extraterrestrial_spectrum[MARLUX_BANDS], float global[MARLUX_BANDS],
                               float spectral_axis[MARLUX_BANDS], float sun_angles[2], float air_masses[2],
                               int32_t day_numbers[2], float shadowband[3], horizon_outcome* outcome = nullptr);

// Sunrise and sunset over the skyline on one day: the first moment the sun's
// centre (refracted) comes up over the skyline and the last it goes down
// behind it, to the second. `day` holds the libraries' inputs for the day
// (its date; the time of day is not read); the times are minutes after
// midnight of that date on the libraries' clock plus `clock_shift_minutes`
// (as compute_solar_day gives its own). The day is searched at every minute
// and each crossing found is refined to the second; a sun that dips behind a
// peak for less than a minute between two samples above it is not seen.
struct horizon_sun_times {
    int32_t status = 0;            // the kestrum export's status for the day
    bool rises = false;            // the sun comes up over the skyline during the day
    bool sets = false;             // and goes down behind it
    bool always_above = false;     // above the skyline the whole day
    double sunrise_minutes = 0.0;  // when `rises`
    double sunset_minutes = 0.0;   // when `sets`
};
horizon_sun_times horizon_sun_times_of(const horizon_profile& profile, const position_inputs& day,
                                       double clock_shift_minutes);

}  // namespace products
