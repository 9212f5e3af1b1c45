// marlux._marlux: the batch loop over the marlux export.
//
// Each element is one call of marlux() with that element's values, exactly as
// a C caller would make it. The export overwrites its surface argument (tilt
// and aspect come back as 0 and 180), so every call gets its own fresh copy of
// the element's tilt and aspect; the caller's arrays are only ever read.
//
// The spectra are written by the call straight into the element's row of the
// result arrays. An element whose call returns a non-zero status gets NaN in
// all its spectra, angles and air masses and -999 as its day of the year.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "products/bifacial_rows.h"
#include "products/broadband.h"
#include "products/horizon_profile.h"
#include "products/measured_sky.h"
#include "products/model_tables.h"
#include "products/plane_parts.h"
#include "marlux.h"
#include "strided_batch.h"
#include "pv_binding.h"
#include "photon_binding.h"

namespace py = pybind11;

namespace {

constexpr float not_computed = std::numeric_limits<float>::quiet_NaN();

// Where a result is not kept, the call writes into the element's scratch row.
struct spectrum_outputs {
    // Each spectrum pointer is either null, when the caller does not keep that result, or the
    // start of consecutive rows of MARLUX_BANDS floats, one row per element.
    float* diffuse;
    float* direct;
    float* extraterrestrial;
    float* global;
    float* spectral_axis;
    batch::sun_columns sun;
};

// Where the measured sky of each element goes (null: not kept).
struct sky_outputs {
    bool* measured;
    double* clearness;
    uint32_t* flags;
};

// The element's spectra under its measured sky, as the marlux command makes
// them for an hour of a weather file: the horizontal clear sky in energy
// units, the file's components on it (products::measure_hour) on the
// element's plane (`surface`; single-axis rows turned toward the sun), under
// the skyline of `horizon` when there is one, then the unit system's
// factors; without `apply` only the clearness of the clear sky. Where the
// clear sky stands (a fault flagged, or a rejected element) the rows are
// left as the export wrote them. True where the rows carry the measured sky,
// and `blocked` then says whether the skyline hid the sun.
bool measured_sky(int32_t status, int32_t units, const float location[3], const int32_t date[6],
                  const float weather[2], const float surface[2], const products::tracker_frame* tracker,
                  const products::horizon_profile* horizon, const float atmosphere[5], const float ground[12],
                  const products::measured_irradiance& file, bool apply, float* const rows[5],
                  const sky_outputs& out, std::ptrdiff_t i, bool& blocked, products::measured_hour* kept = nullptr) {
    if (kept != nullptr) kept->used = false;
    bool used = false;
    blocked = false;
    double clearness = std::numeric_limits<double>::quiet_NaN();
    uint32_t flags = 0;
    if (status == 0) {
        float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
            axis[MARLUX_BANDS], sun_angles[2], air_masses[2], shadowband[3];
        int32_t day_numbers[2];
        float level[2] = {0.0f, 180.0f};
        if (marlux(MARLUX_UNITS_ENERGY, location, date, weather, level, atmosphere, ground, diffuse, direct,
                   extraterrestrial, global, axis, sun_angles, air_masses, day_numbers, shadowband) == 0) {
            products::spectral_inputs inputs;
            inputs.units = MARLUX_UNITS_ENERGY;
            std::copy_n(location, 3, inputs.position.location);
            std::copy_n(date, 6, inputs.position.date_time);
            std::copy_n(weather, 2, inputs.position.weather);
            inputs.surface[0] = surface[0];
            inputs.surface[1] = surface[1];
            if (tracker != nullptr) {
                const products::tracked_surface aimed = products::surface_facing(*tracker, sun_angles[0], sun_angles[1]);
                inputs.surface[0] = aimed.tilt;
                inputs.surface[1] = aimed.aspect;
            }
            const double normal = products::broadband_total(axis, extraterrestrial, MARLUX_BANDS);
            const double horizontal = products::horizontal_extraterrestrial(normal, sun_angles[0]);
            if (!apply) {
                // The clear sky, with the clearness of the measured global.
                if (horizontal > 0.0 && !std::isnan(file.global)) clearness = file.global / horizontal;
                if (out.measured != nullptr) out.measured[i] = false;
                if (out.clearness != nullptr) out.clearness[i] = clearness;
                if (out.flags != nullptr) out.flags[i] = 0;
                return false;
            }
            products::measured_hour own;
            products::measured_hour& hour = kept != nullptr ? *kept : own;
            products::measure_hour(inputs, ground, {axis, direct, diffuse, global, extraterrestrial, sun_angles},
                                   horizontal, file, hour, horizon);
            used = hour.used;
            blocked = hour.horizon.blocked;
            clearness = hour.sky.clearness;
            flags = hour.sky.flags;
            if (used) {
                std::copy_n(hour.direct, MARLUX_BANDS, rows[1]);
                std::copy_n(hour.diffuse_surface, MARLUX_BANDS, rows[0]);
                std::copy_n(hour.global_surface, MARLUX_BANDS, rows[3]);
                for (int r : {0, 1, 3}) products::energy_to_units(units, rows[r]);
            }
        }
    }
    if (out.measured != nullptr) out.measured[i] = used;
    if (out.clearness != nullptr) out.clearness[i] = clearness;
    if (out.flags != nullptr) out.flags[i] = flags;
    return used;
}

// Bifacial rows for a whole batch: their layout, checked, and the front's
// ground term.
struct row_settings {
    products::row_layout layout;
    bool front_sees_rows = false;
};

row_settings rows_of(double width, double gcr, double height, const std::string& front_ground,
                     double largest_rotation) {
    row_settings rows;
    rows.layout = {width, gcr, height};
    const products::row_names names{"row_width", "gcr", "row_height"};
    std::vector<std::string> problems = products::row_layout_problems(rows.layout, largest_rotation, names);
    if (front_ground == "rows") {
        rows.front_sees_rows = true;
    } else if (front_ground != "plane") {
        problems.push_back("front_ground=" + front_ground + ": the front's ground is 'plane' or 'rows'");
    }
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
        throw py::value_error(text);
    }
    return rows;
}

