// marlux._marlux's part for trackers, weather files and the mismatch factor:
// the derived products' own functions over NumPy arrays.
#pragma once

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <cmath>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "marlux.h"
#include "products/number_text.h"
#include "products/single_axis_tracker.h"
#include "products/spectral_mismatch.h"
#include "products/text_lines.h"
#include "products/weather_file.h"

namespace pv_binding {

namespace py = pybind11;
using doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The settings under their Python names; ValueError with every problem.
inline products::tracker_axis tracker_of(double axis_azimuth, double axis_tilt, double max_angle, py::object gcr,
                                         double cross_axis_slope, double stow_angle) {
    products::tracker_axis axis;
    axis.axis_azimuth = axis_azimuth;
    axis.axis_tilt = axis_tilt;
    axis.max_angle = max_angle;
    axis.backtrack = !gcr.is_none();
    if (axis.backtrack) axis.ground_coverage = gcr.cast<double>();
    axis.cross_axis_slope = cross_axis_slope;
    axis.stow_angle = stow_angle;
    const products::tracker_names names{"axis_azimuth", "axis_tilt", "max_angle", "gcr", "cross_axis_slope",
                                        "stow_angle"};
    const std::vector<std::string> problems = products::tracker_axis_problems(axis, names);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
        throw py::value_error(text);
    }
    return axis;
}

// Per element of `zenith` and `azimuth` (same shape, degrees): the rotation,
// the surface's tilt and aspect, the true-tracking rotation and the flags.
inline py::tuple orient(const doubles& zenith, const doubles& azimuth, double axis_azimuth, double axis_tilt,
                        double max_angle, py::object gcr, double cross_axis_slope, double stow_angle) {
    const products::tracker_axis axis = tracker_of(axis_azimuth, axis_tilt, max_angle, gcr, cross_axis_slope,
                                                   stow_angle);
    if (zenith.size() != azimuth.size()) throw py::value_error("zenith and azimuth differ in size");
    std::vector<py::ssize_t> shape(zenith.shape(), zenith.shape() + zenith.ndim());
    doubles rotation(shape), tilt(shape), aspect(shape), true_tracking(shape);
    py::array_t<bool> backtracking(shape), stowed(shape);
    const double* z = zenith.data();
    const double* a = azimuth.data();
    for (py::ssize_t i = 0; i < zenith.size(); ++i) {
        if (std::isnan(z[i]) || std::isnan(a[i])) {
            const double nan = std::nan("");
            rotation.mutable_data()[i] = tilt.mutable_data()[i] = aspect.mutable_data()[i] = nan;
            true_tracking.mutable_data()[i] = nan;
            backtracking.mutable_data()[i] = stowed.mutable_data()[i] = false;
            continue;
        }
        const products::tracker_orientation o = products::orient_tracker(axis, z[i], a[i]);
        rotation.mutable_data()[i] = o.rotation;
        tilt.mutable_data()[i] = o.surface_tilt;
        aspect.mutable_data()[i] = o.surface_aspect;
        true_tracking.mutable_data()[i] = o.true_tracking;
        backtracking.mutable_data()[i] = o.backtracking;
        stowed.mutable_data()[i] = o.stowed;
    }
    return py::make_tuple(rotation, tilt, aspect, true_tracking, backtracking, stowed);
}

// The file's text read by the command's own reader: the site (or None), the
// hours as columns, and the problems as (line, message) pairs. OSError-free:
// the caller reads the file; ValueError when it cannot be read at all.
inline py::dict weather(const std::string& text, const std::string& source, int fixed_year) {
    std::string why;
    const auto data = products::parse_weather(text, source, why, {fixed_year, true});
    if (!data) throw py::value_error(why);
    py::dict out;
    if (data->site.given) {
        py::dict site;
        site["place"] = data->site.place;
        site["latitude"] = data->site.latitude;
        site["longitude"] = data->site.longitude;
        site["time_zone"] = data->site.time_zone;
        site["elevation"] = data->site.elevation;
        out["site"] = site;
    } else {
        out["site"] = py::none();
    }
    const auto n = static_cast<py::ssize_t>(data->hours.size());
    py::array_t<std::int64_t> line(n);
    py::array_t<std::int32_t> year(n), month(n), day(n), hour(n);
    doubles pressure(n), temperature(n), water(n), aod(n), albedo(n);
    for (py::ssize_t i = 0; i < n; ++i) {
        const products::weather_hour& h = data->hours[static_cast<std::size_t>(i)];
        line.mutable_data()[i] = h.line;
        year.mutable_data()[i] = h.year;
        month.mutable_data()[i] = h.month;
        day.mutable_data()[i] = h.day;
        hour.mutable_data()[i] = h.hour;
        pressure.mutable_data()[i] = h.pressure;
        temperature.mutable_data()[i] = h.temperature;
        water.mutable_data()[i] = h.water;
        aod.mutable_data()[i] = h.aerosol_depth;
        albedo.mutable_data()[i] = h.albedo;
    }
    out["line"] = line;
    out["year"] = year;
    out["month"] = month;
    out["day"] = day;
    out["hour"] = hour;
    out["pressure"] = pressure;
    out["temperature"] = temperature;
    out["water"] = water;
    out["aerosol_depth"] = aod;
    out["albedo"] = albedo;
    py::list problems;
    // Every line left out, in file order: those that do not read, and the
    // hours of a day the calendar lacks.
    std::vector<products::weather_problem> all = data->problems;
    all.insert(all.end(), data->left_out.begin(), data->left_out.end());
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    for (const auto& p : all) problems.append(py::make_tuple(p.line, p.message));
    out["problems"] = problems;
    return out;
}

