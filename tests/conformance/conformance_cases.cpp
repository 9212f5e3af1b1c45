// The inputs of the conformance vectors.
//
// Drawn from a seeded generator of our own (so the list is the same with any
// compiler and standard library), plus fixed tables: bounds and the values
// just beyond them, NaNs, infinities, signed zeros and subnormals in every
// input, sweeps of the sun through the horizon, the three unit systems and
// horizontal, tilted, sun-following and turned-away surfaces by day and night.
#include "conformance_cases.h"
#include "float_bits.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// splitmix64: a small generator whose sequence is fixed by its seed.
struct random_words {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int32_t integer(int32_t low, int32_t high) {  // inclusive
        return low + static_cast<int32_t>(next() % static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1));
    }
    bool chance(double p) { return unit() < p; }
};

// Short names for the word of a float (or of a double rounded to float) and
// of an integer, which the case tables below write many times.
uint32_t fw(double value) { return bits_of(static_cast<float>(value)); }
uint32_t iw(int32_t value) { return bits_of(value); }
float above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
float below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

const float min_subnormal = std::numeric_limits<float>::denorm_min();
const float max_float = std::numeric_limits<float>::max();

// Non-finite and extreme float bit patterns placed in every float input.
const uint32_t special_words[] = {
    0x7fc00000u,  // quiet NaN
    0xffc00000u,  // negative quiet NaN
    0x7f800001u,  // signalling NaN
    0x7fc12345u,  // quiet NaN with a payload
    0x7f800000u,  // +infinity
    0xff800000u,  // -infinity
    0x80000000u,  // -0
    0x00000001u,  // smallest subnormal
    0x80000001u,  // negative smallest subnormal
    0x7f7fffffu,  // largest float
    0xff7fffffu,  // lowest float
};
const int32_t special_integers[] = {INT_MIN, INT_MAX, -1, 0};

// Word positions in the kestrum inputs.
enum { K_LAT, K_LON, K_TZ, K_YEAR, K_MONTH, K_DAY, K_HOUR, K_MINUTE, K_SECOND, K_PRESSURE, K_TEMPERATURE };
// Word positions in the marlux inputs.
enum {
    M_UNITS,
    M_LAT, M_LON, M_TZ,
    M_YEAR, M_MONTH, M_DAY, M_HOUR, M_MINUTE, M_SECOND,
    M_PRESSURE, M_TEMPERATURE,
    M_TILT, M_ASPECT,
    M_ANGSTROM, M_ASYMMETRY, M_OZONE, M_AEROSOL, M_WATER,
    M_GROUND,  // 12 words: six wavelengths, then six reflectances
};

const int kestrum_float_inputs[] = {K_LAT, K_LON, K_TZ, K_PRESSURE, K_TEMPERATURE};
const int kestrum_integer_inputs[] = {K_YEAR, K_MONTH, K_DAY, K_HOUR, K_MINUTE, K_SECOND};

struct site_time {
    float latitude, longitude, time_zone;
    int32_t date_time[6];
    float pressure, temperature;
};

kestrum_vector kestrum_case(const site_time& s) {
    kestrum_vector v{};
    v.inputs[K_LAT] = fw(s.latitude);
    v.inputs[K_LON] = fw(s.longitude);
    v.inputs[K_TZ] = fw(s.time_zone);
    for (int i = 0; i < 6; ++i) v.inputs[K_YEAR + i] = iw(s.date_time[i]);
    v.inputs[K_PRESSURE] = fw(s.pressure);
    v.inputs[K_TEMPERATURE] = fw(s.temperature);
    return v;
}

