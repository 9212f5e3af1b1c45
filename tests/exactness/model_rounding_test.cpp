// Every rounding rule of the spectral model, pinned against the reference
// evaluation (reference.py): the ozone estimate, the bands evaluated from
// given per-call quantities, and whole model calls, whose per-call quantities
// the reference forms from the engine's results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "position.h"
#include "reference_tables.h"
#include "spectral.h"

namespace {

using exactness::sweep;
using exactness::word_name;
using exactness::words;

// Flattens the table column by column, not band by band: the wavelengths of all bands come first,
// then the irradiances, and so on, giving 5 * BAND_COUNT words. The words carry no names, so their
// order alone tells the reference which column is which.
words band_table_words() {
    words data;
    for (const float* column : {band_table.wavelength, band_table.extraterrestrial_irradiance,
                                band_table.water_coefficient, band_table.ozone_coefficient,
                                band_table.mixed_gas_coefficient}) {
        for (int i = 0; i < BAND_COUNT; ++i) data.push_back(bits_of(column[i]));
    }
    return data;
}

// The nesting here must match append_spectra, since compare_table pairs names and words by index.
// Bands are named from 1 while the arrays start at 0, so word 0 is "extraterrestrial_spectrum[band
// 1]" and word BAND_COUNT is "spectral_axis[band 1]".
std::vector<std::string> spectra_names() {
    std::vector<std::string> names;
    for (const char* spectrum : {"extraterrestrial_spectrum", "spectral_axis", "direct", "diffuse", "global"}) {
        for (int band = 1; band <= BAND_COUNT; ++band) names.push_back(std::string(spectrum) + "[band " + std::to_string(band) + "]");
    }
    return names;
}

// Appends without clearing, so a caller can add its own last word after the spectra, as both
// spectral tests do.
void append_spectra(const spectral_record& r, words* out) {
    for (const float* spectrum : {r.extraterrestrial_spectrum, r.spectral_axis, r.direct, r.diffuse, r.global}) {
        for (int i = 0; i < BAND_COUNT; ++i) out->push_back(bits_of(spectrum[i]));
    }
}

// The record's inputs that the bands read, in the order of the table's words.
const std::vector<word_name> record_words = {
    {"units", 'i'}, {"tilt", 'f'}, {"water_vapour", 'f'}, {"angstrom_exponent", 'f'}, {"aerosol_depth", 'f'},
    {"reflectance_wavelength_0", 'f'}, {"reflectance_wavelength_1", 'f'}, {"reflectance_wavelength_2", 'f'},
    {"reflectance_wavelength_3", 'f'}, {"reflectance_wavelength_4", 'f'}, {"reflectance_wavelength_5", 'f'},
    {"reflectance_0", 'f'}, {"reflectance_1", 'f'}, {"reflectance_2", 'f'},
    {"reflectance_3", 'f'}, {"reflectance_4", 'f'}, {"reflectance_5", 'f'},
};

// Pushes 17 words in the order of record_words: the units, four scalars, six wavelengths, six
// reflectances. A field added to one must be added to the other at the same place, or every later
// word is read under the wrong name.
void append_record_words(const spectral_record& r, words* in) {
    in->push_back(bits_of(r.units));
    for (float v : {r.tilt, r.water_vapour, r.angstrom_exponent, r.aerosol_depth}) in->push_back(bits_of(v));
    for (float v : r.reflectance_wavelength) in->push_back(bits_of(v));
    for (float v : r.reflectance) in->push_back(bits_of(v));
}

// Reflectance tables: the built-in one, a rising one, one whose points lie
// closer together than neighbouring bands (the segment walk lags), one that
// starts above the first band and ends below the last.
void reflectance_table(sweep& s, spectral_record* r) {
    // The first index picks the shape, the second its wavelengths (0) or reflectances (1).
    static const float shapes[4][2][6] = {
        {{0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f}, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {{0.3f, 0.5f, 0.9f, 1.5f, 2.2f, 4.0f}, {0.05f, 0.1f, 0.35f, 0.3f, 0.25f, 0.1f}},
        {{0.3f, 0.301f, 0.302f, 0.303f, 0.304f, 4.0f}, {0.1f, 0.9f, 0.2f, 0.7f, 0.3f, 0.4f}},
        {{0.45f, 0.6f, 0.75f, 1.0f, 1.4f, 2.0f}, {0.1f, 0.15f, 0.4f, 0.45f, 0.3f, 0.2f}},
    };
    const int k = s.integer(0, 3);
    for (int i = 0; i < 6; ++i) {
        r->reflectance_wavelength[i] = shapes[k][0][i];
        // Shape 0 is copied bit for bit and takes no draw. In the others each reflectance gets its
        // own factor, so 0.9 may land anywhere from 0.45 to 1.35, above 1 included. The
        // wavelengths are not scaled and so stay in ascending order.
        r->reflectance[i] = k == 0 ? shapes[k][1][i] : static_cast<float>(shapes[k][1][i] * s.uniform(0.5, 1.5));
    }
}

// Four of the seven equally likely draws give a fixed tilt at or near the horizontal threshold;
// the other three spread over 0 to 90 degrees.
float tilt_choice(sweep& s) {
    switch (s.integer(0, 6)) {
        case 0: return 0.0f;
        case 1: return 0.0001f;  // the float nearest 0.0001 lies below it: horizontal
        case 2: return std::nextafter(0.0001f, 1.0f);  // the first tilted float
        case 3: return 0.0002f;
        default: return static_cast<float>(s.uniform(0.0, 90.0));
    }
}

TEST(ModelRounding, OzoneEstimateByHemisphere) {
    const std::vector<word_name> inputs = {{"latitude", 'f'}, {"longitude", 'f'}, {"day_of_year", 'i'}};
    // These eight rows come before the random ones, so a failure report for case 0 to 7 points at
    // this list and case 8 is the first random one.
    std::vector<words> cases = {
        {bits_of(0.0f), bits_of(10.0f), bits_of(int32_t{1})},     // latitude 0 counts as north
        {bits_of(-0.0f), bits_of(-10.0f), bits_of(int32_t{1})},
        {bits_of(40.0f), bits_of(10.0f), bits_of(int32_t{172})},   // longitude shift 20: s_lon is 1
        {bits_of(40.0f), bits_of(0.0f), bits_of(int32_t{172})},    // no shift at 0
        {bits_of(40.0f), bits_of(-10.0f), bits_of(int32_t{366})},
        {bits_of(-35.0f), bits_of(150.0f), bits_of(int32_t{200})},
        {bits_of(90.0f), bits_of(180.0f), bits_of(int32_t{30})}, {bits_of(-90.0f), bits_of(-180.0f), bits_of(int32_t{1})},
    };
    // A fixed seed makes each run produce the same cases, so a case number in a failure can be
    // reproduced. Adding or removing a draw changes every case after it.
    sweep s(21);
    for (int i = 0; i < 6000; ++i) {
        // The draws sit inside a braced list, which C++ evaluates from left to right: latitude,
        // longitude, day. As function arguments their order would be unspecified and the cases
        // could differ between compilers.
        cases.push_back({bits_of(static_cast<float>(s.uniform(-90.0, 90.0))),
                         bits_of(static_cast<float>(s.uniform(-180.0, 180.0))), bits_of(s.integer(1, 366))});
    }
    std::vector<words> actual;
    for (const words& c : cases) {
        // The arguments are decoded from the case's own words, so the code and the reference start
        // from identical bits.
        actual.push_back({bits_of(ozone_estimate(float_of(c[0]), float_of(c[1]), static_cast<int32_t>(c[2])))});
    }
    const auto reference = exactness::run_reference("ozone_estimate", inputs, {"ozone"}, cases);
    // The skip returns from the function it is expanded in, so this has to stand in the test body.
    // The estimates above have been computed by then, with or without a reference.
    EXACTNESS_REQUIRE(reference);
    exactness::compare_table("ozone_estimate", inputs, {"ozone"}, cases, actual, reference.rows);
}

// Every band from given per-call quantities: skies from clear to turbid, the
// sun high and low, surfaces horizontal, tilted, facing away, and the three
// unit systems.
TEST(ModelRounding, BandsFromGivenPerCallQuantities) {
    // Ten per-call quantities, then the 17 record words. The list that fills the row below must
    // keep this order.
    std::vector<word_name> inputs = {
        {"air_mass", 'f'}, {"air_mass_pressure", 'f'}, {"ozone_air_mass", 'f'}, {"distance_factor", 'f'},
        {"cos_sun", 'f'}, {"cos_tilt", 'f'}, {"cos_incidence_used", 'f'}, {"ozone_used", 'f'},
        {"forward_fraction_diffuse", 'f'}, {"forward_fraction_sun", 'f'}};
    inputs.insert(inputs.end(), record_words.begin(), record_words.end());
    std::vector<std::string> outputs = spectra_names();
    outputs.push_back("reflectance_segment");

    std::vector<words> cases, actual;
    sweep s(22);
    for (int n = 0; n < 160; ++n) {
        band_context c{};
        // This factor comes from the code under test and is not among the words handed to the
        // reference.
        c.photon_energy_factor = photon_energy_factor();
        // One case in ten puts the sun within a few degrees of the horizon, on either side of it;
        // the rest stay at 88 degrees or less.
        const double zenith = s.chance(0.1) ? s.uniform(89.0, 95.0) : s.uniform(0.0, 88.0);
        const double cz = std::cos(zenith * M_PI / 180.0);
        c.cos_sun = static_cast<float>(cz);
        if (n < 2) c.cos_sun = n == 0 ? 0.0f : -0.0f;  // the sun exactly on the horizon: no spectrum
        if (n == 2) c.ozone_used = INFINITY;  // not finite: no absorber transmits exactly 1
        if (n == 3) c.air_mass = NAN;
        // The upper limit follows the sun: at a zenith of 60 degrees the cosine is 0.5 and the
        // range is 1 to 2. The floor of 0.03 keeps the limit positive when the cosine is zero or
        // negative, and caps it near 33.3.
        c.air_mass = zenith > 93.0 ? -1.0f : static_cast<float>(s.uniform(1.0, 1.0 / std::max(cz, 0.03)));
        // An air mass of -1 gives a negative product, so both air masses are negative together.
        c.air_mass_pressure = static_cast<float>(c.air_mass * s.uniform(0.5, 1.05));
        c.ozone_air_mass = static_cast<float>(s.uniform(1.0, 12.0));
        c.distance_factor = static_cast<float>(s.uniform(0.966, 1.035));
        // Drawn independently of the record's tilt and of the incidence cosine, so the bands also
        // meet combinations that no real surface would produce.
        c.cos_tilt = static_cast<float>(s.uniform(-1.0, 1.0));
        c.cos_incidence_used = s.chance(0.1) ? 1.0f : static_cast<float>(s.uniform(-1.0, 1.0));
        c.ozone_used = s.chance(0.1) ? 0.0f : static_cast<float>(s.uniform(0.0, 0.6));
        c.forward_fraction_diffuse = static_cast<float>(s.uniform(0.75, 0.95));
        c.forward_fraction_sun = static_cast<float>(s.uniform(0.75, 0.98));
        c.reflectance_segment = 1;

        spectral_record r;
        std::memset(&r, 0, sizeof r);
        r.units = s.integer(1, 3);
        r.tilt = tilt_choice(s);
        r.water_vapour = s.chance(0.1) ? 0.0f : static_cast<float>(s.uniform(0.0, 8.0));
        r.angstrom_exponent = s.chance(0.1) ? 0.0f : static_cast<float>(s.uniform(0.0, 2.5));
        r.aerosol_depth = s.chance(0.1) ? 0.0f : static_cast<float>(s.uniform(0.0, 1.5));
        reflectance_table(s, &r);

        // Packed before the bands run, because evaluate_band receives both structures by non-const
        // pointer and the reference needs the values the bands started from.
        words in;
        for (float v : {c.air_mass, c.air_mass_pressure, c.ozone_air_mass, c.distance_factor, c.cos_sun, c.cos_tilt,
                        c.cos_incidence_used, c.ozone_used, c.forward_fraction_diffuse, c.forward_fraction_sun}) {
            in.push_back(bits_of(v));
        }
        append_record_words(r, &in);
        // The bands run in ascending order on one shared context, so the reflectance segment
        // reached by one band is there for the next.
        for (int band = 1; band <= BAND_COUNT; ++band) evaluate_band(band, &c, &r);
        words out;
        append_spectra(r, &out);
        // The segment as it stands after the last band. compare_table prints outputs as floats, so
        // a differing segment is best read from the hex: 3 appears as about 4.2e-45 (00000003).
        out.push_back(bits_of(static_cast<int32_t>(c.reflectance_segment)));
        cases.push_back(in);
        actual.push_back(out);
    }
    const auto reference = exactness::run_reference("band_evaluation", inputs, outputs, cases, band_table_words());
    EXACTNESS_REQUIRE(reference);
    exactness::compare_table("band_evaluation", inputs, outputs, cases, actual, reference.rows);
}

// Whole model calls. The reference forms the per-call quantities (cosines,
// ozone, forward fractions, ozone air mass) from the engine's results for
// the same inputs, then the bands.
TEST(ModelRounding, ModelCallsFromTheEnginesResults) {
    // The first four words and the record words are what the caller gives; the rest of this list
    // is read back from the engine after its run.
    const std::vector<word_name> call_words = {
        {"latitude", 'f'}, {"longitude", 'f'}, {"asymmetry", 'f'}, {"ozone", 'f'},
        {"zenith_refracted", 'f'}, {"cos_incidence", 'f'}, {"air_mass", 'f'}, {"air_mass_pressure", 'f'},
        {"distance_factor", 'f'}, {"day_of_year", 'i'}};
    std::vector<word_name> inputs = call_words;
    inputs.insert(inputs.end(), record_words.begin(), record_words.end());
    std::vector<std::string> outputs = spectra_names();
    outputs.push_back("tilt after the call");

    std::vector<words> cases, actual;
    sweep s(23);
    for (int n = 0; n < 160; ++n) {
        spectral_record r;
        std::memset(&r, 0, sizeof r);
        spectral_defaults(&r);
        r.units = s.integer(1, 3);
        r.year = s.integer(1950, 2050);
        r.month = s.integer(1, 12);
        // Days stop at 28 so that every month and year drawn makes a real date. Hours 4 to 20
        // include times when the sun is below the horizon.
        r.day = s.integer(1, 28);
        r.hour = s.integer(4, 20);
        r.minute = s.integer(0, 59);
        r.second = s.integer(0, 59);
        r.latitude = static_cast<float>(s.chance(0.05) ? 0.0 : s.uniform(-70.0, 70.0));
        r.longitude = static_cast<float>(s.uniform(-180.0, 180.0));
        // The zone follows the longitude, so the clock stays near solar time: 100 degrees gives
        // 6.67, rounded to 7. Longitudes within 180 degrees keep the zone within the accepted -12
        // to 12.
        r.time_zone = static_cast<float>(std::round(r.longitude / 15.0f));
        r.tilt = s.chance(0.2) ? -static_cast<float>(s.uniform(0.5, 90.0)) : tilt_choice(s);
        r.aspect = static_cast<float>(s.uniform(0.0, 360.0));
        r.pressure = static_cast<float>(s.uniform(500.0, 1100.0));
        r.temperature = static_cast<float>(s.uniform(-30.0, 40.0));
        // The occasional 10 is the upper end of the range that marlux() accepts for aerosol depth.
        r.aerosol_depth = static_cast<float>(s.chance(0.05) ? 10.0 : s.uniform(0.0, 1.0));
        r.water_vapour = static_cast<float>(s.chance(0.05) ? 0.0 : s.uniform(0.0, 6.0));
        r.asymmetry = static_cast<float>(s.uniform(0.45, 0.85));
        r.angstrom_exponent = s.chance(0.3) ? -1.0f : static_cast<float>(s.uniform(0.0, 2.5));
        // A -1 goes to the reference as it is, along with latitude, longitude and day of year, the
        // three inputs of ozone_estimate, so the reference can form the ozone itself.
        r.ozone = s.chance(0.5) ? -1.0f : static_cast<float>(s.uniform(0.0, 0.5));
        if (s.chance(0.5)) {
            reflectance_table(s, &r);
        } else {
            r.reflectance[0] = -1.0f;  // the built-in table
        }

        // The engine's results for the same inputs, as the model runs it.
        position_record p;
        S_reset(&p);
        p.year = r.year;
        p.month = r.month;
        p.day_of_month = r.day;
        p.hour = r.hour;
        p.minute = r.minute;
        p.second = r.second;
        p.latitude = r.latitude;
        p.longitude = r.longitude;
        p.time_zone = r.time_zone;
        p.tilt = r.tilt;
        p.aspect = r.aspect;
        p.pressure = r.pressure;
        p.temperature = r.temperature;
        // Without the day-of-year bit the date is read as month and day. The day_of_year put in
        // the row below is therefore a result of this run.
        p.step_mask = FN_ALL & ~FN_DAY_OF_YEAR;
        // Has to succeed before the row is built, since the row takes its angles, air masses and
        // distance factor from p. A failure ends the test here.
        ASSERT_EQ(S_compute(&p), 0);

        // The reference continues from the engine's already rounded floats, so a difference in the
        // spectra arises in the steps after the engine, not in the engine's own rounding.
        words in = {bits_of(r.latitude), bits_of(r.longitude), bits_of(r.asymmetry), bits_of(r.ozone),
                    bits_of(p.zenith_refracted), bits_of(p.cos_incidence), bits_of(p.air_mass),
                    bits_of(p.air_mass_pressure), bits_of(p.distance_factor), bits_of(p.day_of_year)};
        // Must come before spectral_compute, which may change the record: the tilt is an input
        // word here and an output word after the call.
        append_record_words(r, &in);
        ASSERT_EQ(spectral_compute(&r), 0);
        words out;
        append_spectra(r, &out);
        out.push_back(bits_of(r.tilt));
        cases.push_back(in);
        actual.push_back(out);
    }
    const auto reference = exactness::run_reference("spectral_model", inputs, outputs, cases, band_table_words());
    EXACTNESS_REQUIRE(reference);
    exactness::compare_table("spectral_model", inputs, outputs, cases, actual, reference.rows);
}

}  // namespace
