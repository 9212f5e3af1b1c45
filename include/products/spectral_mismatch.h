// The spectral mismatch factor of a device under a spectrum E against a
// reference spectrum E_ref, for the device's spectral response R:
//
//   M = (integral of E R / integral of E_ref R) x (integral of E_ref / integral of E)
//
// All four integrals run over the wavelengths that the spectrum, the response
// and the reference all cover, and use one rule: the trapezoid rule on the
// spectrum's own wavelengths inside that range, with the range's two ends
// added as nodes where they fall between them. The response and the reference
// are straight lines between their points; at each node the spectrum is
// interpolated the same way. M is 1 when E has the reference's shape, or for
// a flat response; the response's scale does not matter (it is divided by its
// largest value on the nodes first).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace products {

// A curve given by points: wavelengths (um, strictly ascending) and values.
struct sampled_curve {
    std::vector<double> wavelength;
    std::vector<double> value;
};

struct mismatch_result {
    double factor = 0.0;         // M; NaN with no light (the spectrum integrates to zero)
    double first = 0.0;          // the covered range, um
    double last = 0.0;
    // The four integrals, on the response scaled to a largest value of 1.
    double spectrum_response = 0.0;   // of E R
    double reference_response = 0.0;  // of E_ref R
    double reference = 0.0;           // of E_ref
    double spectrum = 0.0;            // of E
};

// Nothing, with `why` naming the cause, when the factor is undefined
// whatever the light: the three share no range of positive width, the
// response is zero at every node of that range, or the reference (alone or
// weighted by the response) integrates to zero over it. A factor of NaN is
// left only for a spectrum that integrates to zero there: no light.
std::optional<mismatch_result> spectral_mismatch(const double* wavelength, const double* spectrum, int count,
                                                 const sampled_curve& response, const sampled_curve& reference,
                                                 std::string* why = nullptr);

// The mismatch factor of a period (a day, a year): of the light of all its
// instants together, each instant weighted by the time it stands for (w_t):
//
//   M = (sum of w_t x integral of E_t R / integral of E_ref R) x (integral of E_ref / sum of w_t x integral of E_t)
//
// a ratio of sums, which is the mean of the instants' factors weighted by
// their light, w_t x integral of E_t (not their plain mean: a dim morning
// hour counts for its little energy). The sums are added by the caller (the
// daily totals integrate them over time as they do the irradiances); the
// reference's two integrals are the same for every instant.
struct mismatch_period {
    double spectrum_response = 0.0;   // sum of w_t x integral of E_t R
    double spectrum = 0.0;            // sum of w_t x integral of E_t
    double reference_response = 0.0;  // integral of E_ref R
    double reference = 0.0;           // integral of E_ref
    // Adds one instant's integrals, weighted (its reference integrals are kept).
    void add(const mismatch_result& instant, double weight);
    // M, as one division of two products (as for one instant); NaN with no light.
    double factor() const;
};

// Why the factor of `response` against `reference` is undefined for every
// spectrum of the model (the cause as spectral_mismatch gives it), or empty
// when it is defined for a lit surface: checked once, before a job.
std::string mismatch_curves_problem(const sampled_curve& response, const sampled_curve& reference);

// The range covered, as the outputs state it: "trapezoid rule over 0.3-1.2 um".
std::string mismatch_rule(const mismatch_result& result);

// Reads a reference spectrum from CSV text: wavelength and spectral
// irradiance, one point per line, wavelengths strictly ascending; comment
// lines (#) and blank lines are skipped, and a header line may name the
// columns (a first column whose name holds "nm" gives nanometres, otherwise
// micrometres). The irradiance is in W/m2/um (or any unit: M does not depend
// on it). On failure returns nothing with `why` naming the line.
std::optional<sampled_curve> parse_reference_spectrum(const std::string& text, const std::string& source,
                                                      std::string& why);
std::optional<sampled_curve> read_reference_spectrum(const std::string& path, std::string& why);

}  // namespace products