// A valid site and instant anywhere, any time of day.
site_time random_site_time(random_words& r) {
    site_time s;
    s.latitude = static_cast<float>(r.between(-90.0, 90.0));
    s.longitude = static_cast<float>(r.between(-180.0, 180.0));
    switch (r.integer(0, 2)) {
        case 0: s.time_zone = static_cast<float>(r.integer(-12, 12)); break;
        case 1: s.time_zone = static_cast<float>(r.integer(-24, 24)) * 0.5f; break;
        default: s.time_zone = static_cast<float>(r.between(-12.0, 12.0)); break;
    }
    s.date_time[0] = r.integer(1950, 2050);
    s.date_time[1] = r.integer(1, 12);
    s.date_time[2] = r.integer(1, 31);
    s.date_time[3] = r.integer(0, 23);
    s.date_time[4] = r.integer(0, 59);
    s.date_time[5] = r.integer(0, 59);
    if (r.chance(0.01)) {
        s.date_time[3] = 24, s.date_time[4] = 0, s.date_time[5] = 0;
    }
    s.pressure = static_cast<float>(r.chance(0.8) ? r.between(500.0, 1100.0) : r.between(0.0, 2000.0));
    s.temperature = static_cast<float>(r.chance(0.8) ? r.between(-40.0, 50.0) : r.between(-100.0, 100.0));
    return s;
}

// A word for a float input: mostly in range, sometimes beyond, special or any
// bit pattern at all.
uint32_t wild_float(random_words& r, double low, double high) {
    const double u = r.unit();
    if (u < 0.4) return fw(r.between(low, high));
    if (u < 0.6) return fw(r.between(low - (high - low), high + (high - low)));
    if (u < 0.8) return special_words[r.next() % (sizeof special_words / sizeof special_words[0])];
    return static_cast<uint32_t>(r.next());
}

uint32_t wild_integer(random_words& r, int32_t low, int32_t high) {
    const double u = r.unit();
    if (u < 0.5) return iw(r.integer(low, high));
    if (u < 0.8) return iw(r.integer(low - 3, high + 3));
    if (u < 0.9) return iw(special_integers[r.next() % 4]);
    return static_cast<uint32_t>(r.next());
}

const site_time day_base = {47.5f, 8.75f, 1.0f, {2026, 6, 21, 13, 30, 0}, 1013.0f, 15.0f};
const site_time night_base = {47.5f, 8.75f, 1.0f, {2026, 12, 21, 2, 0, 0}, 1013.0f, -5.0f};
const site_time polar_base = {90.0f, 0.0f, 0.0f, {2001, 3, 20, 12, 0, 0}, 700.0f, -30.0f};
const site_time low_sun_base = {-33.9f, 18.4f, 2.0f, {1987, 7, 1, 7, 40, 0}, 1020.0f, 12.0f};

