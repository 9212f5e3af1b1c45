// A horizon profile: read strictly from a file or from arrays, interpolated
// in azimuth, and applied to a spectrum on a plane (the sun behind it, the
// sky it hides), and the day's sunrise and sunset over it.
#include "products/horizon_profile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "elementary_functions.h"
#include "kestrum.h"
#include "products/capped_sun.h"
#include "products/number_text.h"
#include "products/plane_parts.h"
#include "products/text_lines.h"
#ifndef __EMSCRIPTEN__
#include "text_file.h"
#endif

namespace products {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

// Steps of azimuth in the sky view's outer integral.
constexpr int sky_steps = 7200;

// Ids start at 1, which leaves 0 to mean a profile without an identity; the caches below never
// reuse a result for it. The counter is atomic, so profiles built on different threads get
// different ids.
std::uint64_t next_profile_id() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::string number_text(double value) { return shortest_text(value); }

// What is wrong with point `index` (from 1) after the points before it, or empty.
std::string point_problem(const horizon_profile& profile, double azimuth, double elevation) {
    // The finiteness test is needed because NaN passes both range comparisons. Each message starts
    // with the name of the value at fault, and parse_horizon_profile reads that first word to
    // choose the field it reports.
    if (!std::isfinite(azimuth) || azimuth < 0.0 || azimuth > 360.0) {
        return "azimuth " + number_text(azimuth) + " is outside 0..360";
    }
    if (!std::isfinite(elevation) || elevation < -90.0 || elevation > 90.0) {
        return "elevation " + number_text(elevation) + " is outside -90..90";
    }
    // Strictly rising azimuths give every segment a positive width, which horizon_elevation
    // divides by.
    if (!profile.azimuth.empty() && azimuth <= profile.azimuth.back()) {
        return "azimuth " + number_text(azimuth) + " does not follow " + number_text(profile.azimuth.back()) +
               ": azimuths must rise";
    }
    return {};
}

// The azimuth in [0, 360).
double folded(double azimuth) {
    // fmod keeps the sign, so -30 stays -30 and becomes 330 on the next line. A tiny negative
    // value plus 360 can round to exactly 360, which the last test turns into 0.
    double a = std::fmod(azimuth, 360.0);
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// The plane-independent values of each step of the outer integral: the
// skyline's elevation H at the step's azimuth (radians, at least 0), and
// the terms of the inner integral's closed form at H.
struct sky_table {
    std::uint64_t id = 0;
    // The factors are already included: half_sin2 holds sin(2H)/4 and sin_sq holds sin(H)^2/2, as
    // lit_part expects them.
    std::vector<double> height, half_sin2, sin_sq, cos_phi, sin_phi;
};

// F(e) = integral from 0 to e of (A cos x + B sin x) cos x dx
//      = A (e / 2 + sin(2e) / 4) + B sin(e)^2 / 2.
double lit_part(double a, double b, double e, double sin2_quarter, double sin_sq_half) {
    return a * (0.5 * e + sin2_quarter) + b * sin_sq_half;
}

// The integral from 0 to H of max(0, A cos e + B sin e) cos e de, with
// the terms of F(H) given.
double hidden_at(double a, double b, double h, double sin2_quarter, double sin_sq_half) {
    // Between 0 and pi/2 both sine and cosine are at least 0, so when A and B share a sign the
    // integrand does not change sign and needs no split.
    if (a >= 0.0 && b >= 0.0) return lit_part(a, b, h, sin2_quarter, sin_sq_half);
    if (a <= 0.0 && b <= 0.0) return 0.0;
    // The cosine changes sign once in (0, pi/2), at e0 with tan(e0) = -A/B.
    const double r = std::sqrt(a * a + b * b);
    // Sine and cosine of e0 come straight from A and B, without trigonometric calls. For A = 1 and
    // B = -1, e0 is 45 degrees and f0 is pi/8, about 0.393; any skyline above 45 degrees hides
    // just that much.
    const double s0 = std::fabs(a) / r;
    const double c0 = std::fabs(b) / r;
    const double e0 = elementary::atan2(std::fabs(a), std::fabs(b));
    const double f0 = lit_part(a, b, e0, 0.5 * s0 * c0, 0.5 * s0 * s0);
    if (a > 0.0) return h < e0 ? lit_part(a, b, h, sin2_quarter, sin_sq_half) : f0;  // lit below e0
    return h > e0 ? lit_part(a, b, h, sin2_quarter, sin_sq_half) - f0 : 0.0;        // lit above e0
}

// Each thread keeps one table, for the profile used last, so several planes under one profile
// share the work. The reference holds until this thread asks for another profile's table.
const sky_table& table_of(const horizon_profile& profile) {
    thread_local std::unique_ptr<sky_table> table;
    if (table && table->id == profile.id && profile.id != 0) return *table;
    auto t = std::make_unique<sky_table>();
    t->id = profile.id;
    for (auto* v : {&t->height, &t->half_sin2, &t->sin_sq, &t->cos_phi, &t->sin_phi}) v->resize(sky_steps);
    for (int k = 0; k < sky_steps; ++k) {
        // Azimuths are taken at the middle of each 0.05 degree step: 0.025, 0.075 and so on.
        const double phi_degrees = (k + 0.5) * (360.0 / sky_steps);
        // A skyline below the level horizon hides no sky, so it counts as 0 here;
        // sun_behind_horizon still uses its true elevation.
        const double h = std::min(90.0, std::max(0.0, horizon_elevation(profile, phi_degrees))) * degree;
        const double sin_h = elementary::sin(h);
        t->height[k] = h;
        t->half_sin2[k] = 0.25 * elementary::sin(2.0 * h);
        t->sin_sq[k] = 0.5 * sin_h * sin_h;
        t->cos_phi[k] = elementary::cos(phi_degrees * degree);
        t->sin_phi[k] = elementary::sin(phi_degrees * degree);
    }
    table = std::move(t);
    return *table;
}

// Returns the share of the plane's isotropic sky light that the skyline leaves. For a level plane
// and an even skyline at 30 degrees, each azimuth loses 0.125, in total 0.785 of pi, so the ratio
// is 0.75, the square of cos 30.
double sky_view_of(const horizon_profile& profile, double tilt, double aspect) {
    const double t = tilt * degree;
    const double ct = elementary::cos(t);
    const double st = elementary::sin(t);
    const double whole = pi * (1.0 + ct) / 2.0;
    // A plane facing straight down sees no sky; the ratio would divide by nearly zero, so it is
    // reported as unchanged.
    if (whole < 1e-12) return 1.0;
    const sky_table& table = table_of(profile);
    const double ca = elementary::cos(aspect * degree);
    const double sa = elementary::sin(aspect * degree);
    double hidden = 0.0;
    for (int k = 0; k < sky_steps; ++k) {
        if (table.height[k] <= 0.0) continue;
        // cos(phi - aspect), with phi the step's azimuth.
        const double a = st * (table.cos_phi[k] * ca + table.sin_phi[k] * sa);
        hidden += hidden_at(a, ct, table.height[k], table.half_sin2[k], table.sin_sq[k]);
    }
    // The sum becomes an integral once multiplied by the step's width in radians.
    hidden *= 2.0 * pi / sky_steps;
    return std::max(0.0, 1.0 - hidden / whole);
}

// The sky view ratios computed last on this thread.
struct cached_view {
    std::uint64_t id = 0;
    float tilt = 0.0f;
    float aspect = 0.0f;
    double ratio = 1.0;
};

// Looks through eight slots per thread, filled in rotation, because the ratio depends on the
// profile and plane but not on the sun. Tilt and aspect must match exactly. Slots start with id 0,
// which marks them empty.
double cached_sky_view(const horizon_profile& profile, float tilt, float aspect) {
    constexpr int slots = 8;
    thread_local cached_view cache[slots];
    thread_local int next = 0;
    for (const cached_view& c : cache) {
        if (c.id != 0 && c.id == profile.id && c.tilt == tilt && c.aspect == aspect) return c.ratio;
    }
    const double ratio = horizon_sky_view(profile, tilt, aspect);
    if (profile.id != 0) {
        cache[next] = {profile.id, tilt, aspect, ratio};
        next = (next + 1) % slots;
    }
    return ratio;
}

}  // namespace

std::optional<horizon_profile> horizon_from_points(const double* azimuth, const double* elevation, std::size_t count,
                                                   const std::string& name, std::string& why) {
    why.clear();
    horizon_profile profile;
    if (count == 0) {
        why = name + ": a horizon profile needs at least one point";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string problem = point_problem(profile, azimuth[i], elevation[i]);
        if (!problem.empty()) {
            why = name + ": point " + std::to_string(i + 1) + ": " + problem;
            return std::nullopt;
        }
        profile.azimuth.push_back(azimuth[i]);
        profile.elevation.push_back(elevation[i]);
    }
    // The id stands for exactly these points in the caches, so a profile must not be edited once
    // it has one. A copy may share it, as its points are the same.
    profile.id = next_profile_id();
    return profile;
}

// Stops at the first bad line and leaves its place and cause in `why`; no partial profile is
// returned. Blank lines and lines starting with # are skipped.
std::optional<horizon_profile> parse_horizon_profile(const std::string& text, const std::string& source,
                                                     std::string& why) {
    why.clear();
    horizon_profile profile;
    text_lines lines(text);
    std::string_view raw;
    std::int64_t number = 0;
    std::vector<std::string> fields;
    bool header_allowed = true;
    static const char* const column[2] = {"azimuth", "elevation"};
    while (lines.next(raw, number)) {
        const std::string_view line = trim_blanks(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = source + " line " + std::to_string(number);
        if (!split_fields(line, fields)) {
            why = where + ": the line has an unclosed quote";
            return std::nullopt;
        }
        if (fields.size() != 2) {
            why = where + ": expected two comma-separated fields, azimuth and elevation (degrees), found " +
                  std::to_string(fields.size());
            return std::nullopt;
        }
        double values[2] = {0.0, 0.0};
        const bool first_is_number = read_decimal(fields[0], values[0]);
        // Only the first line with content can be a header, and only if neither field is a number.
        // So "azimuth,elevation" is skipped, while "azimuth,5" falls through and is reported as a
        // bad number.
        if (header_allowed && !first_is_number && !is_decimal_text(fields[1])) {
            header_allowed = false;  // a header of two names
            continue;
        }
        header_allowed = false;
        for (int f = 0; f < 2; ++f) {
            if (!read_decimal(fields[f], values[f])) {
                why = where + ", field " + std::to_string(f + 1) + " (" + column[f] + "): '" +
                      quoted_prefix(fields[f]) + "' is not a decimal number";
                return std::nullopt;
            }
        }
        const std::string problem = point_problem(profile, values[0], values[1]);
        if (!problem.empty()) {
            // rfind with position 0 tests whether the message begins with the word, which tells an
            // elevation problem from an azimuth one.
            const int field = problem.rfind("elevation", 0) == 0 ? 2 : 1;
            why = where + ", field " + std::to_string(field) + " (" + column[field - 1] + "): " + problem;
            return std::nullopt;
        }
        profile.azimuth.push_back(values[0]);
        profile.elevation.push_back(values[1]);
    }
    if (profile.azimuth.empty()) {
        why = source + ": a horizon profile needs at least one azimuth,elevation line";
        return std::nullopt;
    }
    profile.id = next_profile_id();
    return profile;
}

#ifndef __EMSCRIPTEN__
std::optional<horizon_profile> read_horizon_profile(const std::string& path, std::string& why) {
    std::string text, reason;
    if (!read_text_file(path, text, reason)) {
        why = "cannot read the horizon profile " + path + ": " + reason;
        return std::nullopt;
    }
    return parse_horizon_profile(text, path, why);
}
#endif

// Interpolates linearly between neighbouring points, all in degrees. No points means a level
// horizon at 0, and a single point means the same elevation all round. An azimuth of 360 is folded
// to 0 before the lookup.
double horizon_elevation(const horizon_profile& profile, double azimuth) {
    const std::vector<double>& az = profile.azimuth;
    const std::vector<double>& el = profile.elevation;
    const std::size_t n = az.size();
    if (n == 0) return 0.0;
    if (n == 1) return el[0];
    const double a = folded(azimuth);
    // The segment from the last point wraps through 360 to the first.
    if (a < az.front() || a >= az.back()) {
        // With points (10, 2) and (350, 10), the wrapped segment is 20 degrees wide. Azimuth 0
        // lies 10 degrees past 350, so along is 0.5 and the elevation is 6.
        const double span = az.front() + 360.0 - az.back();
        if (span <= 0.0) return el.back();
        const double along = (a >= az.back() ? a - az.back() : a + 360.0 - az.back()) / span;
        return el.back() + (el.front() - el.back()) * along;
    }
    // The first point beyond a; the wrap test above guarantees that one exists and that it has a
    // predecessor.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(az.begin(), az.end(), a) - az.begin());
    const double along = (a - az[i - 1]) / (az[i] - az[i - 1]);
    return el[i - 1] + (el[i] - el[i - 1]) * along;
}

// Checking the points is enough, since a straight line between two elevations at or below 0 stays
// there. An empty profile also hides nothing.
bool hides_no_sky(const horizon_profile& profile) {
    return std::all_of(profile.elevation.begin(), profile.elevation.end(), [](double e) { return e <= 0.0; });
}

// A sun exactly on the skyline is not behind it.
bool sun_behind_horizon(const horizon_profile& profile, float zenith, float azimuth) {
    const double elevation = 90.0 - static_cast<double>(zenith);
    return elevation < horizon_elevation(profile, static_cast<double>(azimuth));
}

double horizon_sky_view(const horizon_profile& profile, double tilt, double aspect) {
    if (hides_no_sky(profile)) return 1.0;
    return sky_view_of(profile, tilt, aspect);
}

horizon_outcome horizon_on_plane(const horizon_profile& profile, const plane_geometry& geometry, float zenith,
                                 float azimuth) {
    horizon_outcome result;
    // With no usable geometry or the sun down, the default outcome is returned and the skyline is
    // not consulted.
    if (geometry.status != 0 || !geometry.sun_up) return result;
    result.blocked = sun_behind_horizon(profile, zenith, azimuth);
    if (!hides_no_sky(profile)) {
        // Aspect has no effect on a level plane, so a fixed one lets all level planes share a
        // single cache entry.
        result.sky_view = geometry.tilted ? cached_sky_view(profile, geometry.tilt, geometry.aspect)
                                          : cached_sky_view(profile, 0.0f, 180.0f);
    }
    return result;
}

part_changes horizon_changes(const horizon_outcome& outcome) {
    part_changes changes;
    changes.beam_blocked = outcome.blocked;
    changes.isotropic_factor = outcome.sky_view;
    return changes;
}

// Comparing with exactly 1 works because horizon_sky_view returns that very value when nothing is
// hidden.
bool horizon_changes_parts(const horizon_outcome& outcome) { return outcome.blocked || outcome.sky_view != 1.0; }

// Runs the plain calculation first and rewrites its spectra only if the skyline changes something,
// so an open horizon leaves marlux's results exactly as they were.
int32_t spectrum_under_horizon(const horizon_profile& profile, int32_t units, const float location[3],
                               const int32_t date_time[6], const float weather[2], float surface[2],
                               const float atmosphere[5], const float ground_reflectance[12],
                               float diffuse[MARLUX_BANDS], float direct[MARLUX_BANDS],
                               float extraterrestrial_spectrum[MARLUX_BANDS], float global[MARLUX_BANDS],
                               float spectral_axis[MARLUX_BANDS], float sun_angles[2], float air_masses[2],
                               int32_t day_numbers[2], float shadowband[3], horizon_outcome* outcome) {
    spectral_inputs inputs;
    inputs.units = units;
    std::copy(location, location + 3, inputs.position.location);
    std::copy(date_time, date_time + 6, inputs.position.date_time);
    std::copy(weather, weather + 2, inputs.position.weather);
    // surface is writable and is also handed to marlux, so the caller's values are copied before
    // that call for the recalculation further down.
    inputs.surface[0] = surface[0];
    inputs.surface[1] = surface[1];
    std::copy(atmosphere, atmosphere + 5, inputs.atmosphere);

    horizon_outcome result;
    // Written before the first return, so the caller finds a defined outcome even when marlux
    // reports an error.
    if (outcome != nullptr) *outcome = result;
    const int32_t status = marlux(units, location, date_time, weather, surface, atmosphere, ground_reflectance,
                                  diffuse, direct, extraterrestrial_spectrum, global, spectral_axis, sun_angles,
                                  air_masses, day_numbers, shadowband);
    if (status != 0) return status;
    const bool hides_sky = !hides_no_sky(profile);
    const bool behind = sun_behind_horizon(profile, sun_angles[0], sun_angles[1]);
    // Leaves early without computing the plane's geometry when the skyline neither rises above
    // level nor covers the sun.
    if (!hides_sky && !behind) return status;

    const plane_geometry geometry = plane_geometry_of(inputs.position, inputs.surface);
    result = horizon_on_plane(profile, geometry, sun_angles[0], sun_angles[1]);
    if (outcome != nullptr) *outcome = result;
    if (!horizon_changes_parts(result)) return status;

    plane_spectra parts;
    products::spectra_in_parts(inputs, ground_reflectance, horizon_changes(result), parts);
    if (parts.status != 0) return status;
    sum_on_plane(parts.parts, units, diffuse, global);
    // sum_on_plane is given only diffuse and global, so the direct beam has to be cleared
    // separately.
    if (result.blocked) std::fill(direct, direct + MARLUX_BANDS, 0.0f);
    // Set only after the arrays have been rewritten, so a caller can tell an outcome that was
    // merely found from one applied to the spectra.
    result.recomposed = true;
    if (outcome != nullptr) *outcome = result;
    return status;
}

// Samples the height each minute, then halves the minute around a crossing down to one second. The
// first rise and the last set of the day are kept; a crossing and its return within one minute can
// go unseen.
horizon_sun_times horizon_sun_times_of(const horizon_profile& profile, const position_inputs& day,
                                       double clock_shift_minutes) {
    horizon_sun_times times;
    const float capped = capped_zenith(day.weather[0], day.weather[1]);
    int32_t status = 0;
    // The sun's height over the skyline at `second` after midnight, in
    // degrees; a sun the libraries hold at 9 degrees down is below any.
    const auto height = [&](int second) {
        // Splits the second count into clock time: 45296 becomes 12:34:56.
        int32_t date_time[6] = {day.date_time[0], day.date_time[1], day.date_time[2],
                                second / 3600, second / 60 % 60, second % 60};
        float sun[2], masses[2], surface[2] = {0.0f, 180.0f}, shadowband[3];
        int32_t days[2];
        const int32_t s = kestrum(day.location, date_time, day.weather, sun, masses, days, surface, shadowband);
        if (s != 0) status = s;
        // Without this, a sun held at -9 degrees over a skyline at -20 would give a height of 11
        // and count as up.
        if (is_capped(sun[0], capped)) return -180.0;
        return (90.0 - static_cast<double>(sun[0])) - horizon_elevation(profile, static_cast<double>(sun[1]));
    };
    // The first second of [lo, hi] at which `above` holds, given that it
    // holds at hi and not at lo.
    const auto refine = [&](int lo, int hi, bool rising) {
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            const bool up = height(mid) > 0.0;
            // `rising` lets one search serve both events: hi stays on the new side of the crossing
            // and lo on the old side. For a sunset the result is the first second no longer above
            // the skyline.
            if (up == rising) hi = mid; else lo = mid;
        }
        return hi;
    };
    constexpr int last = 86399;
    double before = height(0);
    if (status != 0) {
        times.status = status;
        return times;
    }
    bool any_below = before <= 0.0;
    int previous = 0;
    // After 86340 the step is cut to 59 seconds, so the final sample is 23:59:59 and the equality
    // test below ends the loop.
    for (int second = 60;; second = std::min(second + 60, last)) {
        const double now = height(second);
        if (now <= 0.0) any_below = true;
        if (before <= 0.0 && now > 0.0 && !times.rises) {
            times.rises = true;
            // Second 22530 gives 375.5 minutes before the shift. The sum is not wrapped, so a
            // shift can carry it below 0 or past 1440.
            times.sunrise_minutes = refine(previous, second, true) / 60.0 + clock_shift_minutes;
        }
        // Unlike the rise, this has no test for an earlier event, so a later set replaces it when
        // peaks hide the sun more than once.
        if (before > 0.0 && now <= 0.0) {
            times.sets = true;
            times.sunset_minutes = refine(previous, second, false) / 60.0 + clock_shift_minutes;
        }
        before = now;
        previous = second;
        if (second == last) break;
    }
    // True only if no sample was at or below the skyline. A day with the sun never above it has no
    // crossings and is not always_above either, which tells the two cases apart.
    times.always_above = !any_below;
    times.status = status;
    return times;
}

}  // namespace products
