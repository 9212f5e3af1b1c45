/*
 * Compares how a response curve weighs a spectrum with how it weighs a reference spectrum, over
 * the wavelengths that all three share. Four trapezoid integrals on one set of nodes give the
 * factor, and mismatch_period sums such integrals over several instants before it divides. The
 * parser further down turns text into a reference curve in micrometres with strictly rising
 * wavelengths, the order that the interpolation's binary search depends on. Refusals come back as
 * an empty optional, with the reason put into a string.
 */
#include "products/spectral_mismatch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "products/model_tables.h"
#include "products/number_text.h"
#include "products/text_lines.h"
#include "text_file.h"

namespace products {

namespace {

// A straight line between the points; `x` inside their range.
double interpolate(const double* xs, const double* ys, int count, double x) {
    // The first point not below x is the upper end of the segment, which is why xs must ascend.
    // With xs 0.3, 0.5 and ys 1, 3, x = 0.4 gives i = 1 and 1 + 2 * 0.5 = 2.
    const double* upper = std::lower_bound(xs, xs + count, x);
    if (upper == xs + count) return ys[count - 1];
    const int i = static_cast<int>(upper - xs);
    // A hit on a point returns its value untouched by rounding. The i == 0 test keeps xs[i - 1]
    // inside the array, so an x below the first point would get the first value.
    if (*upper == x || i == 0) return ys[i];
    const double x0 = xs[i - 1];
    const double x1 = xs[i];
    return ys[i - 1] + (ys[i] - ys[i - 1]) * ((x - x0) / (x1 - x0));
}

double interpolate(const sampled_curve& curve, double x) {
    return interpolate(curve.wavelength.data(), curve.value.data(), static_cast<int>(curve.wavelength.size()), x);
}

std::string short_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::optional<mismatch_result> spectral_mismatch(const double* wavelength, const double* spectrum, int count,
                                                 const sampled_curve& response, const sampled_curve& reference,
                                                 std::string* why) {
    // The caller may pass a null `why` when only success or failure matters.
    const auto fail = [why](const std::string& message) -> std::optional<mismatch_result> {
        if (why != nullptr) *why = message;
        return std::nullopt;
    };
    // This has to come before the range is taken: front() and back() on an empty curve are
    // undefined.
    if (count < 2 || response.wavelength.size() < 2 || reference.wavelength.size() < 2) {
        return fail("the spectrum, the response and the reference need two points each");
    }
    // The latest start and the earliest end bound the shared range: a spectrum over 0.3-4.0, a
    // response over 0.35-1.1 and a reference over 0.28-4.0 leave 0.35-1.1.
    const double first = std::max({wavelength[0], response.wavelength.front(), reference.wavelength.front()});
    const double last =
        std::min({wavelength[count - 1], response.wavelength.back(), reference.wavelength.back()});
    // Curves that merely touch at one wavelength are refused as well, since a range of no width
    // has no integral.
    if (!(first < last)) {
        return fail("the spectrum (" + short_number(wavelength[0]) + "-" + short_number(wavelength[count - 1]) +
                    " um), the response (" + short_number(response.wavelength.front()) + "-" +
                    short_number(response.wavelength.back()) + " um) and the reference (" +
                    short_number(reference.wavelength.front()) + "-" + short_number(reference.wavelength.back()) +
                    " um) share no range of wavelengths");
    }
    // The nodes: the range's ends and the spectrum's wavelengths between them.
    std::vector<double> nodes{first};
    // Strict comparisons keep an end of the range from being entered twice. The response and the
    // reference add no nodes of their own, so a narrow response peak between two of the spectrum's
    // wavelengths is not sampled.
    for (int i = 0; i < count; ++i) {
        if (wavelength[i] > first && wavelength[i] < last) nodes.push_back(wavelength[i]);
    }
    nodes.push_back(last);
    const std::size_t n = nodes.size();
    std::vector<double> e(n), r(n), ref(n);
    double largest = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        e[k] = interpolate(wavelength, spectrum, count, nodes[k]);
        r[k] = interpolate(response, nodes[k]);
        ref[k] = interpolate(reference, nodes[k]);
        // The peak is taken over the nodes, not over the whole response curve, so it can be lower
        // than the curve's own maximum.
        largest = std::max(largest, r[k]);
    }
    const std::string range = " (" + short_number(first) + "-" + short_number(last) + " um)";
    if (!(largest > 0.0)) {
        return fail("the response is zero at every wavelength of the range the spectrum, the response and the "
                    "reference share" + range + ": none of the spectrum's wavelengths there falls where the "
                    "response is positive");
    }
    // Scaling to a peak of 1 cancels out of the factor, because both weighted integrals carry it.
    // The two integrals themselves do depend on it. The zero check above keeps the division valid.
    for (double& value : r) value /= largest;
    // One rule for all four: sums of (y0 + y1) / 2 times the interval, so that
    // a response of 1 gives the unweighted integrals bit for bit.
    const auto trapezoid = [&nodes, n](const auto& y) {
        // `y` is called with a node index, not a wavelength. Nodes 0.4, 0.5, 0.7 with values 1, 3,
        // 1 give 0.2 + 0.4 = 0.6.
        double sum = 0.0;
        for (std::size_t k = 1; k < n; ++k) sum += (y(k - 1) + y(k)) * 0.5 * (nodes[k] - nodes[k - 1]);
        return sum;
    };
    mismatch_result out;
    out.first = first;
    out.last = last;
    out.spectrum_response = trapezoid([&](std::size_t k) { return e[k] * r[k]; });
    out.reference_response = trapezoid([&](std::size_t k) { return ref[k] * r[k]; });
    out.reference = trapezoid([&](std::size_t k) { return ref[k]; });
    out.spectrum = trapezoid([&](std::size_t k) { return e[k]; });
    if (!(out.reference > 0.0)) {
        return fail("the reference spectrum integrates to zero over the range the spectrum, the response and the "
                    "reference share" + range);
    }
    if (!(out.reference_response > 0.0)) {
        return fail("the reference spectrum weighted by the response integrates to zero over the range the "
                    "spectrum, the response and the reference share" + range +
                    ": the response is positive only where the reference is zero");
    }
    // One division of two products, so that swapping the roles of E and E_ref
    // (or E = E_ref) gives exactly the reciprocal (or exactly 1).
    const double above = out.spectrum_response * out.reference;
    const double below = out.reference_response * out.spectrum;
    // Both reference integrals are known to be positive here, so a zero `below` normally means a
    // dark spectrum. That is a valid result with an undefined factor, not a failure. For example,
    // integrals of 2 and 4 for the spectrum against 4 and 10 for the reference give 20 / 16 =
    // 1.25.
    out.factor = below != 0.0 ? above / below : std::numeric_limits<double>::quiet_NaN();
    return out;
}

// Only the spectrum's integrals accumulate; the reference's are overwritten by the latest instant.
// The sum is therefore meaningful only when every instant uses the same response, reference and
// nodes.
void mismatch_period::add(const mismatch_result& instant, double weight) {
    spectrum_response += weight * instant.spectrum_response;
    spectrum += weight * instant.spectrum;
    reference_response = instant.reference_response;
    reference = instant.reference;
}

// A ratio of sums, not a mean of factors, so brighter instants count for more. Weighted and plain
// integrals of 1 and 2, then 3 and 4, at weight 1 give 4 / 6 before the reference enters, where
// averaging 0.5 and 0.75 would give 0.625.
double mismatch_period::factor() const {
    const double above = spectrum_response * reference;
    const double below = reference_response * spectrum;
    return below != 0.0 ? above / below : std::numeric_limits<double>::quiet_NaN();
}

// Tries the two curves against a made-up spectrum of 1 at each of the model's bands. As that
// spectrum is positive everywhere, a refusal comes from the curves themselves and can be reported
// before a real spectrum exists. An empty string means they can be used.
std::string mismatch_curves_problem(const sampled_curve& response, const sampled_curve& reference) {
    float axis[MARLUX_BANDS];
    products::band_axis(MARLUX_UNITS_ENERGY, axis);
    double wavelength[MARLUX_BANDS];
    double flat[MARLUX_BANDS];
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        wavelength[i] = shortest_double(axis[i]);
        flat[i] = 1.0;
    }
    std::string why;
    if (spectral_mismatch(wavelength, flat, MARLUX_BANDS, response, reference, &why)) return {};
    return why;
}