void add_kestrum_cases(vector_file* file, const case_selection& selection) {
    random_words r{0x6b657374 + selection.seed};
    auto& out = file->kestrum;
    const int scale = selection.scale;

    for (int i = 0; i < 900 * scale; ++i) out.push_back(kestrum_case(random_site_time(r)));

    if (selection.fixed_tables) {
        // The sun through the horizon: every refraction band and the air-mass cut-off.
        const site_time sweep_sites[] = {
            {0.0f, 0.0f, 0.0f, {2024, 3, 20, 0, 0, 0}, 1013.25f, 25.0f},
            {47.5f, 8.75f, 1.0f, {2026, 6, 21, 0, 0, 0}, 960.0f, 18.0f},
            {69.65f, 18.96f, 1.0f, {1999, 2, 14, 0, 0, 0}, 1000.0f, -20.0f},
            {-33.9f, 18.4f, 2.0f, {1987, 7, 1, 0, 0, 0}, 1020.0f, 12.0f},
        };
        for (const site_time& site : sweep_sites) {
            for (int minutes = 3 * 60; minutes < 10 * 60; minutes += 5) {
                site_time s = site;
                s.date_time[3] = minutes / 60;
                s.date_time[4] = minutes % 60;
                out.push_back(kestrum_case(s));
            }
        }

        // Each input at its bounds, just beyond them and at other telling values.
        struct variant {
            int word;
            uint32_t value;
        };
        const variant variants[] = {
            {K_LAT, fw(-90.0f)}, {K_LAT, fw(90.0f)}, {K_LAT, fw(above(90.0f))}, {K_LAT, fw(below(-90.0f))},
            {K_LAT, fw(0.0f)}, {K_LAT, fw(-0.0f)}, {K_LAT, fw(23.44f)},
            {K_LON, fw(-180.0f)}, {K_LON, fw(180.0f)}, {K_LON, fw(above(180.0f))}, {K_LON, fw(below(-180.0f))},
            {K_LON, fw(-0.0f)},
            {K_TZ, fw(-12.0f)}, {K_TZ, fw(12.0f)}, {K_TZ, fw(above(12.0f))}, {K_TZ, fw(below(-12.0f))},
            {K_TZ, fw(-0.0f)}, {K_TZ, fw(5.5f)}, {K_TZ, fw(-3.5f)},
            {K_YEAR, iw(1950)}, {K_YEAR, iw(2050)}, {K_YEAR, iw(1949)}, {K_YEAR, iw(2051)}, {K_YEAR, iw(2000)},
            {K_YEAR, iw(2048)}, {K_YEAR, iw(2100)},
            {K_MONTH, iw(1)}, {K_MONTH, iw(2)}, {K_MONTH, iw(12)}, {K_MONTH, iw(0)}, {K_MONTH, iw(13)},
            {K_DAY, iw(1)}, {K_DAY, iw(31)}, {K_DAY, iw(0)}, {K_DAY, iw(32)},
            {K_HOUR, iw(0)}, {K_HOUR, iw(23)}, {K_HOUR, iw(24)}, {K_HOUR, iw(-1)}, {K_HOUR, iw(25)},
            {K_MINUTE, iw(0)}, {K_MINUTE, iw(59)}, {K_MINUTE, iw(60)}, {K_MINUTE, iw(-1)},
            {K_SECOND, iw(0)}, {K_SECOND, iw(59)}, {K_SECOND, iw(60)}, {K_SECOND, iw(-1)},
            {K_PRESSURE, fw(0.0f)}, {K_PRESSURE, fw(2000.0f)}, {K_PRESSURE, fw(above(2000.0f))},
            {K_PRESSURE, fw(-0.5f)}, {K_PRESSURE, fw(below(0.0f))}, {K_PRESSURE, fw(1.0e-30f)},
            {K_TEMPERATURE, fw(-100.0f)}, {K_TEMPERATURE, fw(100.0f)}, {K_TEMPERATURE, fw(above(100.0f))},
            {K_TEMPERATURE, fw(below(-100.0f))}, {K_TEMPERATURE, fw(-0.0f)}, {K_TEMPERATURE, fw(-273.0f)},
        };
        for (const site_time& base : {day_base, night_base}) {
            for (const variant& v : variants) {
                kestrum_vector k = kestrum_case(base);
                k.inputs[v.word] = v.value;
                out.push_back(k);
            }
            for (int word : kestrum_integer_inputs) {
                for (int32_t value : special_integers) {
                    kestrum_vector k = kestrum_case(base);
                    k.inputs[word] = iw(value);
                    out.push_back(k);
                }
            }
        }

        // Dates and times that cross a day, a month or a year.
        const int32_t dates[][6] = {
            {2000, 2, 29, 12, 0, 0},  {2001, 2, 29, 12, 0, 0},  {2001, 2, 31, 12, 0, 0},  {2000, 12, 31, 24, 0, 0},
            {2001, 12, 31, 23, 59, 59}, {1950, 1, 1, 0, 0, 0},  {2050, 12, 31, 24, 0, 0}, {2048, 4, 31, 6, 0, 0},
            {2026, 6, 21, 24, 1, 0},  {2026, 6, 21, 24, 0, 1},  {2026, 6, 21, 24, 1, 1},  {2026, 13, 21, 12, 60, 0},
            {1949, 0, 0, -1, -1, -1}, {2051, 13, 32, 25, 60, 60},
        };
        for (const auto& date : dates) {
            site_time s = low_sun_base;
            for (int i = 0; i < 6; ++i) s.date_time[i] = date[i];
            out.push_back(kestrum_case(s));
        }

        // Non-finite and extreme values in every float input.
        for (const site_time& base : {day_base, night_base, polar_base}) {
            for (int word : kestrum_float_inputs) {
                for (uint32_t value : special_words) {
                    kestrum_vector k = kestrum_case(base);
                    k.inputs[word] = value;
                    out.push_back(k);
                }
            }
        }
    }

    // Anything at all in every input.
    for (int i = 0; i < 400 * scale; ++i) {
        kestrum_vector k{};
        k.inputs[K_LAT] = wild_float(r, -90.0, 90.0);
        k.inputs[K_LON] = wild_float(r, -180.0, 180.0);
        k.inputs[K_TZ] = wild_float(r, -12.0, 12.0);
        k.inputs[K_YEAR] = wild_integer(r, 1950, 2050);
        k.inputs[K_MONTH] = wild_integer(r, 1, 12);
        k.inputs[K_DAY] = wild_integer(r, 1, 31);
        k.inputs[K_HOUR] = wild_integer(r, 0, 24);
        k.inputs[K_MINUTE] = wild_integer(r, 0, 59);
        k.inputs[K_SECOND] = wild_integer(r, 0, 59);
        k.inputs[K_PRESSURE] = wild_float(r, 0.0, 2000.0);
        k.inputs[K_TEMPERATURE] = wild_float(r, -100.0, 100.0);
        out.push_back(k);
    }
}