// These numbers index taken, inputs and the at offsets alike, so a new input must be added at the
// same place in each list. input_count has to stay last because it sizes those arrays.
enum input_slot {
    in_units, in_latitude, in_longitude, in_time_zone, in_time, in_pressure, in_temperature, in_tilt, in_aspect,
    in_angstrom, in_asymmetry, in_ozone, in_aerosol_depth, in_water, in_ground, input_count
};

void spectra(const py::tuple& shape_tuple, const py::array& units, const py::array& latitude,
             const py::array& longitude, const py::array& time_zone, const py::array& date_time,
             const py::array& pressure, const py::array& temperature, const py::array& tilt,
             const py::array& aspect, const py::array& angstrom, const py::array& asymmetry,
             const py::array& ozone, const py::array& aerosol_depth, const py::array& water,
             const py::array& ground_reflectance, const py::object& diffuse, const py::object& direct,
             const py::object& extraterrestrial, const py::object& global, const py::object& spectral_axis,
             const py::object& zenith, const py::object& azimuth, const py::object& air_mass,
             const py::object& air_mass_pressure, const py::object& day_of_year, const py::object& status,
             const py::object& far_below, const products::tracker_frame* tracker,
             const products::horizon_profile* horizon, const py::object& horizon_blocked, const row_settings* rows,
             const py::object& rear, const py::object& rear_ground, int threads,
             const py::object& measured, const py::object& sky_measured, const py::object& clearness,
             const py::object& sky_flags, bool sky_apply) {
    using namespace batch;
    const std::vector<std::ptrdiff_t> shape = batch_shape(shape_tuple);
    const time_input when = take_time(date_time, shape);
    const strided_input taken[input_count] = {
        take_input<int32_t>("units", units, shape),
        take_input<float>("latitude", latitude, shape),
        take_input<float>("longitude", longitude, shape),
        take_input<float>("time_zone", time_zone, shape),
        when.array,
        take_input<float>("pressure", pressure, shape),
        take_input<float>("temperature", temperature, shape),
        take_input<float>("tilt", tilt, shape),
        take_input<float>("aspect", aspect, shape),
        take_input<float>("angstrom", angstrom, shape),
        take_input<float>("asymmetry", asymmetry, shape),
        take_input<float>("ozone", ozone, shape),
        take_input<float>("aerosol_depth", aerosol_depth, shape),
        take_input<float>("water", water, shape),
        take_input<float>("ground_reflectance", ground_reflectance, shape, 12),
    };
    const spectrum_outputs out{take_output<float>("diffuse", diffuse, shape, MARLUX_BANDS),
                               take_output<float>("direct", direct, shape, MARLUX_BANDS),
                               take_output<float>("extraterrestrial", extraterrestrial, shape, MARLUX_BANDS),
                               take_output<float>("global", global, shape, MARLUX_BANDS),
                               take_output<float>("spectral_axis", spectral_axis, shape, MARLUX_BANDS),
                               take_sun_columns(zenith, azimuth, air_mass, air_mass_pressure, day_of_year,
                                                status, far_below, shape)};
    // The measured sky of each element (global, direct normal, diffuse and
    // the precision of each, W/m2), or none: the clear sky.
    static const double no_sky[6] = {0, 0, 0, 0, 0, 0};
    strided_input sky_input;
    sky_input.data = reinterpret_cast<const char*>(no_sky);
    sky_input.strides.assign(shape.size(), 0);
    sky_input.inner = sizeof(double);
    const bool with_sky = !measured.is_none();
    if (with_sky) sky_input = take_input<double>("measured", py::reinterpret_borrow<py::array>(measured), shape, 6);
    const sky_outputs sky_out{take_output<bool>("sky_measured", sky_measured, shape),
                              take_output<double>("clearness", clearness, shape),
                              take_output<uint32_t>("sky_flags", sky_flags, shape)};
    bool* const blocked_out = take_output<bool>("horizon_blocked", horizon_blocked, shape);
    float* const rear_out = take_output<float>("rear", rear, shape, MARLUX_BANDS);
    float* const rear_ground_out = take_output<float>("rear_ground", rear_ground, shape, MARLUX_BANDS);
    const strided_input* const inputs[input_count + 1] = {
        &taken[0], &taken[1], &taken[2], &taken[3], &taken[4], &taken[5],  &taken[6], &taken[7],
        &taken[8], &taken[9], &taken[10], &taken[11], &taken[12], &taken[13], &taken[14], &sky_input};

    struct scratch_rows {
        float rows[5][MARLUX_BANDS];
    };
    auto body = [out, &inputs, &when, tracker, horizon, blocked_out, rows, rear_out, rear_ground_out, with_sky,
                 sky_apply, sky_out, scratch = scratch_rows{}, clock = civil_reader{},
                 held = held_zenith{}](std::ptrdiff_t i, const std::ptrdiff_t (&at)[input_count + 1]) mutable {
        auto value = [&](int slot, int k = 0) { return read<float>(*inputs[slot], at[slot], k); };
        const int32_t unit_system = read<int32_t>(*inputs[in_units], at[in_units]);
        const float location[3] = {value(in_latitude), value(in_longitude), value(in_time_zone)};
        int32_t date[6];
        read_time(when, at[in_time], clock, date);
        const float weather[2] = {value(in_pressure), value(in_temperature)};
        const float atmosphere[5] = {value(in_angstrom), value(in_asymmetry), value(in_ozone),
                                     value(in_aerosol_depth), value(in_water)};
        float ground[12];
        for (int k = 0; k < 12; ++k) ground[k] = value(in_ground, k);

        const std::ptrdiff_t row = i * MARLUX_BANDS;
        float* const spectrum_rows[5] = {
            out.diffuse ? out.diffuse + row : scratch.rows[0],
            out.direct ? out.direct + row : scratch.rows[1],
            out.extraterrestrial ? out.extraterrestrial + row : scratch.rows[2],
            out.global ? out.global + row : scratch.rows[3],
            out.spectral_axis ? out.spectral_axis + row : scratch.rows[4],
        };
        float sun_angles[2], air_masses[2], shadowband[3];
        int32_t day_numbers[2];
        // Under a horizon profile, single-axis rows first turn toward the sun
        // as tracked_spectrum turns them (the level surface where no sun is
        // known), then the call takes the skyline into account.
        products::horizon_outcome outcome;
        const auto call = [&](const products::horizon_profile* skyline) {
            float surface[2] = {value(in_tilt), value(in_aspect)};  // overwritten by the call
            if (skyline != nullptr && tracker != nullptr) {
                const products::tracked_sun sun = products::track_sun(*tracker, location, date, weather);
                surface[0] = sun.status == 0 ? sun.surface.tilt : 0.0f;
                surface[1] = sun.status == 0 ? sun.surface.aspect : 180.0f;
            }
            const int32_t status =
                skyline != nullptr
                    ? products::spectrum_under_horizon(*skyline, unit_system, location, date, weather, surface,
                                                       atmosphere, ground, spectrum_rows[0], spectrum_rows[1],
                                                       spectrum_rows[2], spectrum_rows[3], spectrum_rows[4],
                                                       sun_angles, air_masses, day_numbers, shadowband, &outcome)
                // Single-axis rows: the surface from the sun's position, then the call.
                : tracker != nullptr
                    ? products::tracked_spectrum(*tracker, unit_system, location, date, weather, atmosphere, ground,
                                                 spectrum_rows[0], spectrum_rows[1], spectrum_rows[2],
                                                 spectrum_rows[3], spectrum_rows[4], sun_angles, air_masses,
                                                 day_numbers, shadowband)
                    : marlux(unit_system, location, date, weather, surface, atmosphere, ground, spectrum_rows[0],
                             spectrum_rows[1], spectrum_rows[2], spectrum_rows[3], spectrum_rows[4], sun_angles,
                             air_masses, day_numbers, shadowband);
            if (status != 0) {
                for (float* r : spectrum_rows) std::fill(r, r + MARLUX_BANDS, not_computed);
            }
            return status;
        };
        // A measured sky under a skyline reshapes the clear sky of the open
        // site, and the skyline then acts on the measured sky's parts
        // (measured_sky): the call under the skyline is made only where the
        // clear sky stands.
        const bool skyline_after = horizon != nullptr && with_sky && sky_apply;
        int32_t result = call(skyline_after ? nullptr : horizon);
        // The element's measured sky, kept for its rows.
        products::measured_hour hour;
        if (with_sky) {
            products::measured_irradiance file;
            double* const fields[6] = {&file.global, &file.direct_normal, &file.diffuse, &file.global_resolution,
                                       &file.direct_resolution, &file.diffuse_resolution};
            for (int k = 0; k < 6; ++k) *fields[k] = read<double>(*inputs[input_count], at[input_count], k);
            const float level[2] = {0.0f, 180.0f};
            const float plane[2] = {value(in_tilt), value(in_aspect)};
            bool behind = false;
            const bool used =
                measured_sky(result, unit_system, location, date, weather, tracker != nullptr ? level : plane,
                             tracker, horizon, atmosphere, ground, file, sky_apply, spectrum_rows, sky_out, i, behind,
                             rows != nullptr ? &hour : nullptr);
            if (skyline_after && result == 0) {
                if (used) {
                    outcome.blocked = behind;
                } else {
                    result = call(horizon);
                }
            }
        }
        // Bifacial rows: the rear (and, asked, the front's ground as the rows
        // see it) from the same inputs and under the same sky (the measured
        // one where it stands, the skyline), as the marlux command computes them.
        if (rows != nullptr && rear_out != nullptr) {
            if (result == 0) {
                products::bifacial_rows settings;
                settings.layout = rows->layout;
                settings.front_sees_rows = rows->front_sees_rows;
                if (tracker != nullptr) {
                    settings.tracked = true;
                    settings.axis = tracker->axis;
                } else {
                    settings.tilt = value(in_tilt);
                    settings.aspect = value(in_aspect);
                }
                products::spectral_inputs both;
                both.units = unit_system;
                std::copy(location, location + 3, both.position.location);
                std::copy(date, date + 6, both.position.date_time);
                std::copy(weather, weather + 2, both.position.weather);
                std::copy(atmosphere, atmosphere + 5, both.atmosphere);
                products::row_sky sky;
                if (hour.used) {
                    // The open site's measured sky: the rows apply the skyline themselves.
                    sky.direct = hour.direct_open;
                    sky.diffuse = hour.diffuse_open;
                }
                sky.horizon = horizon;
                products::row_spectra sides;
                products::rows_spectra(settings, both, ground, sides, sky);
                std::copy_n(sides.rear, MARLUX_BANDS, rear_out + row);
                if (rear_ground_out != nullptr) std::copy_n(sides.rear_ground, MARLUX_BANDS, rear_ground_out + row);
                if (settings.front_sees_rows) {
                    std::copy_n(sides.front_diffuse, MARLUX_BANDS, spectrum_rows[0]);
                    std::copy_n(sides.front_global, MARLUX_BANDS, spectrum_rows[3]);
                }
            } else {
                std::fill(rear_out + row, rear_out + row + MARLUX_BANDS, not_computed);
                if (rear_ground_out != nullptr) {
                    std::fill(rear_ground_out + row, rear_ground_out + row + MARLUX_BANDS, not_computed);
                }
            }
        }
        if (blocked_out != nullptr) blocked_out[i] = result == 0 && outcome.blocked;
        out.sun.store(i, result, sun_angles, air_masses, day_numbers,
                      out.sun.far_below && result == 0 ? held.at(weather[0], weather[1]) : 0.0f);
    };
    py::gil_scoped_release unlocked;
    for_each_block(shape, inputs, 16, threads, body);
}

