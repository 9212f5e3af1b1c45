/*
 * Turns one instant's inputs into a row of broadband totals and, on request, the band-by-band
 * spectra behind them, then writes both as CSV and prepares the row's values for daily sums.
 * compute_irradiance does the modelling and leaves its results in an irradiance_instant;
 * append_irradiance_row and daily_components only read that. Which values a row has is decided by
 * the settings, not by the instant, so the header, row and daily functions must test the same
 * settings in the same order. The totals come from spectra in energy units, whatever units the
 * request asks for; the unit conversion touches only the spectra handed out. A rejected instant
 * comes back with a nonzero status, which callers have to check before using its totals.
 */
#include "irradiance_series.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "products/broadband.h"
#include "products/capped_sun.h"
#include "products/plane_parts.h"
#include "products/model_tables.h"
#include "products/number_text.h"
#include "position_series.h"
#include "products/time_reference.h"
#include "number_format.h"

namespace tools {

namespace {

// Writes its own leading comma, so it can't be used for the first column. The sums are made in
// double and narrowed to float only here, for the text.
void append_total(std::string& out, double value) {
    out += ',';
    append_float(out, static_cast<float>(value));
}

// The shortest decimal that reads back as the double.
void append_double(std::string& out, double value) { products::append_shortest(out, value); }

// The double nearest to the float's shortest decimal, not the widened float: 0.1f gives 0.1, where
// a plain cast would give 0.10000000149.
double shortest_decimal(float value) { return products::shortest_double(value); }

// Any value other than the two photon units, the energy unit included, gets the watt suffix.
const char* irradiance_unit_suffix(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_PHOTONS: return "photons_cm2_s_um";
        case MARLUX_UNITS_PHOTON_ENERGY: return "photons_cm2_s_eV";
        default: return "W_m2_um";
    }
}

}  // namespace

// A single-axis tracker counts as tilted even at moments when it lies flat, so its surface columns
// stay for the whole series. The test is a negated range: a negative or NaN tilt also counts as
// tilted and so reaches the library as given instead of being replaced by 0. A tilt of 0.0001f is
// horizontal, as that float lies just below the double 0.0001.
bool surface_is_tilted(const spectrum_request& request) {
    if (request.single_axis) return true;
    return !(request.tilt >= 0.0f && static_cast<double>(request.tilt) <= 0.0001);
}

