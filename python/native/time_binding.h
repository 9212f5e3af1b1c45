// The instants of a batch turned into what the libraries take, by the same
// time layer as the commands use: each element's seconds (or six parts) on
// the clock it was given on, and the time zone, become seconds on the
// libraries' clock, their offset within -12..12 hours, and a problem code for
// instants that are missing or that a zone's clocks skip or repeat.
//
// Called by the Python layer on flat arrays of one length (it broadcasts and
// flattens the time and time-zone arguments first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "products/civil_time.h"
#include "products/time_reference.h"

namespace time_binding {

namespace py = pybind11;

// The time zone argument: a zone name, as the commands read it, or (None)
// hours per element.
inline tools::time_reference reference_of(const py::object& zone) {
    tools::time_reference reference;
    reference.type = tools::time_reference::kind::hours;
    if (zone.is_none()) return reference;
    const std::string name = py::cast<std::string>(zone);
    if (!tools::read_zone_name(name, reference)) {
        throw py::value_error("time_zone: '" + name +
                              "' is not a time-zone name of the system's database (such as Europe/Zurich or "
                              "America/New_York); give hours east of Greenwich as a number");
    }
    return reference;
}

// (seconds, utc, hours, zone) -> (seconds, time_zone, problem)
inline py::tuple library_instants(const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& seconds,
                                  bool utc,
                                  const py::array_t<float, py::array::c_style | py::array::forcecast>& hours,
                                  const py::object& zone) {
    const tools::time_reference reference = reference_of(zone);
    const py::ssize_t n = seconds.size();
    const bool per_element = reference.type == tools::time_reference::kind::hours && zone.is_none();
    if (per_element && hours.size() != n) throw py::value_error("time_zone: one value per instant expected");
    py::array_t<int64_t> out_seconds(n);
    py::array_t<float> out_zone(n);
    py::array_t<int32_t> out_problem(n);
    const int64_t* in = seconds.data();
    const float* h = hours.data();
    int64_t* s = out_seconds.mutable_data();
    float* z = out_zone.mutable_data();
    int32_t* p = out_problem.mutable_data();
    {
        py::gil_scoped_release unlocked;
        std::optional<tools::zone_clock> clock;
        if (reference.type == tools::time_reference::kind::zone) clock.emplace(*reference.zone);
        for (py::ssize_t i = 0; i < n; ++i) {
            const float offset = per_element ? h[i] : reference.hours;
            const tools::library_seconds got =
                tools::library_seconds_of(reference, offset, clock ? &*clock : nullptr, in[i], utc);
            s[i] = got.seconds;
            z[i] = got.time_zone;
            p[i] = static_cast<int32_t>(got.problem);
        }
    }
    return py::make_tuple(out_seconds, out_zone, out_problem);
}

// The same for instants given as six parts (year, month, day, hour, minute,
// second) on the reference's clock. Parts that name no instant (month 13, a
// year out of the libraries' range is still an instant) are handed on as they
// are, for the libraries to reject and say which part.
inline py::tuple library_parts(const py::array_t<int32_t, py::array::c_style | py::array::forcecast>& parts,
                               const py::array_t<float, py::array::c_style | py::array::forcecast>& hours,
                               const py::object& zone) {
    const tools::time_reference reference = reference_of(zone);
    const py::ssize_t n = parts.size() / 6;
    const bool per_element = reference.type == tools::time_reference::kind::hours && zone.is_none();
    if (per_element && hours.size() != n) throw py::value_error("time_zone: one value per instant expected");
    py::array_t<int32_t> out_parts({n, static_cast<py::ssize_t>(6)});
    py::array_t<float> out_zone(n);
    py::array_t<int32_t> out_problem(n);
    const int32_t* in = parts.data();
    const float* h = hours.data();
    int32_t* o = out_parts.mutable_data();
    float* z = out_zone.mutable_data();
    int32_t* p = out_problem.mutable_data();
    {
        py::gil_scoped_release unlocked;
        std::optional<tools::zone_clock> clock;
        if (reference.type == tools::time_reference::kind::zone) clock.emplace(*reference.zone);
        for (py::ssize_t i = 0; i < n; ++i) {
            const int32_t* t = in + 6 * i;
            const float offset = per_element ? h[i] : reference.hours;
            const tools::civil_time given{t[0], t[1], t[2], t[3], t[4], t[5]};
            const bool end_of_day = t[3] == 24 && t[4] == 0 && t[5] == 0;
            const bool instant = tools::is_civil_time(given) && (t[3] < 24 || end_of_day);
            tools::library_seconds got{0, offset, tools::instant_problem::none};
            const int64_t given_seconds = instant ? tools::to_time_point(given).time_since_epoch().count() : 0;
            if (instant) {
                got = tools::library_seconds_of(reference, offset, clock ? &*clock : nullptr, given_seconds, false);
            }
            int32_t* const to = o + 6 * i;
            if (got.problem != tools::instant_problem::none) {
                for (int k = 0; k < 6; ++k) to[k] = -1;
                z[i] = 0.0f;
            } else if (!instant || got.seconds == given_seconds) {
                // Parts that name no instant, or an instant the libraries take
                // as given (24:00:00 stays the end of its day).
                for (int k = 0; k < 6; ++k) to[k] = t[k];
                z[i] = instant ? got.time_zone : offset;
            } else {
                const tools::civil_time library =
                    tools::instant_after(tools::from_time_point(std::chrono::sys_seconds{std::chrono::seconds{got.seconds}}), 0);
                const int32_t values[6] = {library.year, library.month, library.day,
                                           library.hour, library.minute, library.second};
                for (int k = 0; k < 6; ++k) to[k] = values[k];
                z[i] = got.time_zone;
            }
            p[i] = static_cast<int32_t>(got.problem);
        }
    }
    return py::make_tuple(out_parts, out_zone, out_problem);
}

inline void add_time_functions(py::module_& m) {
    m.def("library_instants", &library_instants, py::arg("seconds"), py::arg("utc"), py::arg("hours"),
          py::arg("zone"));
    m.def("library_parts", &library_parts, py::arg("parts"), py::arg("hours"), py::arg("zone"));
}

}  // namespace time_binding