std::string mismatch_rule(const mismatch_result& result) {
    return "trapezoid rule over " + short_number(result.first) + "-" + short_number(result.last) + " um";
}

namespace {

// The fields of a reference line: comma-separated, or separated by spaces
// and tabs when it has no comma.
bool reference_fields(std::string_view line, std::vector<std::string>& fields) {
    // Only the comma form can fail, on a quote left open; splitting at blanks always succeeds.
    if (line.find(',') != std::string_view::npos) return split_fields(line, fields);
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        // The last field has no blank after it, so the search returns npos and the minimum turns
        // that into the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        fields.emplace_back(line.substr(start, end - start));
        at = end;
    }
    return true;
}

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<sampled_curve> parse_reference_spectrum(const std::string& text, const std::string& source,
                                                      std::string& why) {
    sampled_curve curve;
    double scale = 1.0;
    bool header_allowed = true;
    std::vector<std::string> header;
    std::size_t expected = 0;  // fields per line: the header's, or the first point's
    text_lines lines(text);
    std::string_view raw;
    std::int64_t number = 0;
    std::vector<std::string> fields;
    while (lines.next(raw, number)) {
        const std::string_view line = trim_blanks(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto where = [&](const std::string& what) {
            why = source + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (!reference_fields(line, fields)) return where("the line has an unclosed quote");
        double x = 0.0;
        double y = 0.0;
        const bool first_is_number = !fields.empty() && read_decimal(fields[0], x);
        // Only the first line that is neither blank nor a comment may be a header. A later line of
        // words falls through to the number check and is refused.
        if (header_allowed && !first_is_number) {
            header_allowed = false;
            header = fields;
            expected = fields.size();
            // The unit is read from the first column's name alone, in any case: under
            // "Wavelength_NM", 550 becomes 0.55 um.
            if (lower_case(fields[0]).find("nm") != std::string::npos) scale = 1e-3;
            continue;
        }
        header_allowed = false;
        // Columns past the second are accepted and ignored, provided that each line has the same
        // number of them.
        if (expected == 0) expected = fields.size();
        if (fields.size() != expected) return where(field_count_problem(fields, expected, header));
        if (fields.size() < 2) return where("a wavelength and an irradiance are needed, separated by a comma");
        if (!first_is_number || !read_decimal(fields[1], y)) {
            return where("'" + quoted_prefix(fields[0]) + "," + quoted_prefix(fields[1]) + "' is not two numbers");
        }
        x *= scale;
        if (!(x > 0.0)) return where("the wavelength " + fields[0] + " is not positive");
        // Equal wavelengths are refused too, as they would make the interpolation divide by zero.
        if (!curve.wavelength.empty() && !(x > curve.wavelength.back())) {
            return where("the wavelength " + fields[0] + " does not follow the one before in ascending order");
        }
        if (y < 0.0) return where("the irradiance " + fields[1] + " is negative");
        curve.wavelength.push_back(x);
        curve.value.push_back(y);
    }
    if (curve.wavelength.size() < 2) {
        why = source + ": a reference spectrum needs at least two points";
        return std::nullopt;
    }
    // Wavelengths in nanometres under a header that does not say so read as
    // micrometres far beyond the bands: said here, as for a response.
    constexpr double first_band = 0.3;
    constexpr double last_band = 4.0;
    // Points from 300 to 1200 without an "nm" header stay as they are, and 300 >= 4.0 refuses
    // them. A curve that only touches a band end counts as not overlapping.
    if (curve.wavelength.back() <= first_band || curve.wavelength.front() >= last_band) {
        why = source + ": the reference, from " + short_number(curve.wavelength.front()) + " to " +
              short_number(curve.wavelength.back()) +
              " um, does not overlap the model's bands, 0.3 to 4.0 um (nanometres need a header such as "
              "wavelength_nm,irradiance)";
        return std::nullopt;
    }
    return curve;
}

std::optional<sampled_curve> read_reference_spectrum(const std::string& path, std::string& why) {
    std::string text, reason;
    if (!read_text_file(path, text, reason)) {
        why = path + ": cannot be read (" + reason + ")";
        return std::nullopt;
    }
    return parse_reference_spectrum(text, path, why);
}

}  // namespace products