struct marlux_inputs {
    int32_t units;
    site_time at;
    float tilt, aspect;
    float atmosphere[5];  // angstrom exponent, asymmetry, ozone, aerosol depth, water vapour
    float ground[12];
};

marlux_vector marlux_case(const marlux_inputs& m) {
    marlux_vector v{};
    v.inputs[M_UNITS] = iw(m.units);
    v.inputs[M_LAT] = fw(m.at.latitude);
    v.inputs[M_LON] = fw(m.at.longitude);
    v.inputs[M_TZ] = fw(m.at.time_zone);
    for (int i = 0; i < 6; ++i) v.inputs[M_YEAR + i] = iw(m.at.date_time[i]);
    v.inputs[M_PRESSURE] = fw(m.at.pressure);
    v.inputs[M_TEMPERATURE] = fw(m.at.temperature);
    v.inputs[M_TILT] = fw(m.tilt);
    v.inputs[M_ASPECT] = fw(m.aspect);
    for (int i = 0; i < 5; ++i) v.inputs[M_ANGSTROM + i] = fw(m.atmosphere[i]);
    for (int i = 0; i < 12; ++i) v.inputs[M_GROUND + i] = fw(m.ground[i]);
    return v;
}

// The sun's azimuth at the case's site and instant.
float sun_azimuth(kestrum_function kestrum_export, const site_time& s) {
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    const float location[3] = {s.latitude, s.longitude, s.time_zone};
    const float weather[2] = {s.pressure, s.temperature};
    kestrum_export(location, s.date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    return sun_angles[1];
}

void random_ground(random_words& r, float ground[12]) {
    const double u = r.unit();
    if (u < 0.3) {  // the built-in pairs
        ground[0] = r.chance(0.5) ? -1.0f : static_cast<float>(r.between(-1.99, -1.0));
        for (int i = 1; i < 12; ++i) ground[i] = static_cast<float>(r.between(0.0, 1.0));
        return;
    }
    // Six ascending wavelengths, mostly inside the band range, and their reflectances.
    double wavelength = r.between(0.2, 0.6);
    for (int i = 0; i < 6; ++i) {
        ground[i] = static_cast<float>(wavelength);
        wavelength += r.between(0.05, 1.0);
        ground[6 + i] = static_cast<float>(r.between(0.0, 1.0));
    }
    if (u > 0.85) ground[6] = static_cast<float>(-r.between(0.0, 1.0));  // asks for the built-in pairs too
    if (u > 0.95) ground[2] = static_cast<float>(r.between(-1.0, 5.0));  // out of order
}

marlux_inputs random_marlux(random_words& r, kestrum_function kestrum_export) {
    marlux_inputs m;
    m.units = r.integer(1, 3);
    m.at = random_site_time(r);
    const double kind = r.unit();
    if (kind < 0.25) {  // horizontal
        m.tilt = r.chance(0.5) ? 0.0f : static_cast<float>(r.between(0.0, 0.0001));
        m.aspect = static_cast<float>(r.between(-360.0, 360.0));
    } else if (kind < 0.6) {  // tilted
        m.tilt = static_cast<float>(r.between(0.0001, 180.0));
        m.aspect = static_cast<float>(r.between(-360.0, 360.0));
    } else if (kind < 0.75) {  // tilted, facing away from the sun
        m.tilt = static_cast<float>(r.between(30.0, 150.0));
        const float azimuth = sun_azimuth(kestrum_export, m.at);
        m.aspect = azimuth < 180.0f ? azimuth + 180.0f : azimuth - 180.0f;
    } else {  // following the sun
        m.tilt = static_cast<float>(-r.between(0.0, 180.0));
        m.aspect = static_cast<float>(r.between(-360.0, 360.0));
    }
    m.atmosphere[0] = r.chance(0.2) ? static_cast<float>(-r.between(0.0, 2.0)) : static_cast<float>(r.between(0.0, 2.5));
    m.atmosphere[1] = r.chance(0.2) ? -1.0f : static_cast<float>(r.between(0.01, 0.99));
    m.atmosphere[2] = r.chance(0.3) ? static_cast<float>(-r.between(0.0, 1.0)) : static_cast<float>(r.between(0.1, 0.6));
    m.atmosphere[3] = static_cast<float>(r.chance(0.85) ? r.between(0.0, 1.0) : r.between(0.0, 10.0));
    m.atmosphere[4] = static_cast<float>(r.chance(0.85) ? r.between(0.0, 6.0) : r.between(0.0, 100.0));
    random_ground(r, m.ground);
    return m;
}

const marlux_inputs marlux_tilted_base = {
    1, day_base, 30.0f, 180.0f, {1.14f, 0.65f, 0.3f, 0.1f, 1.5f},
    {0.3f, 0.5f, 0.9f, 1.5f, 2.5f, 4.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.2f, 0.1f}};
const marlux_inputs marlux_tracking_base = {
    3, low_sun_base, -1.0f, 0.0f, {-1.0f, -1.0f, -1.0f, 0.25f, 3.0f},
    {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
const marlux_inputs marlux_night_base = {
    2, night_base, 45.0f, 90.0f, {1.3f, 0.7f, -1.0f, 0.05f, 0.8f},
    {-1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};

void add_marlux_cases(vector_file* file, kestrum_function kestrum_export, const case_selection& selection) {
    random_words r{0x6d61726c + selection.seed};
    auto& out = file->marlux;
    const int scale = selection.scale;

    // Valid inputs; every twelfth keeps its whole spectra in the file.
    for (int i = 0; i < 720 * scale; ++i) {
        marlux_vector v = marlux_case(random_marlux(r, kestrum_export));
        v.full = i % 12 == 0;
        out.push_back(v);
    }
    if (selection.fixed_tables) {
        for (const marlux_inputs& base : {marlux_tilted_base, marlux_tracking_base, marlux_night_base}) {
            for (int32_t units = 1; units <= 3; ++units) {
                marlux_inputs m = base;
                m.units = units;
                marlux_vector v = marlux_case(m);
                v.full = true;
                out.push_back(v);
            }
        }

        // Each input at its bounds, just beyond them and at the sentinels.
        struct variant {
            int word;
            uint32_t value;
        };
        const variant variants[] = {
            {M_UNITS, iw(0)}, {M_UNITS, iw(4)}, {M_UNITS, iw(-1)}, {M_UNITS, iw(INT_MIN)}, {M_UNITS, iw(INT_MAX)},
            {M_AEROSOL, fw(0.0f)}, {M_AEROSOL, fw(10.0f)}, {M_AEROSOL, fw(above(10.0f))}, {M_AEROSOL, fw(-0.0f)},
            {M_AEROSOL, fw(-1.0f)}, {M_AEROSOL, fw(below(0.0f))},
            {M_WATER, fw(0.0f)}, {M_WATER, fw(100.0f)}, {M_WATER, fw(above(100.0f))}, {M_WATER, fw(-1.0f)},
            {M_WATER, fw(-0.0f)}, {M_WATER, fw(below(0.0f))},
            {M_ASYMMETRY, fw(-1.0f)}, {M_ASYMMETRY, fw(below(-1.0f))}, {M_ASYMMETRY, fw(above(-1.0f))},
            {M_ASYMMETRY, fw(0.0f)}, {M_ASYMMETRY, fw(1.0f)}, {M_ASYMMETRY, fw(min_subnormal)},
            {M_ASYMMETRY, fw(below(1.0f))}, {M_ASYMMETRY, fw(0.5f)},
            {M_OZONE, fw(0.0f)}, {M_OZONE, fw(-0.0f)}, {M_OZONE, fw(-1.0f)}, {M_OZONE, fw(-min_subnormal)},
            {M_OZONE, fw(0.55f)},
            {M_ANGSTROM, fw(-1.0f)}, {M_ANGSTROM, fw(0.0f)}, {M_ANGSTROM, fw(-0.0f)}, {M_ANGSTROM, fw(4.0f)},
            {M_ANGSTROM, fw(-min_subnormal)},
            {M_TILT, fw(0.0f)}, {M_TILT, fw(0.0001f)}, {M_TILT, fw(above(0.0001f))}, {M_TILT, fw(-0.0f)},
            {M_TILT, fw(-min_subnormal)}, {M_TILT, fw(180.0f)}, {M_TILT, fw(-180.0f)}, {M_TILT, fw(above(180.0f))},
            {M_TILT, fw(below(-180.0f))}, {M_TILT, fw(90.0f)}, {M_TILT, fw(200.0f)},
            {M_ASPECT, fw(360.0f)}, {M_ASPECT, fw(-360.0f)}, {M_ASPECT, fw(above(360.0f))},
            {M_ASPECT, fw(below(-360.0f))}, {M_ASPECT, fw(0.0f)},
            {M_GROUND, fw(-1.0f)}, {M_GROUND, fw(-1.9f)}, {M_GROUND, fw(-2.0f)}, {M_GROUND, fw(above(-2.0f))},
            {M_GROUND, fw(above(-1.0f))}, {M_GROUND, fw(-0.5f)}, {M_GROUND, fw(0.0f)},
            {M_GROUND + 6, fw(-0.1f)}, {M_GROUND + 6, fw(-0.0f)},
            {M_YEAR, iw(1949)}, {M_MONTH, iw(13)}, {M_HOUR, iw(24)}, {M_LAT, fw(91.0f)}, {M_PRESSURE, fw(-1.0f)},
            {M_TEMPERATURE, fw(101.0f)},
        };
        for (const marlux_inputs& base : {marlux_tilted_base, marlux_tracking_base}) {
            for (const variant& v : variants) {
                marlux_vector m = marlux_case(base);
                m.inputs[v.word] = v.value;
                out.push_back(m);
            }
        }

        // Inputs that the model does not check and that make NaN outputs, on
        // the tilted plane with the caller's reflectance (0.5 um is its second
        // wavelength), in the three unit systems.
        struct edit {
            int word;
            uint32_t value;
        };
        const float infinity = std::numeric_limits<float>::infinity();
        const edit nan_makers[][2] = {
            {{M_OZONE, fw(infinity)}, {-1, 0}},
            {{M_ANGSTROM, fw(infinity)}, {M_AEROSOL, fw(0.0f)}},
            {{M_GROUND + 8, fw(infinity)}, {-1, 0}},
            {{M_GROUND + 9, fw(-infinity)}, {-1, 0}},
            {{M_GROUND + 7, fw(max_float)}, {-1, 0}},
            {{M_GROUND + 2, fw(0.5f)}, {-1, 0}},
            {{M_GROUND + 2, fw(0.5f)}, {M_GROUND + 8, fw(0.1f)}},
        };
        for (int32_t units = 1; units <= 3; ++units) {
            for (const auto& edits : nan_makers) {
                marlux_inputs m = marlux_tilted_base;
                m.units = units;
                marlux_vector v = marlux_case(m);
                for (const edit& e : edits) {
                    if (e.word >= 0) v.inputs[e.word] = e.value;
                }
                v.full = true;
                out.push_back(v);
            }
        }

        // Non-finite and extreme values in every input.
        for (const marlux_inputs& base : {marlux_tilted_base, marlux_tracking_base}) {
            for (int word = 0; word < MARLUX_INPUT_WORDS; ++word) {
                const bool integer = word == M_UNITS || (word >= M_YEAR && word <= M_SECOND);
                if (integer) {
                    for (int32_t value : special_integers) {
                        marlux_vector m = marlux_case(base);
                        m.inputs[word] = iw(value);
                        out.push_back(m);
                    }
                    continue;
                }
                for (uint32_t value : special_words) {
                    marlux_vector m = marlux_case(base);
                    m.inputs[word] = value;
                    out.push_back(m);
                }
            }
        }
    }

    // Anything at all in the atmosphere, the reflectance and the surface.
    for (int i = 0; i < 300 * scale; ++i) {
        marlux_vector m = marlux_case(random_marlux(r, kestrum_export));
        m.inputs[M_UNITS] = wild_integer(r, 1, 3);
        m.inputs[M_TILT] = wild_float(r, -180.0, 180.0);
        m.inputs[M_ASPECT] = wild_float(r, -360.0, 360.0);
        m.inputs[M_ANGSTROM] = wild_float(r, 0.0, 2.5);
        m.inputs[M_ASYMMETRY] = wild_float(r, 0.0, 1.0);
        m.inputs[M_OZONE] = wild_float(r, 0.0, 0.6);
        m.inputs[M_AEROSOL] = wild_float(r, 0.0, 10.0);
        m.inputs[M_WATER] = wild_float(r, 0.0, 100.0);
        for (int g = 0; g < 12; ++g) {
            if (r.chance(0.3)) m.inputs[M_GROUND + g] = wild_float(r, 0.0, 4.0);
        }
        if (r.chance(0.2)) m.inputs[M_PRESSURE] = wild_float(r, 0.0, 2000.0);
        if (r.chance(0.2)) m.inputs[M_HOUR] = wild_integer(r, 0, 24);
        out.push_back(m);
    }
}

}  // namespace

vector_file conformance_inputs(kestrum_function kestrum_export, int scale) {
    return conformance_inputs(kestrum_export, case_selection{scale, 0, true});
}

vector_file conformance_inputs(kestrum_function kestrum_export, const case_selection& selection) {
    vector_file file;
    add_kestrum_cases(&file, selection);
    add_marlux_cases(&file, kestrum_export, selection);
    return file;
}

std::string conformance_vector_text(kestrum_function kestrum_export, marlux_function marlux_export, int scale) {
    vector_file file = conformance_inputs(kestrum_export, scale);
    std::string text =
        "# Conformance vectors of the kestrum and marlux exports; the format is described in\n"
        "# vector_format.md. Generated by generate_conformance_vectors; do not edit.\n";
    for (kestrum_vector& v : file.kestrum) {
        run_kestrum(kestrum_export, &v);
        text += format_vector(v) + '\n';
    }
    for (marlux_vector& v : file.marlux) {
        run_marlux(marlux_export, &v);
        text += format_vector(v) + '\n';
    }
    return text;
}
