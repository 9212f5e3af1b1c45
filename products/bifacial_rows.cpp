#include "products/bifacial_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace products {

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;
// Below this |sin r| the rows lie flat: their edges share one height and
// the parallelograms between them have no height.
constexpr double flat_rows = 1e-12;
// How many pitches a side's view of the ground and the ground's view of the
// sky are followed at most; beyond, the ground is taken as its average over
// a pitch (only rays within a fraction of a degree of the horizon go so far).
constexpr int farthest_pitches = 100;
// Beyond this many pitches a side sees each pitch of the ground within a few
// degrees of the horizon: its sky view there is taken as the pitch's average.
constexpr int near_pitches = 8;
constexpr int farthest_gaps = 400;

struct point {
    double x, y;
};

double distance(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y); }
double cross(point a, point b) { return a.x * b.y - a.y * b.x; }

// A pair of points that bounds the directions through an opening (or to a
// surface) as seen from a face.
struct opening {
    point a, b;
};

// The view factor from the face a0..a1, averaged over it, to the directions
// that pass through every one of the openings. Every point must lie on the
// side of the face it looks to, or on the face's line.
//
// From a point P of the face, a direction at angle theta from the normal
// carries the view factor d(sin theta) / 2; sin theta toward a point Q is
// s(Q) = t.(Q - P) / |Q - P|, t the face's unit tangent; since
// d|P(u) - Q| / du = -s(Q), it integrates to a difference of distances:
//   integral over u0..u1 of s(Q) du = |P(u0) - Q| - |P(u1) - Q|.
// The directions through all openings run from the largest of the lower
// bounds to the smallest of the upper ones; which point bounds them changes
// only where P lies on the line through two of the points, so the face is
// cut there and each piece is a sum of crossed and uncrossed strings.
double seen_through(point a0, point a1, const opening* openings, int count) {
    const double length = distance(a0, a1);
    const point t{(a1.x - a0.x) / length, (a1.y - a0.y) / length};
    const auto at = [&](double u) { return point{a0.x + u * t.x, a0.y + u * t.y}; };
    point points[8];
    const int n = 2 * count;
    for (int i = 0; i < count; ++i) {
        points[2 * i] = openings[i].a;
        points[2 * i + 1] = openings[i].b;
    }
    double cuts[32];
    int cut_count = 0;
    cuts[cut_count++] = 0.0;
    cuts[cut_count++] = length;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const point e{points[j].x - points[i].x, points[j].y - points[i].y};
            const double across = cross(e, t);
            if (across == 0.0) continue;
            const double u = -cross(e, {a0.x - points[i].x, a0.y - points[i].y}) / across;
            if (u > 0.0 && u < length) cuts[cut_count++] = u;
        }
    }
    std::sort(cuts, cuts + cut_count);
    const auto sine = [&](point p, point q) {
        const double d = distance(p, q);
        return d == 0.0 ? 0.0 : (t.x * (q.x - p.x) + t.y * (q.y - p.y)) / d;
    };
    double total = 0.0;
    for (int k = 0; k + 1 < cut_count; ++k) {
        const double u0 = cuts[k];
        const double u1 = cuts[k + 1];
        if (!(u1 > u0)) continue;
        const point middle = at(0.5 * (u0 + u1));
        int low = -1, high = -1;
        double low_sine = -2.0, high_sine = 2.0;
        for (int i = 0; i < count; ++i) {
            double sa = sine(middle, openings[i].a);
            double sb = sine(middle, openings[i].b);
            int ia = 2 * i, ib = 2 * i + 1;
            if (sa > sb) {
                std::swap(sa, sb);
                std::swap(ia, ib);
            }
            if (sa > low_sine) low_sine = sa, low = ia;
            if (sb < high_sine) high_sine = sb, high = ib;
        }
        if (!(high_sine > low_sine)) continue;
        const point p0 = at(u0);
        const point p1 = at(u1);
        const double upper = distance(p0, points[high]) - distance(p1, points[high]);
        const double lower = distance(p0, points[low]) - distance(p1, points[low]);
        total += 0.5 * (upper - lower);
    }
    return std::clamp(total / length, 0.0, 1.0);
}

