// marlux._marlux's part for trackers, weather files and the mismatch factor:
// the derived products' own functions over NumPy arrays.
#pragma once

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "marlux.h"
#include "strided_batch.h"
#include "products/number_text.h"
#include "products/single_axis_tracker.h"
#include "products/spectral_mismatch.h"
#include "products/text_lines.h"
#include "products/standard_atmosphere.h"
#include "products/weather_file.h"

namespace pv_binding {

namespace py = pybind11;
using doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The settings under their Python names, checked once; ValueError with every
// problem. The frame is what the loops turn the rows with.
inline products::tracker_frame tracker_of(double axis_azimuth, double axis_tilt, double max_angle,
                                          const py::object& gcr, double cross_axis_slope, double stow_angle) {
    products::tracker_axis axis;
    axis.axis_azimuth = axis_azimuth;
    axis.axis_tilt = axis_tilt;
    axis.max_angle = max_angle;
    // A gcr of None switches backtracking off and leaves ground_coverage at its own default. Any
    // number, say 0.4, switches it on and becomes the coverage.
    axis.backtrack = !gcr.is_none();
    if (axis.backtrack) axis.ground_coverage = gcr.cast<double>();
    axis.cross_axis_slope = cross_axis_slope;
    axis.stow_angle = stow_angle;
    // The names go to the checker with the values, in the order tracker_names declares them, so a
    // new setting has to take the same place here as it does there.
    const products::tracker_names names{"axis_azimuth", "axis_tilt", "max_angle", "gcr", "cross_axis_slope",
                                        "stow_angle"};
    // Every problem is collected before raising, so a caller with two bad settings gets one
    // ValueError with the messages joined as "first; second". frame_of() is reached only when the
    // list is empty.
    const std::vector<std::string> problems = products::tracker_axis_problems(axis, names);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
        throw py::value_error(text);
    }
    return products::frame_of(axis);
}

// The per-element outputs of an orientation: rotation, surface tilt and
// aspect, true-tracking rotation, backtracking and stowed flags.
struct orientation_columns {
    // These point straight into the caller's NumPy arrays and own nothing. They stay valid for one
    // call because the binding's arguments hold the arrays until it returns.
    double* rotation;
    double* tilt;
    double* aspect;
    double* true_tracking;
    bool* backtracking;
    bool* stowed;

    // Index i is the element's place in C order, not a byte offset, which works because
    // take_output() accepts only C-contiguous arrays. Threads store without a lock, since each
    // element belongs to one block and each block to one thread.
    void store(std::ptrdiff_t i, const products::tracker_orientation& o) const {
        rotation[i] = o.rotation;
        tilt[i] = o.surface_tilt;
        aspect[i] = o.surface_aspect;
        true_tracking[i] = o.true_tracking;
        backtracking[i] = o.backtracking;
        stowed[i] = o.stowed;
    }
};

// Checks the six output arrays and gathers their pointers while the interpreter lock is still
// held. The braces fill orientation_columns by position, so the order here must follow its
// members: tilt and aspect are both double pointers, and swapping them would compile without
// complaint.
inline orientation_columns take_orientation(const py::object& rotation, const py::object& tilt,
                                            const py::object& aspect, const py::object& true_tracking,
                                            const py::object& backtracking, const py::object& stowed,
                                            const std::vector<std::ptrdiff_t>& shape) {
    using batch::take_output;
    return {take_output<double>("rotation", rotation, shape), take_output<double>("surface_tilt", tilt, shape),
            take_output<double>("surface_aspect", aspect, shape),
            take_output<double>("true_tracking", true_tracking, shape),
            take_output<bool>("backtracking", backtracking, shape), take_output<bool>("stowed", stowed, shape)};
}

