#include "products/single_axis_tracker.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "kestrum.h"
#include "marlux.h"

namespace products {

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

struct vector3 {
    double x, y, z;  // east, north, up
};

double dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vector3 sun_vector(double zenith, double azimuth) {
    const double z = zenith * degree;
    const double a = azimuth * degree;
    return {std::sin(z) * std::sin(a), std::sin(z) * std::cos(a), std::cos(z)};
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::vector<std::string> tracker_axis_problems(const tracker_axis& axis, const tracker_names& names) {
    std::vector<std::string> problems;
    const auto range = [&problems](const char* name, double value, double low, double high, const char* what) {
        if (!(value >= low && value <= high)) {
            problems.push_back(std::string(name) + " " + number_text(value) + ": " + what);
        }
    };
    range(names.axis_azimuth, axis.axis_azimuth, -360.0, 360.0, "the axis azimuth lies outside -360..360 degrees");
    range(names.axis_tilt, axis.axis_tilt, 0.0, 90.0, "the axis tilt lies outside 0..90 degrees");
    range(names.max_angle, axis.max_angle, 0.0, 90.0, "the rotation limit lies outside 0..90 degrees");
    if (!(axis.ground_coverage > 0.0 && axis.ground_coverage <= 1.0)) {
        problems.push_back(std::string(names.ground_coverage) + " " + number_text(axis.ground_coverage) +
                           ": the ground coverage ratio lies outside (0, 1]");
    }
    range(names.cross_axis_slope, axis.cross_axis_slope, -90.0, 90.0,
          "the cross-axis slope lies outside -90..90 degrees");
    if (std::isfinite(axis.max_angle) && axis.max_angle >= 0.0 && axis.max_angle <= 90.0) {
        range(names.stow_angle, axis.stow_angle, -axis.max_angle, axis.max_angle,
              ("the stow angle lies beyond the rotation limit of " + number_text(axis.max_angle) + " degrees")
                  .c_str());
    } else {
        range(names.stow_angle, axis.stow_angle, -90.0, 90.0, "the stow angle lies outside -90..90 degrees");
    }
    return problems;
}

namespace {

vector3 up_of(const tracker_frame& frame) { return {frame.up[0], frame.up[1], frame.up[2]}; }
vector3 side_of(const tracker_frame& frame) { return {frame.side[0], frame.side[1], frame.side[2]}; }

double true_tracking_in(const tracker_frame& frame, double zenith, double azimuth) {
    const vector3 sun = sun_vector(zenith, azimuth);
    // The normal at rotation r is up cos r + side sin r; its cosine with the
    // sun, (sun.up) cos r + (sun.side) sin r, is largest at this angle.
    const double across = dot(sun, side_of(frame));
    const double along_up = dot(sun, up_of(frame));
    // The sun on the axis (to within rounding of its direction): every
    // rotation sees it alike, and the rows lie at rotation 0.
    if (std::hypot(across, along_up) < 1e-9) return 0.0;
    return std::atan2(across, along_up) / degree;
}

void surface_in(const tracker_frame& frame, double rotation, double& tilt, double& aspect) {
    const vector3 up = up_of(frame);
    const vector3 side = side_of(frame);
    const double r = rotation * degree;
    const vector3 normal = {up.x * std::cos(r) + side.x * std::sin(r), up.y * std::cos(r) + side.y * std::sin(r),
                            up.z * std::cos(r) + side.z * std::sin(r)};
    const double horizontal = std::hypot(normal.x, normal.y);
    tilt = std::atan2(horizontal, normal.z) / degree;
    if (horizontal == 0.0) {
        aspect = 180.0;  // a horizontal surface faces nowhere; the export's default
        return;
    }
    aspect = std::atan2(normal.x, normal.y) / degree;
    if (aspect < 0.0) aspect += 360.0;
    if (aspect >= 360.0) aspect -= 360.0;
}

}  // namespace

tracker_frame frame_of(const tracker_axis& axis) {
    const double azimuth = axis.axis_azimuth * degree;
    const double tilt = axis.axis_tilt * degree;
    // The axis a = (sin g cos b, cos g cos b, -sin b); up = (sin g sin b,
    // cos g sin b, cos b); side = a x up = (cos g, -sin g, 0), horizontal.
    tracker_frame frame;
    frame.axis = axis;
    frame.up[0] = std::sin(azimuth) * std::sin(tilt);
    frame.up[1] = std::cos(azimuth) * std::sin(tilt);
    frame.up[2] = std::cos(tilt);
    frame.side[0] = std::cos(azimuth);
    frame.side[1] = -std::sin(azimuth);
    frame.side[2] = 0.0;
    return frame;
}

double true_tracking_rotation(const tracker_axis& axis, double zenith, double azimuth) {
    return true_tracking_in(frame_of(axis), zenith, azimuth);
}

void surface_of_rotation(const tracker_axis& axis, double rotation, double& tilt, double& aspect) {
    surface_in(frame_of(axis), rotation, tilt, aspect);
}

tracker_orientation orient_tracker(const tracker_axis& axis, double zenith, double azimuth) {
    return orient_tracker(frame_of(axis), zenith, azimuth);
}

tracker_orientation orient_tracker(const tracker_frame& frame, double zenith, double azimuth) {
    const tracker_axis& axis = frame.axis;
    tracker_orientation out;
    out.true_tracking = true_tracking_in(frame, zenith, azimuth);
    if (!(zenith < 90.0)) {
        out.stowed = true;
        out.rotation = axis.stow_angle;
    } else {
        double rotation = out.true_tracking;
        if (axis.backtrack) {
            // In the plane normal to the axis the sun stands at angle t from
            // `up`, the rows at pitch p = w / gcr along a line at slope c.
            // Rows of width w at rotation r cast, across the sun's rays,
            // w |cos(r - t)|, and their axes lie p |cos(t + c)| apart: no row
            // shades the next while w |cos(r - t)| <= p |cos(t + c)|. When
            // true tracking breaks that, the rows turn back (away from the
            // sun, toward the slope) until the two are equal.
            const double slope = axis.cross_axis_slope;
            const double elevation = out.true_tracking + slope;  // the sun's angle from the rows' line normal
            if (std::fabs(elevation) >= 90.0) {
                // The sun behind the plane of the axes: nothing but the
                // ground's edge could be lit; lie in that plane.
                rotation = -slope;
                out.backtracking = true;
            } else {
                const double reach = std::fabs(std::cos(elevation * degree)) / axis.ground_coverage;
                if (reach < 1.0) {
                    const double back = std::acos(reach) / degree;
                    rotation = elevation > 0.0 ? out.true_tracking - back : out.true_tracking + back;
                    out.backtracking = true;
                }
            }
        }
        if (rotation > axis.max_angle) rotation = axis.max_angle;
        if (rotation < -axis.max_angle) rotation = -axis.max_angle;
        out.rotation = rotation;
    }
    surface_in(frame, out.rotation, out.surface_tilt, out.surface_aspect);
    return out;
}

tracked_surface surface_facing(const tracker_frame& frame, float zenith, float azimuth) {
    tracked_surface out;
    out.orientation = orient_tracker(frame, static_cast<double>(zenith), static_cast<double>(azimuth));
    out.tilt = static_cast<float>(out.orientation.surface_tilt);
    out.aspect = static_cast<float>(out.orientation.surface_aspect);
    return out;
}

tracked_sun track_sun(const tracker_frame& frame, const float location[3], const int32_t date_time[6],
                      const float weather[2]) {
    tracked_sun out;
    float air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    out.status = kestrum(location, date_time, weather, out.sun_angles, air_masses, day_numbers, surface, shadowband);
    if (out.status == 0) {
        out.surface = surface_facing(frame, out.sun_angles[0], out.sun_angles[1]);
        return out;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    out.sun_angles[0] = out.sun_angles[1] = std::numeric_limits<float>::quiet_NaN();
    tracker_orientation& o = out.surface.orientation;
    o.true_tracking = o.rotation = o.surface_tilt = o.surface_aspect = nan;
    out.surface.tilt = out.surface.aspect = std::numeric_limits<float>::quiet_NaN();
    return out;
}

int32_t tracked_spectrum(const tracker_frame& frame, int32_t units, const float location[3],
                         const int32_t date_time[6], const float weather[2], const float atmosphere[5],
                         const float ground_reflectance[12], float* diffuse, float* direct, float* extraterrestrial,
                         float* global, float* spectral_axis, float sun_angles[2], float air_masses[2],
                         int32_t day_numbers[2], float shadowband[3], tracked_sun* tracked) {
    const tracked_sun sun = track_sun(frame, location, date_time, weather);
    // Where the sun is not known the export rejects the same site, instant
    // or weather on any surface: it gets the level one, so that its status
    // names those inputs alone (and not a surface the caller never gave).
    float surface[2] = {0.0f, 180.0f};  // overwritten by the call
    if (sun.status == 0) {
        surface[0] = sun.surface.tilt;
        surface[1] = sun.surface.aspect;
    }
    if (tracked != nullptr) *tracked = sun;
    return marlux(units, location, date_time, weather, surface, atmosphere, ground_reflectance, diffuse, direct,
                  extraterrestrial, global, spectral_axis, sun_angles, air_masses, day_numbers, shadowband);
}

}  // namespace products