// Works in layers: the horizontal clear sky first, then the surface, then the measured sky over
// both, then the bifacial rows, and last the totals and the spectra in the request's units. Each
// layer needs the one before it. The pointer arguments are optional outputs, null when not wanted;
// `spectra` is appended to, while `chosen` and `chosen_rear` are overwritten. An error from any
// layer returns at once with its status, leaving the later fields as they were initialised.
irradiance_instant compute_irradiance(const irradiance_settings& settings, const spectrum_request& request,
                                      int offset_minutes, std::string* spectra, float* surface_global,
                                      spectrum_result* chosen, const products::measured_irradiance* measured,
                                      rear_spectra* chosen_rear) {
    const site_inputs& at = request.site;
    irradiance_instant row;
    row.time = at.time;
    row.offset_minutes = offset_minutes;
    // Taken from the settings and not from this instant's request, as the header and the row
    // writer do, so that the columns and the values agree.
    const bool tilted = surface_is_tilted(settings.request);
    const bool measured_sky = measured != nullptr && settings.sky == irradiance_settings::sky_kind::measured;
    // A horizontal surface is computed as given, so the library checks its
    // aspect as it does for one instant.
    spectrum_request horizontal = request;
    if (tilted) {
        horizontal.tilt = 0.0f;
        horizontal.aspect = 180.0f;
        horizontal.track = false;
    }
    // Under a horizon profile a measured sky reshapes the clear sky of the
    // open site, and the skyline then acts on the measured sky's parts
    // (measure_hour): the clear spectra are taken without it.
    const bool skyline_after = measured_sky && request.horizon != nullptr;
    if (skyline_after) horizontal.horizon.reset();
    // Needed even for a tilted surface: it gives the horizontal totals, the sun angles that aim
    // the tracker and the clear sky that a measured one reshapes.
    const spectrum_result flat = compute_spectrum(horizontal, MARLUX_UNITS_ENERGY);
    // The sun's position is filled in before the status check, so a rejected row still carries
    // what the model returned for it.
    row.zenith = flat.sun_angles[0];
    row.azimuth = flat.sun_angles[1];
    row.far_below = products::is_capped(row.zenith, products::capped_zenith(at.pressure, at.temperature));
    if (flat.status != 0) {
        row.status = flat.status;
        return row;
    }
    row.horizon_blocked = flat.horizon.blocked;
    row.extraterrestrial = products::broadband_total(flat.axis, flat.extraterrestrial, MARLUX_BANDS);
    row.direct_normal = products::broadband_total(flat.axis, flat.direct, MARLUX_BANDS);
    row.diffuse_horizontal = products::broadband_total(flat.axis, flat.diffuse, MARLUX_BANDS);
    row.global_horizontal = products::broadband_total(flat.axis, flat.global, MARLUX_BANDS);
    row.extraterrestrial_horizontal = products::horizontal_extraterrestrial(row.extraterrestrial, flat.sun_angles[0]);
    // NaN stands for no clearness and is written as an empty field. The index needs a measured
    // global and a sun that gives light on the horizontal, which also keeps the division from a
    // zero divisor: 450 W/m2 measured under 900 W/m2 extraterrestrial gives 0.5. It is worked out
    // whenever a measurement is passed in, even if the settings keep the clear sky.
    row.clearness = std::nan("");
    if (measured != nullptr && row.extraterrestrial_horizontal > 0.0 && !std::isnan(measured->global)) {
        row.clearness = measured->global / row.extraterrestrial_horizontal;
    }

    // A copy, because the tracker writes this instant's tilt and aspect into it; the later steps
    // must use `surface`, not `request`, for the orientation.
    spectrum_request surface = request;
    if (skyline_after) surface.horizon.reset();
    if (settings.request.single_axis) {
        const auto aimed = aim_tracker(settings.request.tracker, flat.sun_angles[0], flat.sun_angles[1],
                                       surface.tilt, surface.aspect);
        row.tracker_rotation = static_cast<float>(aimed.rotation);
        row.surface_tilt = surface.tilt;
        row.surface_aspect = surface.aspect;
    }
    spectrum_result on_surface;
    // Points to the energy spectrum the surface receives, and is moved on as the layers replace
    // it: flat, on_surface, measured_flat or front_of_rows. Everything it can point to is declared
    // at function level, outside the blocks that fill it, so that it stays valid to the end.
    const spectrum_result* energy = &flat;
    if (tilted) {
        on_surface = compute_spectrum(surface, MARLUX_UNITS_ENERGY);
        if (on_surface.status != 0) {
            row.status = on_surface.status;
            return row;
        }
        energy = &on_surface;
    }
    // The file's measured sky in place of the clear one, on the horizontal
    // and on the surface.
    spectrum_result measured_flat;
    // The open site's measured direct and diffuse, before any skyline, for
    // the rows, which apply the skyline themselves.
    std::unique_ptr<products::measured_hour> kept;
    if (measured_sky) {
        kept = std::make_unique<products::measured_hour>();
        products::measured_hour& hour = *kept;
        products::spectral_inputs inputs;
        inputs.position = at.library_inputs();
        inputs.surface[0] = surface.tilt;
        inputs.surface[1] = surface.aspect;
        const products::clear_hour clear{flat.axis,   flat.direct,           flat.diffuse,
                                         flat.global, flat.extraterrestrial, flat.sun_angles};
        products::measure_hour(inputs, request.ground_reflectance.data(), clear, row.extraterrestrial_horizontal,
                               *measured, hour, request.horizon.get());
        // The inner call is made with the clear sky, so it can't come back to this branch and the
        // recursion is one level deep. It gets all the output pointers, and nothing has been
        // written to them yet at this point, so the spectra text is appended once. It must start
        // from `request`, which still has the horizon that was taken out of the copies here.
        if (skyline_after && !hour.used) {
            // The clear sky stands: the clear sky under the skyline, as
            // without the measured sky, with this sky's flags.
            irradiance_settings clear_settings = settings;
            clear_settings.sky = irradiance_settings::sky_kind::clear;
            irradiance_instant clear_row =
                compute_irradiance(clear_settings, request, offset_minutes, spectra, surface_global, chosen, measured,
                                   chosen_rear);
            // Replaces the clearness the inner call worked out by the one measure_hour found, so
            // the row reports the same judgement of the measurement as its flags.
            clear_row.clearness = hour.sky.clearness;
            clear_row.sky_flags = hour.sky.flags;
            clear_row.sky_measured = false;
            return clear_row;
        }
        // The flat spectrum was computed without the horizon in this case, so its own blocked mark
        // says nothing about the skyline.
        if (skyline_after) row.horizon_blocked = hour.horizon.blocked;
        row.clearness = hour.sky.clearness;
        row.sky_flags = hour.sky.flags;
        row.sky_measured = hour.used;
        if (hour.used) {
            // Starts as a copy of the clear result to keep its axis, extraterrestrial spectrum and
            // sun angles; only the three components on the ground are replaced.
            measured_flat = flat;
            std::copy(hour.direct, hour.direct + MARLUX_BANDS, measured_flat.direct);
            std::copy(hour.diffuse_horizontal, hour.diffuse_horizontal + MARLUX_BANDS, measured_flat.diffuse);
            std::copy(hour.global_horizontal, hour.global_horizontal + MARLUX_BANDS, measured_flat.global);
            row.direct_normal = products::broadband_total(flat.axis, measured_flat.direct, MARLUX_BANDS);
            row.diffuse_horizontal = products::broadband_total(flat.axis, measured_flat.diffuse, MARLUX_BANDS);
            row.global_horizontal = products::broadband_total(flat.axis, measured_flat.global, MARLUX_BANDS);
            // With a tilted surface `energy` already points to on_surface, so overwriting its
            // components in place is enough. A horizontal one has to be pointed to the measured
            // copy instead.
            if (tilted) {
                std::copy(hour.direct, hour.direct + MARLUX_BANDS, on_surface.direct);
                std::copy(hour.diffuse_surface, hour.diffuse_surface + MARLUX_BANDS, on_surface.diffuse);
                std::copy(hour.global_surface, hour.global_surface + MARLUX_BANDS, on_surface.global);
            } else {
                energy = &measured_flat;
            }
        }
    }
    // Bifacial rows under the hour's sky (a measured one, a skyline): the
    // rear, and with --front-ground rows the front, whose ground part the
    // rows' replaces.
    std::unique_ptr<products::row_spectra> both;
    spectrum_result front_of_rows;
    if (settings.rows) {
        products::spectral_inputs inputs;
        // Energy units whatever the request asks for, to match the other layers; the rear is
        // converted only when it is handed out.
        inputs.units = MARLUX_UNITS_ENERGY;
        inputs.position = at.library_inputs();
        const float atmosphere[5] = {request.angstrom_exponent, request.asymmetry, request.ozone,
                                     request.aerosol_depth, request.water_vapour};
        std::copy(atmosphere, atmosphere + 5, inputs.atmosphere);
        products::row_sky sky;
        // sky_measured is set only in the block that allocates `kept`, so the pointer can't be
        // null here. Otherwise the two fields of `sky` keep their initial values.
        if (row.sky_measured) {
            sky.direct = kept->direct_open;
            sky.diffuse = kept->diffuse_open;
        }
        sky.horizon = settings.request.horizon.get();
        both = std::make_unique<products::row_spectra>();
        products::rows_spectra(*settings.rows, inputs, request.ground_reflectance.data(), *both, sky);
        if (both->status != 0) {
            row.status = both->status;
            return row;
        }
        if (settings.rows->front_sees_rows) {
            // The copy has to be taken before `energy` is moved to it: it keeps the direct part
            // and the axis of the front so far, and then takes the diffuse and global parts as
            // seen from within the rows.
            front_of_rows = *energy;
            std::copy(both->front_diffuse, both->front_diffuse + MARLUX_BANDS, front_of_rows.diffuse);
            std::copy(both->front_energy, both->front_energy + MARLUX_BANDS, front_of_rows.global);
            energy = &front_of_rows;
        }
    }
    // Read only now, when no layer can change the front any more. For a horizontal surface without
    // rows these equal the horizontal totals, and the CSV leaves them out.
    row.diffuse_surface = products::broadband_total(energy->axis, energy->diffuse, MARLUX_BANDS);
    row.global_surface = products::broadband_total(energy->axis, energy->global, MARLUX_BANDS);
    if (surface_global != nullptr) std::copy(energy->global, energy->global + MARLUX_BANDS, surface_global);
    if (settings.bands) row.bands = products::integrate_named_bands(energy->axis, energy->global, MARLUX_BANDS);
    if (settings.light_integral) {
        // The same integral either way; with the bands already worked out it isn't done twice.
        row.light_photons = settings.bands ? row.bands.visible_photons
                                           : products::integrate_named_bands(energy->axis, energy->global,
                                                                             MARLUX_BANDS).visible_photons;
    }
    if (settings.photon_range) {
        row.photons = products::integrate_photons(energy->axis, energy->global, MARLUX_BANDS, *settings.photon_range);
    }
    if (settings.response) {
        row.response =
            products::weighted_integral(energy->axis, energy->global, MARLUX_BANDS, settings.response->curve);
        if (settings.reference) {
            const auto m = model_mismatch(energy->axis, energy->global, settings.reference_response,
                                          *settings.reference);
            // Stays NaN when there is no factor, for instance with no light on the surface, and
            // the row writer then leaves all three mismatch fields empty.
            row.mismatch = std::nan("");
            if (m) {
                row.mismatch = m->factor;
                row.mismatch_first = m->first;
                row.mismatch_last = m->last;
                row.mismatch_spectrum_response = m->spectrum_response;
                row.mismatch_spectrum = m->spectrum;
            }
        }
    }

    if (both) {
        // Has to follow the front's total, since the gain and the effective total both set the
        // rear against global_surface.
        row.rear = products::broadband_total(energy->axis, both->rear_energy, MARLUX_BANDS);
        row.bifacial_gain = products::bifacial_gain(row.global_surface, row.rear);
        if (settings.bands) {
            row.rear_bands = products::integrate_named_bands(energy->axis, both->rear_energy, MARLUX_BANDS);
        }
        if (settings.bifaciality) row.effective = products::effective_total(row.global_surface, row.rear, *settings.bifaciality);
        if (settings.response && settings.reference) {
            const auto m = model_mismatch(energy->axis, both->rear_energy, settings.reference_response,
                                          *settings.reference);
            row.rear_mismatch = m ? m->factor : std::nan("");
        }
        if (chosen_rear != nullptr) {
            // In the request's units, converted as the rows convert them.
            std::copy(both->rear, both->rear + MARLUX_BANDS, chosen_rear->rear);
            std::copy(both->rear_ground, both->rear_ground + MARLUX_BANDS, chosen_rear->ground);
            products::energy_to_units(settings.request.units, chosen_rear->rear);
            products::energy_to_units(settings.request.units, chosen_rear->ground);
        }
    }

    // Text needs both the setting and a string to append to; `chosen` is filled whatever the
    // setting says.
    const bool text = settings.spectra && spectra != nullptr;
    if (text || chosen != nullptr) {
        const int32_t units = settings.request.units;
        spectrum_result converted;
        const spectrum_result* shown = energy;
        if (units != MARLUX_UNITS_ENERGY) {
            // A further model call, for the axis and the extraterrestrial spectrum in the
            // request's units as well as the components. It takes the same inputs as the energy
            // spectrum: the aimed surface, and without the horizon when that acts on the measured
            // sky.
            converted = compute_spectrum(tilted ? surface : horizontal, units);
            if (converted.status != 0) {
                row.status = converted.status;
                return row;
            }
            // The model call above knows only the clear sky and an open front, so its three
            // components have to be replaced wherever a measured sky or the rows changed them. Its
            // axis and extraterrestrial spectrum stay. Comparing the pointer tells whether the
            // rows replaced the front.
            if (row.sky_measured || energy == &front_of_rows) {
                // The measured spectra (or the front as the rows see its
                // ground) in energy units, converted as the model converts its own.
                std::copy(energy->direct, energy->direct + MARLUX_BANDS, converted.direct);
                std::copy(energy->diffuse, energy->diffuse + MARLUX_BANDS, converted.diffuse);
                std::copy(energy->global, energy->global + MARLUX_BANDS, converted.global);
                for (float* values : {converted.direct, converted.diffuse, converted.global}) {
                    products::energy_to_units(units, values);
                }
            }
            shown = &converted;
        }
        // Assigned only after the last status check, so a rejected instant leaves the caller's
        // spectrum untouched.
        if (chosen != nullptr) *chosen = *shown;
        if (!text) return row;
        // The rows' rear and its ground part in the request's units, as the
        // rows convert them (both empty without rows).
        rear_spectra rear_text;
        if (both) {
            std::copy(both->rear, both->rear + MARLUX_BANDS, rear_text.rear);
            std::copy(both->rear_ground, both->rear_ground + MARLUX_BANDS, rear_text.ground);
            products::energy_to_units(units, rear_text.rear);
            products::energy_to_units(units, rear_text.ground);
        }
        // The time is the same for all bands of the instant, so it is formatted once and repeated
        // on each line.
        std::string when = products::format_civil_time(at.time);
        if (offset_minutes != no_offset) {
            char offset[8];
            when.append(offset, products::write_offset(offset, offset_minutes));
        }
        // Every failure has returned by now, so the string gets either a line for each band or
        // nothing. The order of the values is that of spectra_csv_header.
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            *spectra += when;
            for (float value : {shown->axis[i], shown->extraterrestrial[i], shown->direct[i], shown->diffuse[i],
                                shown->global[i]}) {
                *spectra += ',';
                append_float(*spectra, value);
            }
            if (both) {
                for (float value : {rear_text.rear[i], rear_text.ground[i]}) {
                    *spectra += ',';
                    append_float(*spectra, value);
                }
            }
            *spectra += '\n';
        }
    }
    return row;
}

