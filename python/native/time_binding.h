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
#include "products/option_messages.h"
#include "products/time_reference.h"

namespace time_binding {

namespace py = pybind11;

// The time zone argument: a zone name, as the commands read it, or (None)
// hours per element.
inline products::time_reference reference_of(const py::object& zone) {
    products::time_reference reference;
    reference.type = products::time_reference::kind::hours;
    if (zone.is_none()) return reference;
    const std::string name = py::cast<std::string>(zone);
    if (!products::read_zone_name(name, reference)) {
        throw py::value_error(products::unknown_zone_message("time_zone", name));
    }
    return reference;
}

// The clock of a batch's instants: a zone's (one clock kept from element to
// element) or hours per element.
class batch_clock {
public:
    batch_clock(const py::object& zone, const py::array_t<float, py::array::c_style | py::array::forcecast>& hours,
                py::ssize_t n)
        : reference_(reference_of(zone)), hours_(hours.data()) {
        if (reference_.type == products::time_reference::kind::zone) {
            clock_.emplace(*reference_.zone);
        } else if (hours.size() != n) {
            throw py::value_error("time_zone: one value per instant expected");
        }
    }
    float hours(py::ssize_t i) const { return clock_ ? 0.0f : hours_[i]; }
    products::library_seconds at(py::ssize_t i, int64_t seconds, bool utc) {
        return products::library_seconds_of(reference_, hours(i), clock_ ? &*clock_ : nullptr, seconds, utc);
    }

private:
    products::time_reference reference_;
    const float* hours_;
    std::optional<products::zone_clock> clock_;
};

// The outputs of both functions: the offset and the problem code per element.
struct zone_and_problem {
    explicit zone_and_problem(py::ssize_t n) : zone(n), problem(n), z(zone.mutable_data()), p(problem.mutable_data()) {}
    py::array_t<float> zone;
    py::array_t<int32_t> problem;
    float* z;
    int32_t* p;
};

// (seconds, utc, hours, zone) -> (seconds, time_zone, problem)
inline py::tuple library_instants(const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& seconds,
                                  bool utc,
                                  const py::array_t<float, py::array::c_style | py::array::forcecast>& hours,
                                  const py::object& zone) {
    const py::ssize_t n = seconds.size();
    batch_clock clock(zone, hours, n);
    py::array_t<int64_t> out_seconds(n);
    zone_and_problem out(n);
    const int64_t* in = seconds.data();
    int64_t* s = out_seconds.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t i = 0; i < n; ++i) {
            const products::library_seconds got = clock.at(i, in[i], utc);
            s[i] = got.seconds;
            out.z[i] = got.time_zone;
            out.p[i] = static_cast<int32_t>(got.problem);
        }
    }
    return py::make_tuple(out_seconds, out.zone, out.problem);
}

// The same for instants given as six parts (year, month, day, hour, minute,
// second) on the reference's clock. Parts that name no instant (month 13; a
// year out of the libraries' range is still an instant) are handed on as they
// are, for the libraries to reject and say which part.
inline py::tuple library_parts(const py::array_t<int32_t, py::array::c_style | py::array::forcecast>& parts,
                               const py::array_t<float, py::array::c_style | py::array::forcecast>& hours,
                               const py::object& zone) {
    const py::ssize_t n = parts.size() / 6;
    batch_clock clock(zone, hours, n);
    py::array_t<int32_t> out_parts({n, static_cast<py::ssize_t>(6)});
    zone_and_problem out(n);
    const int32_t* in = parts.data();
    int32_t* o = out_parts.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t i = 0; i < n; ++i) {
            const int32_t* t = in + 6 * i;
            const products::civil_time given{t[0], t[1], t[2], t[3], t[4], t[5]};
            const bool end_of_day = t[3] == 24 && t[4] == 0 && t[5] == 0;
            const bool instant = products::is_civil_time(given) && (t[3] < 24 || end_of_day);
            const int64_t given_seconds = instant ? products::to_time_point(given).time_since_epoch().count() : 0;
            const products::library_seconds got =
                instant ? clock.at(i, given_seconds, false) : products::library_seconds{0, clock.hours(i)};
            int32_t* const to = o + 6 * i;
            if (got.problem != products::instant_problem::none) {
                for (int k = 0; k < 6; ++k) to[k] = -1;
            } else if (!instant || got.seconds == given_seconds) {
                // Parts that name no instant, or an instant the libraries take
                // as given (24:00:00 stays the end of its day).
                for (int k = 0; k < 6; ++k) to[k] = t[k];
            } else {
                const products::civil_time library = products::instant_after(
                    products::from_time_point(std::chrono::sys_seconds{std::chrono::seconds{got.seconds}}), 0);
                const int32_t values[6] = {library.year, library.month, library.day,
                                           library.hour, library.minute, library.second};
                for (int k = 0; k < 6; ++k) to[k] = values[k];
            }
            out.z[i] = got.time_zone;
            out.p[i] = static_cast<int32_t>(got.problem);
        }
    }
    return py::make_tuple(out_parts, out.zone, out.problem);
}

inline void add_time_functions(py::module_& m) {
    m.def("library_instants", &library_instants, py::arg("seconds"), py::arg("utc"), py::arg("hours"),
          py::arg("zone"));
    m.def("library_parts", &library_parts, py::arg("parts"), py::arg("hours"), py::arg("zone"));
}

}  // namespace time_binding
