/*
 * Computes the spectral mismatch factor, (sum of E r times sum of E_ref) over (sum of E_ref r
 * times sum of E), on the wavelengths that spectrum, response and reference share, and reads a
 * reference spectrum from text. read_reference_spectrum loads the file and leaves the checks to
 * parse_reference_spectrum, whose curve has the strictly ascending wavelengths that the binary
 * search in interpolate relies on. Failures come back as an empty optional with the reason in
 * `why`.
 */
#include "products/spectral_mismatch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "text_file.h"

namespace products {

namespace {

// A straight line between the points; `x` inside their range.
double interpolate(const double* xs, const double* ys, int count, double x) {
    // Finds the first point at or above `x`, which works only on ascending `xs`. The next line
    // keeps the end pointer from being read.
    const double* upper = std::lower_bound(xs, xs + count, x);
    if (upper == xs + count) return ys[count - 1];
    const int i = static_cast<int>(upper - xs);
    // An exact hit returns the stored value without rounding, and i == 0 must stop here because
    // there is no point before it.
    if (*upper == x || i == 0) return ys[i];
    const double x0 = xs[i - 1];
    const double x1 = xs[i];
    // With points (0.4, 10) and (0.5, 20), x = 0.425 lies a quarter of the way along and gives
    // 12.5.
    return ys[i - 1] + (ys[i] - ys[i - 1]) * ((x - x0) / (x1 - x0));
}

double interpolate(const sampled_curve& curve, double x) {
    return interpolate(curve.wavelength.data(), curve.value.data(), static_cast<int>(curve.wavelength.size()), x);
}

// std::from_chars takes no leading '+', hence the skip, and ignores the locale. The whole text
// must be used up, so "0.5nm" fails; "inf" and "nan" do parse and are turned away by isfinite.
bool read_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    if (*begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string short_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// `wavelength` and both curves must ascend; this is not checked here. `why` may be null.
std::optional<mismatch_result> spectral_mismatch(const double* wavelength, const double* spectrum, int count,
                                                 const sampled_curve& response, const sampled_curve& reference,
                                                 std::string* why) {
    const auto fail = [why](const std::string& message) -> std::optional<mismatch_result> {
        if (why != nullptr) *why = message;
        return std::nullopt;
    };
    if (count < 2 || response.wavelength.size() < 2 || reference.wavelength.size() < 2) {
        return fail("the spectrum, the response and the reference need two points each");
    }
    // Spectrum 0.3-4.0, response 0.35-1.2 and reference 0.28-4.0 leave 0.35-1.2.
    const double first = std::max({wavelength[0], response.wavelength.front(), reference.wavelength.front()});
    const double last =
        std::min({wavelength[count - 1], response.wavelength.back(), reference.wavelength.back()});
    // Ranges that merely touch are refused, since an interval of no width would make all the sums
    // zero.
    if (!(first < last)) {
        return fail("the spectrum (" + short_number(wavelength[0]) + "-" + short_number(wavelength[count - 1]) +
                    " um), the response (" + short_number(response.wavelength.front()) + "-" +
                    short_number(response.wavelength.back()) + " um) and the reference (" +
                    short_number(reference.wavelength.front()) + "-" + short_number(reference.wavelength.back()) +
                    " um) share no range of wavelengths");
    }
    // The nodes: the range's ends and the spectrum's wavelengths between them.
    std::vector<double> nodes{first};
    for (int i = 0; i < count; ++i) {
        // The strict comparisons keep the two ends from entering twice. Points of the response and
        // the reference add no nodes, so detail finer than the spectrum's own spacing does not
        // count.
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
        largest = std::max(largest, r[k]);
    }
    // Scales the response to a peak of 1 among the nodes. The factor does not depend on this, as
    // the response enters both products once, but the two response integrals in the result do.
    if (largest > 0.0) {
        for (double& value : r) value /= largest;
    }
    // One rule for all four: sums of (y0 + y1) / 2 times the interval, so that
    // a response of 1 gives the unweighted integrals bit for bit.
    const auto trapezoid = [&nodes, n](const auto& y) {
        // `y` is called with a node's index, so products such as E r are formed at the nodes
        // before the rule is applied.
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
    // One division of two products, so that swapping the roles of E and E_ref
    // (or E = E_ref) gives exactly the reciprocal (or exactly 1).
    const double above = out.spectrum_response * out.reference;
    const double below = out.reference_response * out.spectrum;
    // A zero divisor, as from a response that is zero at all nodes, gives NaN in a result that is
    // still returned, so callers must test the factor. Sums of 80 and 1000 over 100 and 900 give
    // 80000 / 90000, about 0.889.
    out.factor = below != 0.0 ? above / below : std::numeric_limits<double>::quiet_NaN();
    return out;
}

std::string mismatch_rule(const mismatch_result& result) {
    return "trapezoid rule over " + short_number(result.first) + "-" + short_number(result.last) + " um";
}

std::optional<sampled_curve> parse_reference_spectrum(const std::string& text, const std::string& source,
                                                      std::string& why) {
    sampled_curve curve;
    // Factor to micrometres, 1 unless a header mentions nm; 550 then becomes 0.55.
    double scale = 1.0;
    bool header_allowed = true;
    std::istringstream lines(text);
    std::string raw;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    for (int number = 1; std::getline(lines, raw); ++number) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto where = [&](const std::string& what) {
            why = source + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // A line with a comma is split at commas, otherwise at blanks. Empty cells are dropped, so
        // several blanks in a row act as one.
        for (std::string cell; std::getline(cells, cell, line.find(',') != std::string::npos ? ',' : ' ');) {
            cell = trim(cell);
            if (!cell.empty()) fields.push_back(cell);
        }
        double x = 0.0;
        double y = 0.0;
        if (fields.size() < 2 || !read_number(fields[0], x) || !read_number(fields[1], y)) {
            // One header is let through, before the first data row, and only if its first field is
            // not a number: "0.5,abc" is an error even on the first line.
            if (header_allowed && !fields.empty() && !read_number(fields[0], x)) {
                std::string name = fields[0];
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (name.find("nm") != std::string::npos) scale = 1e-3;
                header_allowed = false;
                continue;
            }
            if (fields.size() < 2) return where("a wavelength and an irradiance are needed, separated by a comma");
            return where("'" + fields[0] + "," + fields[1] + "' is not two numbers");
        }
        header_allowed = false;
        x *= scale;
        if (!(x > 0.0)) return where("the wavelength " + fields[0] + " is not positive");
        // Both sides are already scaled, so they compare in the same unit. A repeated wavelength
        // is refused as well.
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
    return curve;
}

std::optional<sampled_curve> read_reference_spectrum(const std::string& path, std::string& why) {
    std::string text, reason;
    if (!read_text_file(path, text, reason)) {
        why = path + ": cannot be read (" + reason + ")";
        return std::nullopt;
    }
    // The path serves as the source name, so messages read "path:12: ...".
    return parse_reference_spectrum(text, path, why);
}

}  // namespace products