// The orientation for given sun angles (degrees, float64, the batch shape);
// NaN angles give NaN and no flags.
inline void orient(const py::tuple& shape_tuple, const products::tracker_frame& frame, const py::array& zenith,
                   const py::array& azimuth, const py::object& rotation, const py::object& tilt,
                   const py::object& aspect, const py::object& true_tracking, const py::object& backtracking,
                   const py::object& stowed, int threads) {
    using namespace batch;
    // All checks on shapes and element types come before the lock is released, as they read Python
    // objects and raise Python exceptions. After them the loop works on plain pointers and
    // strides.
    const std::vector<std::ptrdiff_t> shape = batch_shape(shape_tuple);
    const strided_input z = take_input<double>("zenith", zenith, shape);
    const strided_input a = take_input<double>("azimuth", azimuth, shape);
    const orientation_columns out = take_orientation(rotation, tilt, aspect, true_tracking, backtracking, stowed,
                                                     shape);
    // The order of this list decides which offset is which in the body: at[0] belongs to zenith
    // and at[1] to azimuth.
    const strided_input* const inputs[2] = {&z, &a};
    // The columns are captured by value and the rest by reference. The references hold because
    // for_each_block() comes back only once the work is over, while these locals still exist.
    auto body = [out, &frame, &z, &a](std::ptrdiff_t i, const std::ptrdiff_t (&at)[2]) {
        // at[0] is an offset in bytes that already includes the strides. A zenith broadcast from
        // one value has stride 0, so its offset stays at 0 for every element.
        const double zenith_value = read<double>(z, at[0]);
        const double azimuth_value = read<double>(a, at[1]);
        products::tracker_orientation o;
        // One NaN angle is enough to skip orient_tracker(), so the four angles become NaN together
        // and no column holds a number beside a NaN neighbour.
        if (std::isnan(zenith_value) || std::isnan(azimuth_value)) {
            o.true_tracking = o.rotation = o.surface_tilt = o.surface_aspect = std::nan("");
        } else {
            o = products::orient_tracker(frame, zenith_value, azimuth_value);
        }
        out.store(i, o);
    };
    // The lock must be free here, because the calling thread takes it back now and then to look
    // for Ctrl-C. If that raises, this guard's destructor regains the lock on the way out.
    py::gil_scoped_release unlocked;
    // Blocks hold 1024 elements: 2500 elements make (2500 + 1023) / 1024 = 3 blocks, so three
    // threads at most run, whatever number was asked for.
    for_each_block(shape, inputs, 1024, threads, body);
}

// The orientation at sites and instants: the sun's position from the kestrum
// export, then the rotation (the tracker's one sequence), per element.
inline void single_axis(const py::tuple& shape_tuple, const products::tracker_frame& frame,
                        const py::array& latitude, const py::array& longitude, const py::array& time_zone,
                        const py::array& date_time, const py::array& pressure, const py::array& temperature,
                        const py::object& rotation, const py::object& tilt, const py::object& aspect,
                        const py::object& true_tracking, const py::object& backtracking, const py::object& stowed,
                        int threads) {
    using namespace batch;
    const std::vector<std::ptrdiff_t> shape = batch_shape(shape_tuple);
    // The site and weather inputs must already be float32, whereas orient() takes float64.
    // take_input() does not convert: another element type raises TypeError.
    const strided_input lat = take_input<float>("latitude", latitude, shape);
    const strided_input lon = take_input<float>("longitude", longitude, shape);
    const strided_input tz = take_input<float>("time_zone", time_zone, shape);
    // The element type picks the form: int64 is read as seconds, and anything else must be int32
    // with a trailing axis of 6. That axis is not part of the batch shape, so an offset points at
    // the first of the six parts.
    const time_input when = take_time(date_time, shape);
    const strided_input p = take_input<float>("pressure", pressure, shape);
    const strided_input t = take_input<float>("temperature", temperature, shape);
    const orientation_columns out = take_orientation(rotation, tilt, aspect, true_tracking, backtracking, stowed,
                                                     shape);
    // The position in this list is the index used for both inputs[] and at[] in the body. The time
    // is number 3, and inserting an input before it shifts every later index.
    const strided_input* const inputs[6] = {&lat, &lon, &tz, &when.array, &p, &t};
    // The lambda is mutable because the reader remembers the last day it worked out.
    // for_each_block() copies the body once per thread, so each thread has its own reader and the
    // remembered day needs no lock.
    auto body = [out, &frame, &inputs, &when, clock = civil_reader{}](std::ptrdiff_t i,
                                                                      const std::ptrdiff_t (&at)[6]) mutable {
        const float location[3] = {read<float>(*inputs[0], at[0]), read<float>(*inputs[1], at[1]),
                                   read<float>(*inputs[2], at[2])};
        int32_t date[6];
        read_time(when, at[3], clock, date);
        const float weather[2] = {read<float>(*inputs[4], at[4]), read<float>(*inputs[5], at[5])};
        // Only the orientation is kept from what track_sun() returns; the sun's own results are
        // dropped here.
        out.store(i, products::track_sun(frame, location, date, weather).surface.orientation);
    };
    py::gil_scoped_release unlocked;
    for_each_block(shape, inputs, 1024, threads, body);
}