// The column order is a contract with append_irradiance_row: a column added, moved or made
// conditional here needs the same change there. The tracker's names carry their comma at the end,
// so that the text joins up with or without them.
std::string irradiance_csv_header(const irradiance_settings& settings) {
    std::string header =
        std::string(time_column(settings.request.site)) +
        ",zenith_deg,azimuth_deg," +
        std::string(settings.request.single_axis ? "tracker_rotation_deg,surface_tilt_deg,surface_aspect_deg," : "") +
        "extraterrestrial_W_m2,extraterrestrial_horizontal_W_m2,"
        "direct_normal_W_m2,diffuse_horizontal_W_m2,global_horizontal_W_m2";
    // Left out for a horizontal surface, where the horizontal columns take their place.
    if (surface_is_tilted(settings.request)) header += ",diffuse_surface_W_m2,global_surface_W_m2";
    if (settings.bands) {
        header += ",global_uv_W_m2,global_visible_W_m2,global_par_umol_m2_s,global_near_infrared_W_m2";
    }
    if (settings.response) header += ",global_response_weighted";
    if (settings.response && settings.reference) header += ",mismatch_factor,mismatch_from_um,mismatch_to_um";
    if (settings.photon_range) header += ",average_photon_energy_eV";
    if (settings.rows) {
        header += ",rear_W_m2,bifacial_gain";
        if (settings.bifaciality) header += ",effective_W_m2";
        if (settings.bands) header += ",rear_uv_W_m2,rear_visible_W_m2,rear_par_umol_m2_s,rear_near_infrared_W_m2";
        if (settings.response && settings.reference) header += ",rear_mismatch_factor";
    }
    if (settings.request.horizon) header += ",horizon_blocked";
    header += ",sun_far_below";
    if (settings.sky != irradiance_settings::sky_kind::none) header += ",sky,clearness,sky_flags";
    return header + "\n";
}

