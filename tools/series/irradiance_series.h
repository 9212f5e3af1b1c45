// The marlux series: per instant the sun's zenith and azimuth and the
// broadband irradiances (extraterrestrial, direct normal, diffuse and global
// horizontal, and diffuse and global on a tilted or sun-following surface),
// optionally the named band integrals and a response-weighted irradiance of
// the global irradiance on the surface, and the spectra of every instant.
//
// A horizontal surface takes one library call per instant; any other surface
// two (horizontal, then the surface), and spectra in photon units one more.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "products/band_integrals.h"
#include "products/measured_sky.h"
#include "products/bifacial_rows.h"
#include "products/civil_time.h"
#include "products/photon_measures.h"
#include "products/single_axis_tracker.h"
#include "products/spectral_mismatch.h"
#include "products/spectral_response.h"
#include "spectrum_request.h"

namespace tools {

struct irradiance_settings {
    spectrum_request request;                 // site, weather, surface, atmosphere, units of the spectra
    bool bands = false;                       // add the named band integrals
    std::optional<products::spectral_response> response;  // add the response-weighted irradiance
    bool spectra = false;                     // also format the spectra of every instant
    std::optional<products::sampled_curve> reference;  // with response: add the mismatch factor
    products::sampled_curve reference_response;        // the response's points, for the mismatch factor
    // Pressure, temperature, water and aerosol depth change hour by hour (a
    // weather file's): `request` holds only what stands where the file is silent.
    bool hourly_weather = false;
    // The sky of a weather file's hours (--sky): `none` writes the rows as
    // without the option; `clear` and `measured` add the columns sky,
    // clearness and sky_flags, and `measured` shapes the spectra to the
    // file's measured irradiance (measured_sky.h).
    enum class sky_kind { none, clear, measured } sky = sky_kind::none;
    // The photon flux 400-700 nm of the global irradiance on the surface, for
    // the daily light integral (set with daily totals).
    bool light_integral = false;
    // Given: add the average photon energy of the global spectrum on the
    // surface over this range.
    std::optional<products::photon_range> photon_range;
    // Bifacial rows (--rows): the rear's columns after the surface's, and
    // with a bifaciality factor the effective total.
    std::optional<products::bifacial_rows> rows;
    std::optional<double> bifaciality;
};

// The surface of `request` is not horizontal (tilted, sun-following or
// turning about one axis).
bool surface_is_tilted(const spectrum_request& request);

struct irradiance_instant {
    int32_t status = 0;  // the first non-zero library status, or 0
    products::civil_time time{};  // on the site's clock
    int offset_minutes = 0;    // of a zone's wall clock, or no_offset
    bool far_below = false;    // the libraries held the sun at 9 degrees below the horizon
    bool horizon_blocked = false;  // the sun up behind the horizon profile (--horizon)
    float zenith = 0.0f;   // deg, refraction-corrected
    float azimuth = 0.0f;  // deg clockwise from north
    // W/m2, integrated over 0.3 to 4.0 um (broadband_total).
    double extraterrestrial = 0.0;             // normal to the beam
    double extraterrestrial_horizontal = 0.0;  // times the cosine of the zenith angle; 0 with the sun down
    double direct_normal = 0.0;
    double diffuse_horizontal = 0.0;
    double global_horizontal = 0.0;
    double diffuse_surface = 0.0;  // equal to the horizontal ones on a horizontal surface
    double global_surface = 0.0;
    products::named_bands bands;  // of the global irradiance on the surface
    double response = 0.0;  // response-weighted global irradiance on the surface
    // A single-axis tracker's rotation and the surface handed to the export.
    float tracker_rotation = 0.0f;
    float surface_tilt = 0.0f;
    float surface_aspect = 0.0f;
    // The mismatch factor of the global spectrum on the surface, and the
    // range its integrals covered (um).
    double mismatch = 0.0;
    double mismatch_first = 0.0;
    double mismatch_last = 0.0;
    // A weather file's sky: whether the spectra carry the measured one, the
    // hour's clearness index (NaN: none) and its flags (measured_sky.h).
    bool sky_measured = false;
    double clearness = 0.0;
    unsigned sky_flags = 0;
    // Its integrals of E R and E (the response scaled to a largest value of 1),
    // which a period's factor sums.
    double mismatch_spectrum_response = 0.0;
    double mismatch_spectrum = 0.0;
    double light_photons = 0.0;  // umol/m2/s, 400-700 nm, with light_integral
    products::photon_integrals photons;  // with photon_range
    // Bifacial rows: the rear's broadband total (W/m2), rear over the
    // surface's global, the effective total, the rear's mismatch factor.
    double rear = 0.0;
    double bifacial_gain = 0.0;
    double effective = 0.0;
    double rear_mismatch = 0.0;
    products::named_bands rear_bands;  // with bands
};

// The rows' rear side of an instant in the request's unit system: all it
// receives, and its ground-reflected part.
struct rear_spectra {
    float rear[MARLUX_BANDS] = {};
    float ground[MARLUX_BANDS] = {};
};

// Computes one instant: `request` is the row's request, its site with the
// instant set (its time on the site's clock, what the libraries receive, and
// the offset of a zone's wall clock in `offset_minutes`, or no_offset); the
// surface, the tracker and the unit system are those of settings.request. When `spectra` is
// given and settings.spectra is set, appends the instant's long-CSV spectrum
// rows to it; when `surface_global` is given, copies the global spectrum on
// the surface (W/m2/um) into its 122 values; when `chosen` is given, puts the
// spectra on the surface in the request's unit system there. `measured`, when
// given, is the hour's measured sky: with settings.sky `measured` every
// spectrum and total of the row carries it (under the request's horizon
// profile, the measured sky of the open site with the skyline's changes).
// `chosen_rear`, when given with settings.rows, receives the rear's spectra.
irradiance_instant compute_irradiance(const irradiance_settings& settings, const spectrum_request& request,
                                      int offset_minutes, std::string* spectra, float* surface_global = nullptr,
                                      spectrum_result* chosen = nullptr,
                                      const products::measured_irradiance* measured = nullptr,
                                      rear_spectra* chosen_rear = nullptr);

// The per-instant CSV: header and rows. Irradiances are rounded to single
// precision and written as the shortest decimal that reads back as that float.
std::string irradiance_csv_header(const irradiance_settings& settings);
void append_irradiance_row(std::string& out, const irradiance_settings& settings, const irradiance_instant& row);

// The long CSV of spectra: one row per instant and band, the columns of the
// one-instant band CSV after the instant; with `rows`, the rows' rear and its
// ground-reflected part after them.
std::string spectra_csv_header(const site_inputs& site, int32_t units, bool rows = false);

// The components that daily totals integrate, in CSV column order: the name
// of each column of the daily table (its unit depends on `kilo`) and the
// factor from component-seconds to that unit.
struct daily_column {
    std::string name;
    double scale;
    // A sum behind a column derived from the totals (the average photon
    // energy, the mismatch factor of the day), not written itself.
    bool hidden = false;
};
std::vector<daily_column> daily_columns(const irradiance_settings& settings, bool kilo);
std::vector<double> daily_components(const irradiance_settings& settings, const irradiance_instant& row);
// Component-seconds to Wh/m2 (or kWh/m2 when `kilo`); the photon flux to mol/m2.
// The tilt and aspect, as the export takes them, of a single-axis tracker
// with the sun at `zenith` and `azimuth` (degrees, as the export returns them).
products::tracker_orientation aim_tracker(const products::tracker_axis& axis, float zenith, float azimuth,
                                          float& tilt, float& aspect);

// The mismatch factor of a spectrum of the model (W/m2/um at `wavelength`),
// each value taken as the shortest decimal that reads back as its float.
std::optional<products::mismatch_result> model_mismatch(const float* wavelength, const float* spectrum,
                                                        const products::sampled_curve& response,
                                                        const products::sampled_curve& reference);

// The reference's integrals for the mismatch factor (the same for every
// spectrum of the model), in a result whose spectrum's integrals are zero.
products::mismatch_result reference_integrals(const irradiance_settings& settings);

std::vector<double> to_day_units(const irradiance_settings& settings, const std::vector<double>& totals, bool kilo);

}  // namespace tools
