// marlux._marlux's part for the photon measures and the measures of a
// period: the derived products' own functions over NumPy arrays, summed in
// the rows' order as the command's daily totals sum a weather file's hours.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "marlux.h"
#include "products/band_integrals.h"
#include "products/number_text.h"
#include "products/photon_measures.h"
#include "products/spectral_mismatch.h"

namespace photon_binding {

namespace py = pybind11;
using doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

inline void check_shapes(const floats& axis, const floats& spectrum) {
    if (axis.ndim() < 1 || axis.shape(axis.ndim() - 1) != MARLUX_BANDS || axis.size() != spectrum.size()) {
        throw py::value_error("the spectrum and its axis must have the same shape, with a last axis of 122 bands");
    }
}

inline products::photon_range range_of(double first, double last) {
    std::string why;
    char text[64];
    std::snprintf(text, sizeof text, "%.17g:%.17g", first, last);
    const auto range = products::parse_photon_range(text, why);
    if (!range) throw py::value_error("photon_range: " + why);
    return *range;
}

// Per row of `axis` and `spectrum` (..., 122): the energy (W/m2) and photon
// flux (umol/m2/s) over first..last um, and the photon flux 400-700 nm.
inline py::tuple photons(const floats& axis, const floats& spectrum, double first, double last) {
    check_shapes(axis, spectrum);
    const products::photon_range range = range_of(first, last);
    std::vector<py::ssize_t> shape(axis.shape(), axis.shape() + axis.ndim() - 1);
    doubles energy(shape), count(shape), light(shape);
    const py::ssize_t rows = axis.size() / MARLUX_BANDS;
    double* const e = energy.mutable_data();
    double* const n = count.mutable_data();
    double* const l = light.mutable_data();
    const float* const x = axis.data();
    const float* const y = spectrum.data();
    py::gil_scoped_release unlocked;
    for (py::ssize_t k = 0; k < rows; ++k) {
        const products::photon_integrals p =
            products::integrate_photons(x + k * MARLUX_BANDS, y + k * MARLUX_BANDS, MARLUX_BANDS, range);
        e[k] = p.energy;
        n[k] = p.photons;
        l[k] = products::integrate_named_bands(x + k * MARLUX_BANDS, y + k * MARLUX_BANDS, MARLUX_BANDS)
                   .visible_photons;
    }
    py::gil_scoped_acquire locked;
    return py::make_tuple(energy, count, light);
}

// Over all rows in order, each weighted by its seconds: the sums of the
// energy over first..last (J/m2), of its photons and of the photons 400-700
// nm (umol/m2), the average photon energy (eV) and, with the curves, the
// mismatch factor of all the rows' light (NaN without).
inline py::dict period(const floats& axis, const floats& spectrum, const doubles& seconds, double first, double last,
                       const py::object& curves) {
    check_shapes(axis, spectrum);
    const py::ssize_t rows = axis.size() / MARLUX_BANDS;
    if (seconds.size() != rows) throw py::value_error("seconds: one value per spectrum");
    const products::photon_range range = range_of(first, last);
    const bool with_curves = !curves.is_none();
    products::sampled_curve response, reference;
    if (with_curves) {
        const auto t = curves.cast<py::tuple>();
        const auto curve = [](const py::handle& x, const py::handle& y) {
            const doubles xs = py::cast<doubles>(x);
            const doubles ys = py::cast<doubles>(y);
            return products::sampled_curve{{xs.data(), xs.data() + xs.size()}, {ys.data(), ys.data() + ys.size()}};
        };
        response = curve(t[0], t[1]);
        reference = curve(t[2], t[3]);
    }
    double energy = 0.0, count = 0.0, light = 0.0;
    products::mismatch_period mismatch;
    std::string why;
    bool undefined = false;
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t k = 0; k < rows; ++k) {
            const float* x = axis.data() + k * MARLUX_BANDS;
            const float* y = spectrum.data() + k * MARLUX_BANDS;
            const double w = seconds.data()[k];
            const products::photon_integrals p = products::integrate_photons(x, y, MARLUX_BANDS, range);
            energy += p.energy * w;
            count += p.photons * w;
            light += products::integrate_named_bands(x, y, MARLUX_BANDS).visible_photons * w;
            if (!with_curves) continue;
            double xd[MARLUX_BANDS];
            double yd[MARLUX_BANDS];
            for (int i = 0; i < MARLUX_BANDS; ++i) {
                xd[i] = products::shortest_double(x[i]);
                yd[i] = products::shortest_double(y[i]);
            }
            const auto m = products::spectral_mismatch(xd, yd, MARLUX_BANDS, response, reference, &why);
            if (!m) {
                undefined = true;
                break;
            }
            // As the daily totals add a row's components: its value times its seconds.
            mismatch.spectrum_response += m->spectrum_response * w;
            mismatch.spectrum += m->spectrum * w;
            mismatch.reference_response = m->reference_response;
            mismatch.reference = m->reference;
        }
    }
    if (undefined) throw py::value_error(why);
    py::dict out;
    out["energy"] = energy;
    out["photons"] = count;
    out["light"] = light;
    out["average_photon_energy"] = products::average_photon_energy(energy, count);
    out["mismatch"] = with_curves && rows > 0 ? mismatch.factor() : std::numeric_limits<double>::quiet_NaN();
    return out;
}

inline void define(py::module_& m) {
    m.def("photons", &photons, py::arg("axis"), py::arg("spectrum"), py::arg("first"), py::arg("last"));
    m.def("period", &period, py::arg("axis"), py::arg("spectrum"), py::arg("seconds"), py::arg("first"),
          py::arg("last"), py::arg("curves"));
}

}  // namespace photon_binding
