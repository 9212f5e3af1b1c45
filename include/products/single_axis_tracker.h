// Single-axis trackers: rows of modules turning about one axis, with a
// rotation limit and, optionally, backtracking so that no row shades the next.
//
// Conventions. The axis points toward `axis_azimuth` (degrees clockwise from
// north) and dips below the horizon by `axis_tilt` (0..90): a tilted axis
// runs downhill toward its azimuth. At rotation 0 the surface tilts by the
// axis tilt and faces the axis azimuth (horizontal for a horizontal axis).
// The rotation turns clockwise as seen looking along the axis toward its
// azimuth: for the default axis (azimuth 180, toward the south) a positive
// rotation turns the surface toward the west, a negative one toward the east.
//
// Backtracking treats the rows as infinitely long, of equal width, their axes
// in one plane at the spacing the ground coverage ratio gives (row width over
// axis-to-axis distance). In the plane normal to the axis, the line through
// neighbouring axes rises at the cross-axis slope toward the side that
// positive rotations turn to (0: the axes lie in a plane that contains the
// horizontal direction across the rows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace products {

struct tracker_axis {
    double axis_azimuth = 180.0;  // degrees clockwise from north
    double axis_tilt = 0.0;       // degrees, 0..90
    double max_angle = 60.0;      // rotation limit, degrees, 0..90 (either way)
    bool backtrack = false;       // turn back so that no row shades the next
    double ground_coverage = 0.4; // row width over row pitch, (0, 1]; with backtrack
    double cross_axis_slope = 0.0;  // degrees, -90..90; with backtrack
    double stow_angle = 0.0;      // rotation with the sun at or below the horizon
};

struct tracker_orientation {
    double true_tracking = 0.0;  // unlimited rotation closest to the sun, degrees (-180..180]
    double rotation = 0.0;       // the rotation taken: backtracked, limited or stowed
    double surface_tilt = 0.0;   // degrees from horizontal, 0..180
    double surface_aspect = 180.0;  // azimuth the surface faces, degrees clockwise from north, [0, 360)
    bool backtracking = false;   // the rotation was turned back from the true-tracking one
    bool stowed = false;         // the sun at or below the horizon
};

// How the caller names the settings in its messages (the command's options
// by default; the Python module passes its keywords).
struct tracker_names {
    const char* axis_azimuth = "--axis-azimuth";
    const char* axis_tilt = "--axis-tilt";
    const char* max_angle = "--max-angle";
    const char* ground_coverage = "--gcr";
    const char* cross_axis_slope = "--cross-axis-slope";
    const char* stow_angle = "--stow-angle";
};

// What is wrong with the settings, one message each, all of them at once
// (empty when they are sound): a value that is not finite, a limit or tilt
// outside 0..90, a ratio outside (0, 1], a slope outside -90..90, a stow
// angle beyond the limit, an azimuth outside -360..360.
std::vector<std::string> tracker_axis_problems(const tracker_axis& axis, const tracker_names& names = {});

// The axis with the directions the rows' normal takes in the plane across
// it (east, north, up): `up` at rotation 0, `side` the horizontal direction
// positive rotations turn it toward. Worked out once for a loop over many
// instants; the results are those of the axis itself, bit for bit.
struct tracker_frame {
    tracker_axis axis;
    double up[3] = {};
    double side[3] = {};
};
tracker_frame frame_of(const tracker_axis& axis);

// The rotation with the sun at `zenith` and `azimuth` (degrees; the azimuth
// clockwise from north). The sun at or below the horizon (zenith >= 90)
// stows the rows at the stow angle.
tracker_orientation orient_tracker(const tracker_axis& axis, double zenith, double azimuth);
tracker_orientation orient_tracker(const tracker_frame& frame, double zenith, double azimuth);

// The surface's tilt and aspect at `rotation` (degrees) about the axis.
void surface_of_rotation(const tracker_axis& axis, double rotation, double& tilt, double& aspect);

// The rotation about the axis that points the normal most nearly at the sun,
// without limit, degrees in (-180, 180]; 0 when the sun lies on the axis
// (its direction within 1e-9 radians of it).
double true_tracking_rotation(const tracker_axis& axis, double zenith, double azimuth);

// The surface the rows give the marlux export: the orientation for the sun
// at `zenith` and `azimuth` (degrees, as the exports return them, widened to
// double), and its tilt and aspect rounded to float, as the export takes them.
struct tracked_surface {
    tracker_orientation orientation;
    float tilt = 0.0f;
    float aspect = 180.0f;
};
tracked_surface surface_facing(const tracker_frame& frame, float zenith, float azimuth);

// One instant of a tracker: the sun's position from the kestrum export alone
// (its zenith and azimuth, refraction included, for the site, the instant and
// the weather), then the rotation and the surface. When the kestrum export
// rejects the inputs (`status` its status), no sun is known: the angles, the
// orientation's angles and the surface are NaN, and the flags false.
struct tracked_sun {
    int32_t status = 0;
    float sun_angles[2] = {0.0f, 0.0f};
    tracked_surface surface;
};
tracked_sun track_sun(const tracker_frame& frame, const float location[3], const int32_t date_time[6],
                      const float weather[2]);

// The whole sequence of a tracked spectrum: track_sun, then one call of the
// marlux export with the arguments as it takes them and the rows' surface.
// Where the kestrum export rejected the inputs, the marlux export rejects the
// same ones (its status names them, and no surface: it is given the level
// one). Returns the export's status; `tracked` (when not null) receives the
// sun and the surface.
int32_t tracked_spectrum(const tracker_frame& frame, int32_t units, const float location[3],
                         const int32_t date_time[6], const float weather[2], const float atmosphere[5],
                         const float ground_reflectance[12], float* diffuse, float* direct, float* extraterrestrial,
                         float* global, float* spectral_axis, float sun_angles[2], float air_masses[2],
                         int32_t day_numbers[2], float shadowband[3], tracked_sun* tracked = nullptr);

}  // namespace products