// The shortest decimal that reads back as the float, as the command writes it.
inline double shortest_decimal(float value) { return products::shortest_double(value); }

// The file at `path` read within the bounds of the command's reader (an
// endless file is refused with a message, not read on), any byte that is not
// UTF-8 replaced, then as weather(). OSError when it cannot be opened.
inline py::dict weather_file(const std::string& path, const std::string& source, int fixed_year) {
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    std::string text, reason;
    if (!products::read_text(file, text, reason)) throw py::value_error(source + ": cannot be read (" + reason + ")");
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr) throw py::error_already_set();
    return weather(py::cast<std::string>(py::reinterpret_steal<py::str>(decoded)), source, fixed_year);
}

// Per row of `axis` and `spectrum` (..., 122): the mismatch factor and the
// range its integrals covered; NaN where a spectrum has no light.
inline py::tuple mismatch(const floats& axis, const floats& spectrum, const doubles& response_wavelength,
                          const doubles& response, const doubles& reference_wavelength, const doubles& reference) {
    if (axis.ndim() < 1 || axis.shape(axis.ndim() - 1) != MARLUX_BANDS || axis.size() != spectrum.size()) {
        throw py::value_error("the spectrum and its axis must have the same shape, with a last axis of 122 bands");
    }
    const auto curve = [](const doubles& x, const doubles& y, const char* what) {
        if (x.ndim() != 1 || x.size() != y.size() || x.size() < 2) {
            throw py::value_error(std::string(what) + ": wavelengths and values of one dimension, two or more");
        }
        products::sampled_curve c{{x.data(), x.data() + x.size()}, {y.data(), y.data() + y.size()}};
        for (std::size_t i = 1; i < c.wavelength.size(); ++i) {
            if (!(c.wavelength[i] > c.wavelength[i - 1])) {
                throw py::value_error(std::string(what) + ": the wavelengths must ascend strictly");
            }
        }
        return c;
    };
    const products::sampled_curve r = curve(response_wavelength, response, "response");
    const products::sampled_curve ref = curve(reference_wavelength, reference, "reference");
    std::vector<py::ssize_t> shape(axis.shape(), axis.shape() + axis.ndim() - 1);
    doubles factor(shape), first(shape), last(shape);
    const py::ssize_t rows = axis.size() / MARLUX_BANDS;
    for (py::ssize_t k = 0; k < rows; ++k) {
        double x[MARLUX_BANDS];
        double e[MARLUX_BANDS];
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            x[i] = shortest_decimal(axis.data()[k * MARLUX_BANDS + i]);
            e[i] = shortest_decimal(spectrum.data()[k * MARLUX_BANDS + i]);
        }
        std::string why;
        const auto m = products::spectral_mismatch(x, e, MARLUX_BANDS, r, ref, &why);
        if (!m) throw py::value_error(why);
        factor.mutable_data()[k] = m->factor;
        first.mutable_data()[k] = m->first;
        last.mutable_data()[k] = m->last;
    }
    return py::make_tuple(factor, first, last);
}

inline void define(py::module_& m) {
    m.def("single_axis", &orient, py::arg("zenith"), py::arg("azimuth"), py::arg("axis_azimuth"),
          py::arg("axis_tilt"), py::arg("max_angle"), py::arg("gcr"), py::arg("cross_axis_slope"),
          py::arg("stow_angle"));
    m.def("weather", &weather, py::arg("text"), py::arg("source"), py::arg("year") = 0);
    m.def("weather_file", &weather_file, py::arg("path"), py::arg("source"), py::arg("year") = 0);
    m.def("mismatch", &mismatch, py::arg("axis"), py::arg("spectrum"), py::arg("response_wavelength"),
          py::arg("response"), py::arg("reference_wavelength"), py::arg("reference"));
}

}  // namespace pv_binding