// The rows at one rotation: row k's two edges, the upper and the lower.
struct rows_at {
    double pitch, half_across, half_up, height;  // p, (w/2) cos r, (w/2) |sin r|, axis height
    double sin_r;
    // The edge toward -x is the upper one when r > 0.
    point upper(int k) const {
        return sin_r >= 0.0 ? point{k * pitch - half_across, height + half_up}
                            : point{k * pitch + half_across, height + half_up};
    }
    point lower(int k) const {
        return sin_r >= 0.0 ? point{k * pitch + half_across, height - half_up}
                            : point{k * pitch - half_across, height - half_up};
    }
    bool flat() const { return std::fabs(sin_r) < flat_rows; }
};

rows_at rows_of(const row_layout& layout, double rotation) {
    const double r = rotation * degree;
    rows_at rows{};
    rows.pitch = layout.width / layout.ground_coverage;
    rows.half_across = 0.5 * layout.width * std::cos(r);
    rows.sin_r = std::sin(r);
    rows.half_up = 0.5 * layout.width * std::fabs(rows.sin_r);
    rows.height = layout.axis_height;
    return rows;
}

// How many gaps on either side of a point of the ground can show it the
// sky: the shallowest ray through a gap rises 2 (w/2)|sin r| over p + 2 (w/2)cos r.
int gaps_in_view(const rows_at& rows) {
    if (rows.flat()) return farthest_gaps;
    const double reach =
        (rows.height - rows.half_up) * (rows.pitch + 2.0 * rows.half_across) / (2.0 * rows.half_up);
    const double gaps = std::ceil(reach / rows.pitch) + 2.0;
    return gaps > farthest_gaps ? farthest_gaps : static_cast<int>(gaps);
}

ground_view ground_view_in(const rows_at& rows, double x0, double x1) {
    ground_view view;
    const point a0{x0, 0.0};
    const point a1{x1, 0.0};
    const int reach = gaps_in_view(rows);
    const int first = static_cast<int>(std::floor(x0 / rows.pitch)) - reach - 1;
    const int last = static_cast<int>(std::floor(x1 / rows.pitch)) + reach + 1;
    for (int k = first; k <= last; ++k) {
        // The gap between rows k and k + 1: in through the line of the
        // lower edges, out to the sky through the line of the upper ones,
        // or onto one of the two rows.
        const opening in{rows.lower(k), rows.lower(k + 1)};
        const opening sky[2] = {in, {rows.upper(k), rows.upper(k + 1)}};
        view.sky += seen_through(a0, a1, sky, 2);
        if (rows.flat()) continue;
        const opening left[2] = {in, {rows.upper(k), rows.lower(k)}};
        const opening right[2] = {in, {rows.upper(k + 1), rows.lower(k + 1)}};
        const double on_left = seen_through(a0, a1, left, 2);
        const double on_right = seen_through(a0, a1, right, 2);
        // The gap's side of row k faces +x: the front when r > 0.
        if (rows.sin_r > 0.0) {
            view.fronts += on_left;
            view.rears += on_right;
        } else {
            view.rears += on_left;
            view.fronts += on_right;
        }
    }
    if (rows.flat()) {
        view.rears = std::max(0.0, 1.0 - view.sky);
        return view;
    }
    // The gaps beyond show no sky: a ray into one far to the left meets the
    // side of its left row that faces +x, one far to the right the side of
    // its right row facing -x. Their share is the view of the line of lower
    // edges beyond the gaps followed: from P, toward the point X and on to
    // that end of the line, (1 -+ s(X)) / 2, integrated as strings.
    const double length = x1 - x0;
    const point left_end = rows.lower(first);
    const point right_end = rows.lower(last + 1);
    const double far_left =
        0.5 * (length + distance(a0, left_end) - distance(a1, left_end)) / length;
    const double far_right =
        0.5 * (length - distance(a0, right_end) + distance(a1, right_end)) / length;
    if (rows.sin_r > 0.0) {
        view.fronts += far_left;
        view.rears += far_right;
    } else {
        view.rears += far_left;
        view.fronts += far_right;
    }
    return view;
}