// Writes a field for every column the settings ask for, empty where the instant has no value, so
// that all rows have as many fields as the header. The status isn't looked at.
void append_irradiance_row(std::string& out, const irradiance_settings& settings, const irradiance_instant& row) {
    out += products::format_civil_time(row.time);
    if (row.offset_minutes != no_offset) {
        char offset[8];
        out.append(offset, products::write_offset(offset, row.offset_minutes));
    }
    out += ',';
    append_float(out, row.zenith);
    out += ',';
    append_float(out, row.azimuth);
    if (settings.request.single_axis) {
        for (float value : {row.tracker_rotation, row.surface_tilt, row.surface_aspect}) {
            out += ',';
            append_float(out, value);
        }
    }
    for (double value : {row.extraterrestrial, row.extraterrestrial_horizontal, row.direct_normal,
                         row.diffuse_horizontal, row.global_horizontal}) {
        append_total(out, value);
    }
    if (surface_is_tilted(settings.request)) {
        append_total(out, row.diffuse_surface);
        append_total(out, row.global_surface);
    }
    if (settings.bands) {
        for (double value : {row.bands.ultraviolet, row.bands.visible, row.bands.visible_photons,
                             row.bands.near_infrared}) {
            append_total(out, value);
        }
    }
    if (settings.response) append_total(out, row.response);
    if (settings.response && settings.reference) {
        // The factor in full double precision; the range as its wavelengths.
        // Empty with no light on the surface (the sun down).
        for (double value : {row.mismatch, row.mismatch_first, row.mismatch_last}) {
            // The comma comes before the test so that a missing value still holds its column:
            // without a factor the three fields come out as ",,,". The range depends on the factor
            // too, as it means nothing without one.
            out += ',';
            if (std::isfinite(row.mismatch)) append_double(out, value);
        }
    }
    if (settings.photon_range) {
        // Empty with no light on the surface.
        out += ',';
        // Formed only here, from the two integrals in row.photons; the daily sums take those
        // integrals and not this average.
        const double ape = products::average_photon_energy(row.photons);
        if (std::isfinite(ape)) append_float(out, static_cast<float>(ape));
    }
    if (settings.rows) {
        // The gain and the rear's factor empty with no light (the sun down).
        append_total(out, row.rear);
        out += ',';
        if (std::isfinite(row.bifacial_gain)) append_double(out, row.bifacial_gain);
        if (settings.bifaciality) append_total(out, row.effective);
        if (settings.bands) {
            for (double value : {row.rear_bands.ultraviolet, row.rear_bands.visible, row.rear_bands.visible_photons,
                                 row.rear_bands.near_infrared}) {
                append_total(out, value);
            }
        }
        if (settings.response && settings.reference) {
            out += ',';
            if (std::isfinite(row.rear_mismatch)) append_double(out, row.rear_mismatch);
        }
    }
    if (settings.request.horizon) out += row.horizon_blocked ? ",1" : ",0";
    out += row.far_below ? ",1" : ",0";
    if (settings.sky != irradiance_settings::sky_kind::none) {
        // The clearness in full double precision; empty with the sun down or
        // no measured global.
        out += row.sky_measured ? ",measured," : ",clear,";
        // The test also catches the NaN that stands for no clearness, so that "nan" never gets
        // into the file.
        if (std::isfinite(row.clearness)) append_double(out, row.clearness);
        out += ',';
        out += products::sky_flag_text(row.sky_flags);
    }
    out += '\n';
}