// Integrates each row of `spectrum` over the wavelengths of the same row of
// `axis`: the marlux command's own broadband total.
py::array_t<double> broadband_totals(const py::array_t<float, py::array::c_style | py::array::forcecast>& axis,
                                     const py::array_t<float, py::array::c_style | py::array::forcecast>& spectrum) {
    if (axis.ndim() < 1 || axis.shape(axis.ndim() - 1) != MARLUX_BANDS) {
        throw py::value_error("the spectral axis must have a last axis of 122 bands");
    }
    bool same = axis.ndim() == spectrum.ndim();
    for (py::ssize_t d = 0; same && d < axis.ndim(); ++d) same = axis.shape(d) == spectrum.shape(d);
    if (!same) throw py::value_error("the spectrum and its axis must have the same shape");
    std::vector<py::ssize_t> shape(axis.shape(), axis.shape() + axis.ndim() - 1);
    py::array_t<double> totals(shape);
    const py::ssize_t rows = axis.size() / MARLUX_BANDS;
    const float* w = axis.data();
    const float* v = spectrum.data();
    double* out = totals.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t r = 0; r < rows; ++r, w += MARLUX_BANDS, v += MARLUX_BANDS) {
            out[r] = products::broadband_total(w, v, MARLUX_BANDS);
        }
    }
    return totals;
}