// The ground's sky view factor in cells of one pitch.
std::vector<double> ground_sky_cells(const rows_at& rows, int cells) {
    std::vector<double> sky(static_cast<size_t>(cells));
    for (int j = 0; j < cells; ++j) {
        const double x0 = rows.pitch * j / cells;
        const double x1 = rows.pitch * (j + 1) / cells;
        sky[static_cast<size_t>(j)] = ground_view_in(rows, x0, x1).sky;
    }
    return sky;
}

// The lit stretches of the ground within [0, p).
struct stretch {
    double from, to;
};

// What one side of row 0 sees; `normal` its outward normal.
row_side_view side_view(const rows_at& rows, point normal, const std::vector<stretch>& lit, double lit_fraction,
                        const std::vector<double>& cell_sky, double average_sky) {
    row_side_view view;
    const point a0 = rows.upper(0);
    const point a1 = rows.lower(0);
    if (rows.flat() && normal.y > 0.0) {
        view.sky = 1.0;
        return view;
    }
    int count = 1;
    opening window{};
    if (!rows.flat()) {
        const int facing = normal.x > 0.0 ? 1 : -1;
        const opening sky{rows.upper(0), rows.upper(facing)};
        const opening row{rows.upper(facing), rows.lower(facing)};
        window = {rows.lower(0), rows.lower(facing)};
        view.sky = seen_through(a0, a1, &sky, 1);
        view.row = seen_through(a0, a1, &row, 1);
        view.ground = seen_through(a0, a1, &window, 1);
        count = 2;
    } else {
        view.ground = 1.0;
    }
    // The ground the side sees: the part of the line y = 0 on its side,
    // through the window below the rows (flat rows: seen directly).
    const double p = rows.pitch;
    double from = -farthest_pitches * p, to = (farthest_pitches + 1) * p;
    if (!rows.flat()) {
        // The rays through the window's ends from the face's ends; a level
        // one (the lower edge to the neighbour's) goes on to the horizon.
        double lo = to, hi = from;
        bool open_low = false, open_high = false;
        for (const point& e : {a0, a1}) {
            for (const point& q : {window.a, window.b}) {
                if (e.y > q.y) {
                    const double x = e.x + (q.x - e.x) * e.y / (e.y - q.y);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                } else if (q.x < e.x) {
                    open_low = true;
                } else if (q.x > e.x) {
                    open_high = true;
                }
            }
        }
        from = open_low ? from : std::max(from, lo);
        to = open_high ? to : std::min(to, hi);
    }
    // The face's own line crosses the ground at x_cut; keep its side.
    if (normal.x != 0.0) {
        const double x_cut = a0.x + normal.y * a0.y / normal.x;
        if (normal.x > 0.0) from = std::max(from, x_cut);
        else to = std::min(to, x_cut);
    } else if (normal.y > 0.0) {
        return view;
    }
    if (!(to > from)) return view;
    const auto seen = [&](double x0, double x1) {
        x0 = std::max(x0, from);
        x1 = std::min(x1, to);
        if (!(x1 > x0)) return 0.0;
        const opening parts[2] = {{{x0, 0.0}, {x1, 0.0}}, window};
        // Per unit length of the face (the factor of the stretch itself is
        // not wanted: the average over the face is).
        return seen_through(a0, a1, parts, count);
    };
    const int cells = static_cast<int>(cell_sky.size());
    double covered = 0.0, covered_lit = 0.0, covered_sky = 0.0;
    const int first = static_cast<int>(std::floor(from / p));
    const int last = static_cast<int>(std::floor(to / p));
    for (int m = first; m <= last; ++m) {
        const double base = m * p;
        const double whole = seen(base, base + p);
        if (whole <= 0.0) continue;
        covered += whole;
        for (const stretch& s : lit) covered_lit += seen(base + s.from, base + s.to);
        if (m < -near_pitches || m > near_pitches) {
            covered_sky += whole * average_sky;
            continue;
        }
        for (int j = 0; j < cells; ++j) {
            const double f = seen(base + p * j / cells, base + p * (j + 1) / cells);
            covered_sky += f * cell_sky[static_cast<size_t>(j)];
        }
    }
    // What lies beyond the pitches followed: the ground's averages.
    const double beyond = std::max(0.0, view.ground - covered);
    view.ground_lit = std::min(view.ground, covered_lit + beyond * lit_fraction);
    view.ground_shaded = std::max(0.0, view.ground - view.ground_lit);
    view.ground_sky = covered_sky + beyond * average_sky;
    return view;
}