// `rows` has to agree with whether the settings have rows, since compute_irradiance appends the
// two rear values by that. The extraterrestrial column is named in watts in every unit system, and
// the first column after the time is an energy, not a wavelength, when the spectra are per eV.
std::string spectra_csv_header(const site_inputs& site, int32_t units, bool rows) {
    const std::string suffix = irradiance_unit_suffix(units);
    std::string header = std::string(time_column(site)) + "," +
                         (units == MARLUX_UNITS_PHOTON_ENERGY ? "photon_energy_eV" : "wavelength_um") +
                         ",extraterrestrial_W_m2_um,direct_normal_" + suffix + ",diffuse_" + suffix + ",global_" + suffix;
    if (rows) header += ",rear_" + suffix + ",rear_ground_" + suffix;
    return header + "\n";
}

// Names and scales of the daily totals, in exactly the order in which daily_components gives the
// values; nothing but the position ties the two together.
std::vector<daily_column> daily_columns(const irradiance_settings& settings, bool kilo) {
    // W s to Wh or kWh; umol/m2/s x s to mol/m2.
    const std::string energy = kilo ? "_kWh_m2" : "_Wh_m2";
    // The totals are in W s/m2. A steady 500 W/m2 over two hours is 3,600,000 of them, which the
    // first scale turns into 1 kWh/m2 and the second into 1000 Wh/m2.
    const double hours = kilo ? 1.0 / 3.6e6 : 1.0 / 3600.0;
    std::vector<daily_column> columns = {{"extraterrestrial_horizontal" + energy, hours},
                                         {"direct_normal" + energy, hours},
                                         {"diffuse_horizontal" + energy, hours},
                                         {"global_horizontal" + energy, hours}};
    if (surface_is_tilted(settings.request)) {
        columns.push_back({"diffuse_surface" + energy, hours});
        columns.push_back({"global_surface" + energy, hours});
    }
    if (settings.bands) {
        columns.push_back({"global_uv" + energy, hours});
        columns.push_back({"global_visible" + energy, hours});
        // A photon flux of 500 umol/m2/s held for an hour sums to 1,800,000 umol/m2, so 1.8
        // mol/m2. The daily light integral below is summed from the same quantity and repeats this
        // figure when both are asked for.
        columns.push_back({"global_par_mol_m2", 1e-6});
        columns.push_back({"global_near_infrared" + energy, hours});
    }
    if (settings.response) columns.push_back({"global_response_weighted" + energy, hours});
    if (settings.light_integral) columns.push_back({"daily_light_integral_mol_m2", 1e-6});
    // Averages of single instants can't be added up to a day's average, so the day sums the two
    // integrals behind it, unscaled.
    if (settings.photon_range) {
        columns.push_back({"photon_energy", 1.0, true});
        columns.push_back({"photon_count", 1.0, true});
    }
    if (settings.response && settings.reference) {
        columns.push_back({"mismatch_spectrum_response", 1.0, true});
        columns.push_back({"mismatch_spectrum", 1.0, true});
    }
    return columns;
}