// The file's text read by the command's own reader: the site (or None), the
// hours as columns, and the problems as (line, message) pairs. OSError-free:
// the caller reads the file; ValueError when it cannot be read at all.
inline py::dict weather(const std::string& text, const std::string& source, int fixed_year) {
    std::string why;
    std::optional<products::weather_data> data;
    {
        // Parsing touches only C++ strings, so other Python threads may run meanwhile. The braces
        // end the release before the dict is built, which needs the lock.
        py::gil_scoped_release unlocked;
        data = products::parse_weather(text, source, why, {fixed_year, true});
    }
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
        // The key is set even without a site, so Python code can test for None instead of a
        // missing key.
        out["site"] = py::none();
    }
    // Every column has one entry per hour kept, so the same index means the same hour in all of
    // them.
    const auto n = static_cast<py::ssize_t>(data->hours.size());
    py::array_t<std::int64_t> line(n);
    py::array_t<std::int32_t> year(n), month(n), day(n), hour(n);
    doubles pressure(n), temperature(n), water(n), aod(n), albedo(n), ghi(n), dni(n), dhi(n);
    doubles precision({n, static_cast<py::ssize_t>(3)});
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
        ghi.mutable_data()[i] = h.global_horizontal;
        dni.mutable_data()[i] = h.direct_normal;
        dhi.mutable_data()[i] = h.diffuse_horizontal;
        // The array is n by 3 in C order, so the hour at index 2 fills places 6, 7 and 8 with its
        // global, direct and diffuse resolution.
        precision.mutable_data()[3 * i] = h.global_resolution;
        precision.mutable_data()[3 * i + 1] = h.direct_resolution;
        precision.mutable_data()[3 * i + 2] = h.diffuse_resolution;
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
    out["ghi"] = ghi;
    out["dni"] = dni;
    out["dhi"] = dhi;
    out["sky_precision"] = precision;
    py::list problems;
    // Every line left out, in file order: those that do not read, and the
    // hours of a day the calendar lacks.
    std::vector<products::weather_problem> all = data->problems;
    all.insert(all.end(), data->left_out.begin(), data->left_out.end());
    // The sort is stable, so entries with the same line number keep the order they were joined in:
    // those from problems come before those from left_out.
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
    // Cleared first so that an error left by an earlier call is not reported as the reason this
    // file did not open.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Python picks the subclass from errno, so a missing file arrives as FileNotFoundError
        // with the path attached.
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    std::string text, reason;
    if (!products::read_text(file, text, reason)) throw py::value_error(source + ": cannot be read (" + reason + ")");
    // Decoding and encoding again gives the parser valid UTF-8 whatever the file held. A lone byte
    // 0xE9, for instance, becomes U+FFFD, which is three bytes long.
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr) throw py::error_already_set();
    // PyUnicode_DecodeUTF8 returns a new reference; stealing it lets the py::str release it.
    return weather(py::cast<std::string>(py::reinterpret_steal<py::str>(decoded)), source, fixed_year);
}

