// kestrum._kestrum: the batch loop over the kestrum export.
//
// Each element is one call of kestrum() with that element's values, exactly
// as a C caller would make it; its outputs are copied into the element's place
// in the result arrays. An element whose call returns a non-zero status gets
// NaN in its angles and air masses and -999 as its day of the year (the
// export's own value for a day that was not computed). The night flag is the
// commands' own test of a zenith angle held at 9 degrees below the horizon.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "kestrum.h"
#include "strided_batch.h"

namespace py = pybind11;

namespace {

void sun_positions(const py::tuple& shape_tuple, const py::array& latitude, const py::array& longitude,
                   const py::array& time_zone, const py::array& date_time, const py::array& pressure,
                   const py::array& temperature, const py::object& zenith, const py::object& azimuth,
                   const py::object& air_mass, const py::object& air_mass_pressure, const py::object& day_of_year,
                   const py::object& status, const py::object& far_below, int threads) {
    using namespace batch;
    const std::vector<std::ptrdiff_t> shape = batch_shape(shape_tuple);
    const strided_input lat = take_input<float>("latitude", latitude, shape);
    const strided_input lon = take_input<float>("longitude", longitude, shape);
    const strided_input tz = take_input<float>("time_zone", time_zone, shape);
    const time_input when = take_time(date_time, shape);
    const strided_input p = take_input<float>("pressure", pressure, shape);
    const strided_input t = take_input<float>("temperature", temperature, shape);
    const sun_columns out =
        take_sun_columns(zenith, azimuth, air_mass, air_mass_pressure, day_of_year, status, far_below, shape);
    const strided_input* const inputs[6] = {&lat, &lon, &tz, &when.array, &p, &t};

    // The inputs' data pointers as values of the loop, not reloaded per call.
    const char* const data[6] = {lat.data, lon.data, tz.data, when.array.data, p.data, t.data};
    const bool seconds = when.seconds;
    const std::ptrdiff_t part_stride = when.array.inner;
    auto body = [out, data, seconds, part_stride, clock = civil_reader{}, held = held_zenith{}](
                    std::ptrdiff_t i, const std::ptrdiff_t (&at)[6]) mutable {
        auto value = [&](int j) {
            float v;
            std::memcpy(&v, data[j] + at[j], sizeof v);
            return v;
        };
        const float location[3] = {value(0), value(1), value(2)};
        int32_t date[6];
        if (seconds) {
            int64_t s;
            std::memcpy(&s, data[3] + at[3], sizeof s);
            clock.parts(s, date);
        } else {
            for (int k = 0; k < 6; ++k) std::memcpy(&date[k], data[3] + at[3] + k * part_stride, sizeof date[k]);
        }
        const float weather[2] = {value(4), value(5)};
        float sun_angles[2], air_masses[2], surface[2], shadowband[3];
        int32_t day_numbers[2];
        const int32_t result =
            kestrum(location, date, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
        out.store(i, result, sun_angles, air_masses, day_numbers,
                  out.far_below && result == 0 ? held.at(weather[0], weather[1]) : 0.0f);
    };
    py::gil_scoped_release unlocked;
    for_each_block(shape, inputs, 1024, threads, body);
}

}  // namespace

PYBIND11_MODULE(_kestrum, m) {
    m.doc() = "Batch loop over the kestrum export (use kestrum.sun_position).";
    m.def("sun_positions", &sun_positions, py::arg("shape"), py::arg("latitude"), py::arg("longitude"),
          py::arg("time_zone"), py::arg("date_time"), py::arg("pressure"), py::arg("temperature"),
          py::arg("zenith"), py::arg("azimuth"), py::arg("air_mass"), py::arg("air_mass_pressure_corrected"),
          py::arg("day_of_year"), py::arg("status"), py::arg("sun_far_below"), py::arg("threads"));
    m.attr("max_threads") = products::max_batch_threads;
}