// The instant's rates, to be multiplied by seconds and added up. Conditions and order must mirror
// daily_columns, or a total ends up under another column's name and scale.
std::vector<double> daily_components(const irradiance_settings& settings, const irradiance_instant& row) {
    std::vector<double> values = {row.extraterrestrial_horizontal, row.direct_normal, row.diffuse_horizontal,
                                  row.global_horizontal};
    if (surface_is_tilted(settings.request)) {
        values.push_back(row.diffuse_surface);
        values.push_back(row.global_surface);
    }
    if (settings.bands) {
        values.insert(values.end(), {row.bands.ultraviolet, row.bands.visible, row.bands.visible_photons,
                                     row.bands.near_infrared});
    }
    if (settings.response) values.push_back(row.response);
    if (settings.light_integral) values.push_back(row.light_photons);
    if (settings.photon_range) values.insert(values.end(), {row.photons.energy, row.photons.photons});
    // Mismatch factors don't add up either. The two integrals that depend on the sky's spectrum
    // are summed instead, and the reference's two, the same for every row, come from
    // reference_integrals.
    if (settings.response && settings.reference) {
        values.insert(values.end(), {row.mismatch_spectrum_response, row.mismatch_spectrum});
    }
    return values;
}

// Overwrites `tilt` and `aspect`, whatever they held, with the surface that faces the given sun as
// nearly as surface_facing can turn it, and returns the orientation, of which the rows show the
// rotation.
products::tracker_orientation aim_tracker(const products::tracker_axis& axis, float zenith, float azimuth,
                                          float& tilt, float& aspect) {
    const products::tracked_surface aimed = products::surface_facing(products::frame_of(axis), zenith, azimuth);
    tilt = aimed.tilt;
    aspect = aimed.aspect;
    return aimed.orientation;
}

