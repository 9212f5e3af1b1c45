// kestrum._common._native: what both Python modules take from the derived
// products rather than work out again: the table of the inputs the libraries
// check (with the words of their messages and the Python argument of each),
// the checks of a marlux call's inputs without computing a spectrum, and the
// time layer that turns the instants into what the libraries take.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/civil_time.h"
#include "products/input_checks.h"
#include "products/input_defaults.h"
#include "products/input_limits.h"
#include "products/input_messages.h"
#include "products/option_messages.h"
#include "products/time_reference.h"
#include "time_binding.h"

namespace py = pybind11;

namespace {

// One dict per checked input, in the order the messages give them.
py::list limits() {
    py::list out;
    for (const products::input_limit& limit : products::input_limits()) {
        py::dict entry;
        entry["model"] = limit.checked_by == products::input_limit::source::model;
        entry["bit"] = limit.bit;
        entry["what"] = limit.what;
        entry["field"] = products::field_name(limit.field);
        const char* keyword = products::argument_name(limit, products::front_end::python);
        entry["keyword"] = keyword == nullptr ? py::object(py::none()) : py::object(py::str(keyword));
        entry["verdict"] = products::verdict_text(limit);
        out.append(entry);
    }
    return out;
}

products::spectral_inputs spectral(int32_t units, float latitude, float longitude, float time_zone,
                                   const std::array<int32_t, 6>& date_time, float pressure, float temperature,
                                   float tilt, float aspect, float asymmetry, float aerosol_depth, float water) {
    products::spectral_inputs in;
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
    const products::spectral_verdict verdict =
        products::check_spectral_inputs(spectral(units, latitude, longitude, time_zone, date_time, pressure,
                                                 temperature, tilt, aspect, asymmetry, aerosol_depth, water));
    return py::make_tuple(verdict.model, verdict.engine);
}

// The values a message quotes, from the keyword arguments of status_message
// (None: not given, and left out of the lines), and the instant's argument
// as the lines name it ("time=2051-01-01T00:00:00", or "time").
products::quoted_inputs quoted(const py::dict& values, const py::object& time_parts, const py::object& time_text,
                               std::string& time_argument) {
    products::quoted_inputs q;
    const auto given = [&values](const char* name) { return values.contains(name) && !values[name].is_none(); };
    const auto set = [&](products::input_field field, const char* name, float& target) {
        if (given(name)) {
            target = py::cast<float>(values[name]);
        } else {
            q.not_given |= 1u << static_cast<unsigned>(field);
        }
    };
    set(products::input_field::time_zone, "time_zone", q.time_zone);
    set(products::input_field::latitude, "latitude", q.latitude);
    set(products::input_field::longitude, "longitude", q.longitude);
    set(products::input_field::temperature, "temperature", q.temperature);
    set(products::input_field::pressure, "pressure", q.pressure);
    set(products::input_field::tilt, "tilt", q.model.tilt);
    set(products::input_field::aspect, "aspect", q.model.aspect);
    set(products::input_field::aerosol_depth, "aerosol_depth", q.model.aerosol_depth);
    set(products::input_field::water_vapour, "water_vapour", q.model.water_vapour);
    set(products::input_field::asymmetry, "asymmetry", q.model.asymmetry);
    if (given("units")) {
        q.model.units = py::cast<int32_t>(values["units"]);
    } else {
        q.not_given |= 1u << static_cast<unsigned>(products::input_field::units);
    }
    if (time_parts.is_none()) {
        for (const auto part :
             {products::input_field::year, products::input_field::month, products::input_field::day,
              products::input_field::hour, products::input_field::minute, products::input_field::second}) {
            q.not_given |= 1u << static_cast<unsigned>(part);
        }
        time_argument = "time";
    } else {
        const auto parts = py::cast<std::array<int32_t, 6>>(time_parts);
        q.time = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
        time_argument = "time=" + py::cast<std::string>(time_text);
    }
    return q;
}

// The lines of a kestrum status, composed as the commands' are.
std::vector<std::string> position_lines(int32_t status, const py::dict& values, const py::object& time_parts,
                                        const py::object& time_text) {
    std::string time_argument;
    const products::quoted_inputs q = quoted(values, time_parts, time_text, time_argument);
    return products::position_status_lines(status, q, products::front_end::python, time_argument);
}

// The lines of a marlux call's verdict (the model's rejects_* bits and the
// engine's mask); `status` names the failure when no line does.
std::vector<std::string> spectral_lines(int32_t status, uint32_t model_bits, int32_t engine_mask,
                                        const py::dict& values, const py::object& time_parts,
                                        const py::object& time_text) {
    std::string time_argument;
    const products::quoted_inputs q = quoted(values, time_parts, time_text, time_argument);
    products::spectral_verdict verdict;
    verdict.model = model_bits;
    verdict.engine = engine_mask;
    std::vector<std::string> lines =
        products::spectral_verdict_lines(verdict, q, products::front_end::python, time_argument);
    if (lines.empty() && status != 0) {
        lines.push_back("the spectral library failed with status " + std::to_string(status));
    }
    return lines;
}

// The seconds east of UTC of an instant's offset ("Z", "+02:00"), read as
// the commands read it; ValueError naming the offset for any other text.
int32_t offset_seconds(const std::string& text) {
    std::string why;
    const auto seconds = products::parse_offset(text, why);
    if (!seconds) throw py::value_error(why);
    return *seconds;
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The derived products' table of checked inputs and their checks of a call's inputs.";
    m.def("limits", &limits);
    m.def("offset_seconds", &offset_seconds, py::arg("text"));
    m.def("not_finite_message", &products::not_finite_message, py::arg("argument"), py::arg("value"));
    m.def("missing_time_line", &products::missing_time_line);
    m.def("unclear_time_line", &products::unclear_time_line, py::arg("time_argument"), py::arg("zone_name"));
    m.def("position_lines", &position_lines, py::arg("status"), py::arg("values"), py::arg("time_parts"),
          py::arg("time_text"));
    m.def("spectral_lines", &spectral_lines, py::arg("status"), py::arg("model_bits"), py::arg("engine_mask"),
          py::arg("values"), py::arg("time_parts"), py::arg("time_text"));
    m.def("spectral_verdict", &spectral_verdict, py::arg("units"), py::arg("latitude"), py::arg("longitude"),
          py::arg("time_zone"), py::arg("date_time"), py::arg("pressure"), py::arg("temperature"), py::arg("tilt"),
          py::arg("aspect"), py::arg("asymmetry"), py::arg("aerosol_depth"), py::arg("water"));
    // A marlux status of the model's own checks, as the bit of that check.
    py::dict model_bits;
    model_bits[py::int_(MARLUX_BAD_UNITS)] = products::rejects_units;
    model_bits[py::int_(MARLUX_BAD_AEROSOL_DEPTH)] = products::rejects_aerosol_depth;
    model_bits[py::int_(MARLUX_BAD_WATER_VAPOUR)] = products::rejects_water_vapour;
    model_bits[py::int_(MARLUX_BAD_ASYMMETRY)] = products::rejects_asymmetry;
    m.attr("model_bit_of_status") = model_bits;
    m.attr("surface_bits") = KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT;
    // The time layer takes offsets up to this many hours east or west (and
    // hands the libraries one within their -12..12).
    m.attr("max_time_zone_hours") = products::max_time_zone_hours;
    // The most threads one batch may ask for, and a tracker's settings where
    // the caller gives none (the ground coverage ratio aside: without one,
    // the Python package does not backtrack).
    m.attr("max_threads") = products::max_batch_threads;
    const products::tracker_axis& tracker = products::default_tracker_axis;
    py::dict tracker_defaults;
    tracker_defaults["axis_azimuth"] = tracker.axis_azimuth;
    tracker_defaults["axis_tilt"] = tracker.axis_tilt;
    tracker_defaults["max_angle"] = tracker.max_angle;
    tracker_defaults["cross_axis_slope"] = tracker.cross_axis_slope;
    tracker_defaults["stow_angle"] = tracker.stow_angle;
    m.attr("tracker_defaults") = tracker_defaults;
    time_binding::add_time_functions(m);
}