// The fraction of the side facing the sun that the neighbour does not
// shade: its shadow on the row's line is offset by p sin(z) / |n.sun| along it.
double unshaded(const rows_at& rows, double facing_cosine, double sun_up, double ground_coverage) {
    if (!(sun_up > 0.0) || !(facing_cosine > 0.0)) return 0.0;
    if (rows.flat()) return 1.0;
    return std::min(1.0, sun_up / (ground_coverage * facing_cosine));
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The sky view ratio of a plane under a skyline, kept for the next calls
// on the same thread: fixed rows ask for the same three planes every
// instant, turning rows for two new ones and the level ground's, which has
// a place of its own.
double rows_sky_view(const horizon_profile& profile, float tilt, float aspect) {
    struct kept {
        std::uint64_t id = 0;
        float tilt = 0.0f, aspect = 0.0f;
        double ratio = 1.0;
    };
    constexpr int planes = 4;
    thread_local kept level, sloped[planes];
    thread_local int next = 0;
    const bool is_level = tilt == 0.0f && aspect == 180.0f;
    if (profile.id != 0) {
        if (is_level && level.id == profile.id) return level.ratio;
        for (const kept& k : sloped) {
            if (k.id == profile.id && k.tilt == tilt && k.aspect == aspect) return k.ratio;
        }
    }
    const double ratio = horizon_sky_view(profile, tilt, aspect);
    if (profile.id == 0) return ratio;
    const kept made{profile.id, tilt, aspect, ratio};
    if (is_level) {
        level = made;
    } else {
        sloped[next] = made;
        next = (next + 1) % planes;
    }
    return ratio;
}

}  // namespace

std::vector<std::string> row_layout_problems(const row_layout& layout, double largest_rotation,
                                             const row_names& names) {
    std::vector<std::string> problems;
    if (!(std::isfinite(layout.width) && layout.width > 0.0)) {
        problems.push_back(std::string(names.width) + " " + number_text(layout.width) +
                           ": the row width must be a number above 0");
    }
    if (!(layout.ground_coverage > 0.0 && layout.ground_coverage < 1.0)) {
        problems.push_back(std::string(names.ground_coverage) + " " + number_text(layout.ground_coverage) +
                           ": the ground coverage ratio of rows lies outside (0, 1)");
    }
    if (!(std::isfinite(layout.axis_height) && layout.axis_height > 0.0)) {
        problems.push_back(std::string(names.axis_height) + " " + number_text(layout.axis_height) +
                           ": the row height must be a number above 0");
    } else if (std::isfinite(layout.width) && layout.width > 0.0) {
        const double reach = 0.5 * layout.width * std::sin(std::min(90.0, std::fabs(largest_rotation)) * degree);
        if (!(layout.axis_height > reach)) {
            problems.push_back(std::string(names.axis_height) + " " + number_text(layout.axis_height) +
                               ": the rows reach the ground (the row's half width turned by " +
                               number_text(std::fabs(largest_rotation)) + " degrees reaches " +
                               number_text(reach) + ")");
        }
    }
    return problems;
}

void sun_on_section(double aspect, double zenith, double azimuth, double& sun_across, double& sun_up) {
    const double z = zenith * degree;
    sun_across = std::sin(z) * std::cos((azimuth - aspect) * degree);
    sun_up = std::cos(z);
}

ground_view ground_view_of(const row_layout& layout, double rotation, double x0, double x1) {
    return ground_view_in(rows_of(layout, rotation), x0, x1);
}

double ground_sky_view(const row_layout& layout, double rotation, double x0, double x1) {
    return ground_view_of(layout, rotation, x0, x1).sky;
}