// The spectral axis of unit system `units`, as the export writes it.
py::array_t<float> band_axis(int32_t units) {
    py::array_t<float> axis(MARLUX_BANDS);
    if (!products::band_axis(units, axis.mutable_data())) throw py::value_error("no such unit system");
    return axis;
}

// The wavelengths at which a single reflectance value is given to the model.
py::array_t<float> reflectance_wavelengths() {
    py::array_t<float> wavelengths(6);
    std::copy_n(products::reflectance_table_wavelengths(), 6, wavelengths.mutable_data());
    return wavelengths;
}

// A horizon profile from arrays of azimuth and elevation (degrees), read by
// the derived library's own rules; ValueError with its message otherwise.
products::horizon_profile horizon_profile(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& azimuth,
    const py::array_t<double, py::array::c_style | py::array::forcecast>& elevation) {
    if (azimuth.ndim() != 1 || elevation.ndim() != 1 || azimuth.size() != elevation.size()) {
        throw py::value_error("horizon: azimuth and elevation must be two one-dimensional arrays of one length");
    }
    std::string why;
    auto profile = products::horizon_from_points(azimuth.data(), elevation.data(),
                                                 static_cast<std::size_t>(azimuth.size()), "horizon", why);
    if (!profile) throw py::value_error(why);
    return std::move(*profile);
}

}  // namespace

