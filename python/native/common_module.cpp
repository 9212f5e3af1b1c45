// _solar_common._native: what both Python modules take from the derived
// products rather than work out again: the table of the inputs the libraries
// check (with the words of their messages and the Python argument of each),
// the checks of a marlux call's inputs without computing a spectrum, and the
// time layer that turns the instants into what the libraries take.
#include <array>
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/input_checks.h"
#include "products/input_limits.h"
#include "products/time_reference.h"
#include "time_binding.h"

namespace py = pybind11;

namespace {

// One dict per checked input, in the order the messages give them.
py::list limits() {
    py::list out;
    for (const tools::input_limit& limit : tools::input_limits()) {
        py::dict entry;
        entry["model"] = limit.checked_by == tools::input_limit::source::model;
        entry["bit"] = limit.bit;
        entry["what"] = limit.what;
        entry["field"] = tools::field_name(limit.field);
        const char* keyword = tools::argument_name(limit, tools::front_end::python);
        entry["keyword"] = keyword == nullptr ? py::object(py::none()) : py::object(py::str(keyword));
        entry["verdict"] = tools::verdict_text(limit);
        out.append(entry);
    }
    return out;
}

tools::spectral_inputs spectral(int32_t units, float latitude, float longitude, float time_zone,
                                const std::array<int32_t, 6>& date_time, float pressure, float temperature,
                                float tilt, float aspect, float asymmetry, float aerosol_depth, float water) {
    tools::spectral_inputs in;
    in.units = units;
    in.position.location[0] = latitude;
    in.position.location[1] = longitude;
    in.position.location[2] = time_zone;
    for (int k = 0; k < 6; ++k) in.position.date_time[k] = date_time[k];
    in.position.weather[0] = pressure;
    in.position.weather[1] = temperature;
    in.surface[0] = tilt;
    in.surface[1] = aspect;
    in.atmosphere[1] = asymmetry;
    in.atmosphere[3] = aerosol_depth;
    in.atmosphere[4] = water;
    return in;
}

// The verdict on a marlux call's inputs: (the model's rejects_* bits, the
// position engine's mask with tilt and aspect).
py::tuple spectral_verdict(int32_t units, float latitude, float longitude, float time_zone,
                           const std::array<int32_t, 6>& date_time, float pressure, float temperature, float tilt,
                           float aspect, float asymmetry, float aerosol_depth, float water) {
    const tools::spectral_verdict verdict = tools::check_spectral_inputs(
        spectral(units, latitude, longitude, time_zone, date_time, pressure, temperature, tilt, aspect, asymmetry,
                 aerosol_depth, water));
    return py::make_tuple(verdict.model, verdict.engine);
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The derived products' table of checked inputs and their checks of a call's inputs.";
    m.def("limits", &limits);
    m.def("spectral_verdict", &spectral_verdict, py::arg("units"), py::arg("latitude"), py::arg("longitude"),
          py::arg("time_zone"), py::arg("date_time"), py::arg("pressure"), py::arg("temperature"), py::arg("tilt"),
          py::arg("aspect"), py::arg("asymmetry"), py::arg("aerosol_depth"), py::arg("water"));
    // A marlux status of the model's own checks, as the bit of that check.
    py::dict model_bits;
    model_bits[py::int_(MARLUX_BAD_UNITS)] = tools::rejects_units;
    model_bits[py::int_(MARLUX_BAD_AEROSOL_DEPTH)] = tools::rejects_aerosol_depth;
    model_bits[py::int_(MARLUX_BAD_WATER_VAPOUR)] = tools::rejects_water_vapour;
    model_bits[py::int_(MARLUX_BAD_ASYMMETRY)] = tools::rejects_asymmetry;
    m.attr("model_bit_of_status") = model_bits;
    m.attr("surface_bits") = KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT;
    // The time layer takes offsets up to this many hours east or west (and
    // hands the libraries one within their -12..12).
    m.attr("max_time_zone_hours") = tools::max_time_zone_hours;
    time_binding::add_time_functions(m);
}