row_section section_of_rows(const row_layout& layout, double rotation, double sun_across, double sun_up,
                            int ground_cells) {
    const rows_at rows = rows_of(layout, rotation);
    row_section section;
    section.rotation = rotation;
    section.sun_across = sun_across;
    section.sun_up = sun_up;
    section.pitch = rows.pitch;
    const double p = rows.pitch;

    // The rows' shadow on the ground: each edge cast along the beam.
    std::vector<stretch> lit;
    if (sun_up > 0.0) {
        const auto cast = [&](point q) { return q.x - q.y * sun_across / sun_up; };
        const double g0 = cast(rows.upper(0));
        const double g1 = cast(rows.lower(0));
        section.shade_begin = std::min(g0, g1);
        section.shade_end = std::max(g0, g1);
        const double length = section.shade_end - section.shade_begin;
        section.shaded_fraction = std::min(1.0, length / p);
        if (length < p) {
            const double b = section.shade_begin - std::floor(section.shade_begin / p) * p;
            const double e = b + length;
            if (e <= p) {
                if (b > 0.0) lit.push_back({0.0, b});
                if (e < p) lit.push_back({e, p});
            } else {
                lit.push_back({e - p, b});
            }
        }
    } else {
        section.shaded_fraction = 1.0;
    }

    // The ground's sky view depends on the rows alone, not on the sun: fixed
    // rows reuse it from one instant to the next (on each thread).
    thread_local struct {
        row_layout layout{0.0, 0.0, 0.0};
        double rotation = 0.0;
        int cells = 0;
        std::vector<double> sky;
    } last;
    const int cells = std::max(1, ground_cells);
    if (!(last.cells == cells && last.rotation == rotation && last.layout.width == layout.width &&
          last.layout.ground_coverage == layout.ground_coverage && last.layout.axis_height == layout.axis_height)) {
        last.sky = ground_sky_cells(rows, cells);
        last.layout = layout;
        last.rotation = rotation;
        last.cells = cells;
    }
    const std::vector<double>& cell_sky = last.sky;
    double sum = 0.0;
    for (double s : cell_sky) sum += s;
    section.ground_sky = sum / static_cast<double>(cell_sky.size());

    const double r = rotation * degree;
    const point front{std::sin(r), std::cos(r)};
    const point rear{-front.x, -front.y};
    const double lit_fraction = 1.0 - section.shaded_fraction;
    section.front = side_view(rows, front, lit, lit_fraction, cell_sky, section.ground_sky);
    section.rear = side_view(rows, rear, lit, lit_fraction, cell_sky, section.ground_sky);
    const double facing = front.x * sun_across + front.y * sun_up;
    const double length = std::hypot(sun_across, sun_up);
    const double up = length > 0.0 ? sun_up / length : 0.0;
    const double f = length > 0.0 ? facing / length : 0.0;
    section.front.beam_unshaded = unshaded(rows, f, up, layout.ground_coverage);
    section.rear.beam_unshaded = unshaded(rows, -f, up, layout.ground_coverage);
    return section;
}

double side_ground_irradiance(const row_side_view& view, double cos_zenith, double beam_normal,
                              double circumsolar, double isotropic, double reflectance) {
    const double lit = cos_zenith > 0.0 ? beam_normal * cos_zenith + circumsolar : 0.0;
    return reflectance * (lit * view.ground_lit + isotropic * view.ground_sky);
}

double side_irradiance(const row_side_view& view, double cos_incidence, double cos_zenith, double beam_normal,
                       double circumsolar, double isotropic, double reflectance) {
    return side_irradiance(view, cos_incidence, cos_zenith, beam_normal, circumsolar, isotropic, isotropic,
                           reflectance);
}

double side_irradiance(const row_side_view& view, double cos_incidence, double cos_zenith, double beam_normal,
                       double circumsolar, double side_isotropic, double ground_isotropic, double reflectance) {
    double beam = 0.0;
    if (cos_zenith > 0.0 && cos_incidence > 0.0) {
        beam = (beam_normal * cos_incidence + circumsolar * cos_incidence / cos_zenith) * view.beam_unshaded;
    }
    return beam + side_isotropic * view.sky +
           side_ground_irradiance(view, cos_zenith, beam_normal, circumsolar, ground_isotropic, reflectance);
}