PYBIND11_MODULE(_marlux, m) {
    m.doc() = "Batch loop over the marlux export (use marlux.spectrum).";
    pv_binding::define(m);
    photon_binding::define(m);
    m.def("spectra", &spectra, py::arg("shape"), py::arg("units"), py::arg("latitude"), py::arg("longitude"),
          py::arg("time_zone"), py::arg("date_time"), py::arg("pressure"), py::arg("temperature"), py::arg("tilt"),
          py::arg("aspect"), py::arg("angstrom"), py::arg("asymmetry"), py::arg("ozone"),
          py::arg("aerosol_depth"), py::arg("water"), py::arg("ground_reflectance"), py::arg("diffuse"),
          py::arg("direct"), py::arg("extraterrestrial"), py::arg("global_"), py::arg("spectral_axis"),
          py::arg("zenith"), py::arg("azimuth"), py::arg("air_mass"), py::arg("air_mass_pressure_corrected"),
          py::arg("day_of_year"), py::arg("status"), py::arg("sun_far_below"), py::arg("tracker").none(true),
          py::arg("horizon").none(true), py::arg("horizon_blocked").none(true), py::arg("rows").none(true),
          py::arg("rear").none(true), py::arg("rear_ground").none(true), py::arg("threads"),
          py::arg("measured") = py::none(), py::arg("sky_measured") = py::none(),
          py::arg("clearness") = py::none(), py::arg("sky_flags") = py::none(), py::arg("sky_apply") = true);
    py::class_<row_settings>(m, "Rows", "Bifacial rows' layout, checked (use rows=).")
        .def(py::init(&rows_of), py::arg("width"), py::arg("gcr"), py::arg("height"), py::arg("front_ground"),
             py::arg("largest_rotation"));
    py::class_<products::horizon_profile>(m, "HorizonProfile", "A horizon profile, checked (use horizon=).")
        .def_property_readonly("azimuth", [](const products::horizon_profile& p) {
            return py::array_t<double>(static_cast<py::ssize_t>(p.azimuth.size()), p.azimuth.data());
        })
        .def_property_readonly("elevation", [](const products::horizon_profile& p) {
            return py::array_t<double>(static_cast<py::ssize_t>(p.elevation.size()), p.elevation.data());
        });
    m.def("horizon_profile", &horizon_profile, py::arg("azimuth"), py::arg("elevation"));
    m.def("broadband_totals", &broadband_totals, py::arg("axis"), py::arg("spectrum"));
    m.def("band_axis", &band_axis, py::arg("units"));
    m.def("reflectance_wavelengths", &reflectance_wavelengths);
}