// Per row of `axis` and `spectrum` (..., 122): the mismatch factor and the
// range its integrals covered; NaN where a spectrum has no light.
inline py::tuple mismatch(const floats& axis, const floats& spectrum, const doubles& response_wavelength,
                          const doubles& response, const doubles& reference_wavelength, const doubles& reference) {
    // The number of axes is tested first, because an array of no axes has no last axis to ask
    // about.
    if (axis.ndim() < 1 || axis.shape(axis.ndim() - 1) != MARLUX_BANDS || axis.size() != spectrum.size()) {
        throw py::value_error("the spectrum and its axis must have the same shape, with a last axis of 122 bands");
    }
    const auto curve = [](const doubles& x, const doubles& y, const char* what) {
        if (x.ndim() != 1 || x.size() != y.size() || x.size() < 2) {
            throw py::value_error(std::string(what) + ": wavelengths and values of one dimension, two or more");
        }
        // The points are copied into vectors, so the curves no longer depend on the NumPy arrays
        // once the loop runs unlocked.
        products::sampled_curve c{{x.data(), x.data() + x.size()}, {y.data(), y.data() + y.size()}};
        for (std::size_t i = 1; i < c.wavelength.size(); ++i) {
            // Written as a negated "greater than" so that NaN fails too: 400 followed by NaN is
            // refused, as is 500 followed by 500.
            if (!(c.wavelength[i] > c.wavelength[i - 1])) {
                throw py::value_error(std::string(what) + ": the wavelengths must ascend strictly");
            }
        }
        return c;
    };
    const products::sampled_curve r = curve(response_wavelength, response, "response");
    const products::sampled_curve ref = curve(reference_wavelength, reference, "reference");
    // The results drop the last axis: an input of (2, 3, 122) gives shape (2, 3) and 732 / 122 = 6
    // rows. A single spectrum of shape (122) gives arrays of no axes holding one value.
    std::vector<py::ssize_t> shape(axis.shape(), axis.shape() + axis.ndim() - 1);
    doubles factor(shape), first(shape), last(shape);
    const py::ssize_t rows = axis.size() / MARLUX_BANDS;
    double* const factors = factor.mutable_data();
    double* const firsts = first.mutable_data();
    double* const lasts = last.mutable_data();
    py::gil_scoped_release unlocked;
    for (py::ssize_t k = 0; k < rows; ++k) {
        double x[MARLUX_BANDS];
        double e[MARLUX_BANDS];
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            // Widening the float nearest 0.1 gives 0.10000000149..., while its shortest decimal
            // gives 0.1. Wavelengths thus compare as written with those of the float64 curves.
            x[i] = shortest_decimal(axis.data()[k * MARLUX_BANDS + i]);
            e[i] = shortest_decimal(spectrum.data()[k * MARLUX_BANDS + i]);
        }
        std::string why;
        const auto m = products::spectral_mismatch(x, e, MARLUX_BANDS, r, ref, &why);
        // One row that fails ends the whole call, and no partial result is returned. The exception
        // is a plain C++ object, so it can be thrown unlocked; unwinding takes the lock back
        // before Python sees it.
        if (!m) throw py::value_error(why);
        factors[k] = m->factor;
        firsts[k] = m->first;
        lasts[k] = m->last;
    }
    // Building the tuple changes reference counts, so the lock is needed again. This guard is
    // destroyed before the outer one, which keeps the pair properly nested.
    py::gil_scoped_acquire locked;
    return py::make_tuple(factor, first, last);
}

// The py::arg names are matched to the C++ parameters by position alone, so a parameter added or
// moved above must be added or moved here too.
inline void define(py::module_& m) {
    // The constructor is tracker_of(), so bad settings raise ValueError at creation. No fields are
    // exposed: Python only hands the object to orient() and single_axis().
    py::class_<products::tracker_frame>(m, "Tracker", "A single-axis tracker's settings, checked.")
        .def(py::init(&tracker_of), py::arg("axis_azimuth"), py::arg("axis_tilt"), py::arg("max_angle"),
             py::arg("gcr"), py::arg("cross_axis_slope"), py::arg("stow_angle"));
    m.def("orient", &orient, py::arg("shape"), py::arg("tracker"), py::arg("zenith"), py::arg("azimuth"),
          py::arg("rotation"), py::arg("surface_tilt"), py::arg("surface_aspect"), py::arg("true_tracking"),
          py::arg("backtracking"), py::arg("stowed"), py::arg("threads"));
    m.def("single_axis", &single_axis, py::arg("shape"), py::arg("tracker"), py::arg("latitude"),
          py::arg("longitude"), py::arg("time_zone"), py::arg("date_time"), py::arg("pressure"),
          py::arg("temperature"), py::arg("rotation"), py::arg("surface_tilt"), py::arg("surface_aspect"),
          py::arg("true_tracking"), py::arg("backtracking"), py::arg("stowed"), py::arg("threads"));
    m.def("standard_pressure", &products::standard_pressure, py::arg("elevation"));
    m.def("weather", &weather, py::arg("text"), py::arg("source"), py::arg("year") = 0);
    m.def("weather_file", &weather_file, py::arg("path"), py::arg("source"), py::arg("year") = 0);
    // Unlike the batch functions, this one lets pybind11 convert its arrays to contiguous float32
    // or float64 first, which is what makes the flat indexing in mismatch() valid.
    m.def("mismatch", &mismatch, py::arg("axis"), py::arg("spectrum"), py::arg("response_wavelength"),
          py::arg("response"), py::arg("reference_wavelength"), py::arg("reference"));
}

}  // namespace pv_binding