std::vector<std::string> bifacial_rows_problems(const bifacial_rows& rows, const row_names& names) {
    std::vector<std::string> problems;
    double largest = std::fabs(static_cast<double>(rows.tilt));
    if (rows.tracked) {
        largest = rows.axis.max_angle;
        if (rows.axis.axis_tilt != 0.0) {
            problems.push_back("--axis-tilt " + number_text(rows.axis.axis_tilt) +
                               ": rows are worked out across a horizontal axis (--axis-tilt 0)");
        }
        if (rows.axis.cross_axis_slope != 0.0) {
            problems.push_back("--cross-axis-slope " + number_text(rows.axis.cross_axis_slope) +
                               ": rows stand on flat ground (--cross-axis-slope 0)");
        }
        if (!(largest >= 0.0 && largest <= 90.0)) largest = 90.0;
    } else if (!(rows.tilt >= 0.0f && rows.tilt <= 90.0f)) {
        problems.push_back("--tilt " + number_text(rows.tilt) + ": the tilt of rows lies outside 0..90 degrees");
        largest = 90.0;
    }
    for (std::string& problem : row_layout_problems(rows.layout, largest, names)) problems.push_back(problem);
    return problems;
}

void rows_spectra(const bifacial_rows& rows, const spectral_inputs& inputs, const float ground_reflectance[12],
                  row_spectra& result, const row_sky& sky) {
    result = row_spectra{};
    spectral_inputs front = inputs;
    // The front's surface: fixed, or the tracker's for the sun of the
    // instant (its own sequence: the kestrum export's sun, then the rotation).
    double across_aspect = rows.aspect;
    if (rows.tracked) {
        const tracker_frame frame = frame_of(rows.axis);
        const tracked_sun sun =
            track_sun(frame, inputs.position.location, inputs.position.date_time, inputs.position.weather);
        result.orientation = sun.surface.orientation;
        front.surface[0] = sun.surface.tilt;
        front.surface[1] = sun.surface.aspect;
        result.rotation = static_cast<float>(sun.surface.orientation.rotation);
        // The side positive rotations turn toward, as an azimuth.
        across_aspect = std::atan2(frame.side[0], frame.side[1]) / degree;
    } else {
        front.surface[0] = rows.tilt;
        front.surface[1] = rows.aspect;
        result.rotation = rows.tilt;
    }
    result.tilt = front.surface[0];
    result.aspect = front.surface[1];
    // The front's parts under the sky of the hour: a measured sky replaces
    // the horizontal direct and diffuse; a skyline is applied once the
    // geometry says where the sun is.
    part_changes front_changes;
    front_changes.direct = sky.direct;
    front_changes.diffuse = sky.diffuse;
    spectra_in_parts(front, ground_reflectance, front_changes, result.front_parts);
    result.status = result.front_parts.status;
    if (result.status != 0) return;

    // The rear: the plane facing the other way, as the model sees it.
    const float rear_surface[2] = {180.0f - result.tilt,
                                   result.aspect >= 180.0f ? result.aspect - 180.0f : result.aspect + 180.0f};
    result.rear_tilt = rear_surface[0];
    result.rear_aspect = rear_surface[1];
    result.rear_geometry = plane_geometry_of(front.position, rear_surface);

    const plane_spectra& parts = result.front_parts;
    const plane_geometry& geometry = parts.geometry;
    const float* const direct = sky.direct != nullptr ? sky.direct : parts.direct;
    const float* const diffuse_horizontal = sky.diffuse != nullptr ? sky.diffuse : parts.diffuse_horizontal;
    std::copy(direct, direct + MARLUX_BANDS, result.direct);
    std::copy(diffuse_horizontal, diffuse_horizontal + MARLUX_BANDS, result.diffuse_horizontal);
    double sun_across = 0.0, sun_up = 0.0;
    sun_on_section(across_aspect, geometry.zenith, geometry.azimuth, sun_across, sun_up);
    // With the sun down neither side has light: no section is worked out.
    if (geometry.sun_up) result.section = section_of_rows(rows.layout, result.rotation, sun_across, sun_up);

    // The skyline: the sun behind it, and the share of the isotropic sky it
    // leaves each side's plane and the level ground.
    result.under_horizon = sky.horizon != nullptr;
    if (sky.horizon != nullptr && geometry.sun_up) {
        result.horizon_blocked = sun_behind_horizon(*sky.horizon, geometry.zenith, geometry.azimuth);
        if (!hides_no_sky(*sky.horizon)) {
            result.front_sky_view = rows_sky_view(*sky.horizon, geometry.tilted ? geometry.tilt : 0.0f,
                                                  geometry.tilted ? geometry.aspect : 180.0f);
            result.rear_sky_view = rows_sky_view(*sky.horizon, result.rear_geometry.tilt, result.rear_geometry.aspect);
            result.ground_sky_view = rows_sky_view(*sky.horizon, 0.0f, 180.0f);
        }
    }
    const bool blocked = result.horizon_blocked;

    const double cz = geometry.cos_sun;
    // The rear's incidence as the engine gives it for the rear plane
    // (side_irradiance takes no beam when it is not above 0).
    const double rear_incidence = result.rear_geometry.cos_incidence;
    float front_ground[MARLUX_BANDS] = {};
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        // With the sun down there is no light on either side (as on a plane).
        if (!geometry.sun_up) break;
        const float i_dir = direct[b];
        const float i_dif = diffuse_horizontal[b];
        // k as the model forms it: the direct normal over the extraterrestrial.
        const float k = i_dir / parts.extraterrestrial[b];
        const double circumsolar = static_cast<double>(i_dif) * static_cast<double>(k);
        const double isotropic = (1.0 - static_cast<double>(k)) * static_cast<double>(i_dif);
        const double rho = parts.reflectance[b];
        // Behind the skyline the beam and the circumsolar light reach
        // neither the rows nor the ground.
        const double beam = blocked ? 0.0 : static_cast<double>(i_dir);
        const double cs = blocked ? 0.0 : circumsolar;
        const double ground_iso = isotropic * result.ground_sky_view;
        const double rear_iso = isotropic * result.rear_sky_view;
        const double front_iso = isotropic * result.front_sky_view;
        result.rear_energy[b] = static_cast<float>(
            side_irradiance(result.section.rear, rear_incidence, cz, beam, cs, rear_iso, ground_iso, rho));
        result.rear_ground[b] =
            static_cast<float>(side_ground_irradiance(result.section.rear, cz, beam, cs, ground_iso, rho));
        result.front_rows_energy[b] = static_cast<float>(side_irradiance(
            result.section.front, geometry.cos_incidence, cz, beam, cs, front_iso, ground_iso, rho));
        front_ground[b] =
            static_cast<float>(side_ground_irradiance(result.section.front, cz, beam, cs, ground_iso, rho));
    }
    std::copy(std::begin(result.rear_energy), std::end(result.rear_energy), std::begin(result.rear));
    energy_to_units(inputs.units, result.rear);
    energy_to_units(inputs.units, result.rear_ground);

    // The front as a lone plane under the same sky (the model's ground part
    // unless the rows' replaces it).
    const bool skyline = blocked || result.front_sky_view != 1.0;
    if (rows.front_sees_rows || skyline) {
        part_changes changes = front_changes;
        changes.beam_blocked = blocked;
        changes.isotropic_factor = result.front_sky_view;
        if (rows.front_sees_rows) changes.ground = front_ground;
        plane_parts changed;
        split_on_plane(geometry,
                       {parts.direct, parts.diffuse_horizontal, parts.global_horizontal, parts.extraterrestrial},
                       parts.reflectance, changes, changed);
        result.front_parts.parts = changed;
    }
    sum_on_plane(result.front_parts.parts, MARLUX_UNITS_ENERGY, result.front_diffuse, result.front_energy);
    sum_on_plane(result.front_parts.parts, inputs.units, result.front_diffuse, result.front_global);
}

double bifacial_gain(double front_total, double rear_total) {
    return front_total > 0.0 ? rear_total / front_total : std::numeric_limits<double>::quiet_NaN();
}

double effective_total(double front_total, double rear_total, double bifaciality) {
    return front_total + bifaciality * rear_total;
}

}  // namespace products