// Both arrays must hold MARLUX_BANDS values. An empty result is passed on as it is; the rows turn
// it into NaN.
std::optional<products::mismatch_result> model_mismatch(const float* wavelength, const float* spectrum,
                                                        const products::sampled_curve& response,
                                                        const products::sampled_curve& reference) {
    // The model's values as the command writes them, the shortest decimals
    // that read back as its floats (0.3 um, not 0.30000001192...): a reference
    // copied from the command's own output is then the spectrum itself.
    double x[MARLUX_BANDS];
    double e[MARLUX_BANDS];
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        x[i] = shortest_decimal(wavelength[i]);
        e[i] = shortest_decimal(spectrum[i]);
    }
    return products::spectral_mismatch(x, e, MARLUX_BANDS, response, reference);
}

// The reference's part of the mismatch, needed once per job and not per row. Returned at its
// initial values when the response or the reference is missing, or when no factor comes out.
products::mismatch_result reference_integrals(const irradiance_settings& settings) {
    products::mismatch_result out;
    if (!settings.response || !settings.reference) return out;
    float axis[MARLUX_BANDS];
    float flat[MARLUX_BANDS];
    products::band_axis(MARLUX_UNITS_ENERGY, axis);
    // A made-up spectrum of ones, there only because model_mismatch needs some light to work on;
    // the integrals that depend on it are not copied to the result.
    for (float& value : flat) value = 1.0f;
    if (const auto m = model_mismatch(axis, flat, settings.reference_response, *settings.reference)) {
        out.reference = m->reference;
        out.reference_response = m->reference_response;
    }
    return out;
}

// Pairs totals and scales by position, so the totals must have been gathered under the same
// settings. 18,000,000 W s/m2 become 5 kWh/m2 with `kilo` and 5000 Wh/m2 without. Totals beyond
// the last column come back as 0, and missing ones aren't added.
std::vector<double> to_day_units(const irradiance_settings& settings, const std::vector<double>& totals, bool kilo) {
    const std::vector<daily_column> columns = daily_columns(settings, kilo);
    std::vector<double> out(totals.size());
    for (std::size_t c = 0; c < totals.size() && c < columns.size(); ++c) out[c] = totals[c] * columns[c].scale;
    return out;
}

}  // namespace tools
