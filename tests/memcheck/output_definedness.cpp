// Every byte that the exports hand back is defined, whatever the call: run
// under valgrind's memcheck, each output array is marked undefined before the
// call and checked byte by byte afterwards, along with the status. Cases:
// valid calls by day and by night, horizontal, tilted and sun-following
// surfaces in all three unit systems, rejected inputs of each kind, NaNs, and
// unchecked inputs that make the model's results NaN.
// Without valgrind the client requests do nothing and the driver checks only
// that each case gives the status its name says.
#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "kestrum.h"
#include "marlux.h"
#include "marlux_inputs.h"

namespace {

// Sends each row of a table through kestrum() and then marlux(), with output arrays marked
// undefined beforehand, and tests afterwards whether memcheck still sees an undefined byte in
// them. A row carries the full set of inputs and the outcome expected from each export, so one
// table serves both. Findings are printed as they occur and added to two counters, which the
// runners share and main() turns into the exit status. A failing row does not stop the ones after
// it.
constexpr float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Which export rejects the case: marlux() checks the surface and its model's
// inputs as well, kestrum() only the site, instant and weather.
enum outcome { ACCEPTED, MARLUX_REJECTS, BOTH_REJECT };

// The rows below leave out the braces around the nested inputs, so their values fill the members
// of marlux_inputs in declaration order: units, site, instant, weather, surface, atmosphere,
// ground. Reordering or inserting a member there shifts every row.
struct call {
    const char* name;
    outcome expected;
    marlux_inputs in;
};

// These are macros because a braced list can initialise an array member, whereas a named array
// constant cannot be copied into one.
#define SITE {43.61f, 3.88f, 1.0f}
#define NOON {2026, 6, 21, 13, 0, 0}
#define AIR {1012.0f, 25.0f}
#define FLAT {0.0f, 180.0f}
#define CLEAR {1.14f, 0.65f, -1.0f, 0.08f, 2.0f}
// Only the first element is -1; the language sets the remaining elements of the ground array to
// zero.
#define BUILT_IN {-1.0f}

const call calls[] = {
    {"noon, horizontal", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT, CLEAR, BUILT_IN},
    {"noon, tilted, photons", ACCEPTED, MARLUX_UNITS_PHOTONS, SITE, NOON, AIR, {35.0f, 160.0f}, CLEAR, BUILT_IN},
    {"noon, sun-following, photon energy", ACCEPTED, MARLUX_UNITS_PHOTON_ENERGY, SITE, NOON, AIR, {-1.0f, 0.0f},
     CLEAR, BUILT_IN},
    {"noon, surface turned away", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, {90.0f, 0.0f}, CLEAR, BUILT_IN},
    {"noon, given reflectance and ozone", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.3f, 0.7f, 0.31f, 0.2f, 1.0f}, {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.05f, 0.08f, 0.3f, 0.35f, 0.2f, 0.1f}},
    {"night", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, {2026, 6, 21, 1, 30, 0}, AIR, FLAT, CLEAR, BUILT_IN},
    {"twilight, sun just below the horizon", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, {2026, 6, 21, 21, 45, 0}, AIR,
     FLAT, CLEAR, BUILT_IN},
    {"polar day at midnight", ACCEPTED, MARLUX_UNITS_ENERGY, {78.2f, 15.6f, 1.0f}, {2026, 6, 21, 0, 0, 0}, AIR,
     {-1.0f, 0.0f}, CLEAR, BUILT_IN},
    {"end of the day, hour 24", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, {2026, 12, 31, 24, 0, 0}, AIR, FLAT, CLEAR,
     BUILT_IN},
    {"year rejected", BOTH_REJECT, MARLUX_UNITS_ENERGY, SITE, {1949, 6, 21, 13, 0, 0}, AIR, FLAT, CLEAR, BUILT_IN},
    {"hour 24 with minutes", BOTH_REJECT, MARLUX_UNITS_ENERGY, SITE, {2026, 6, 21, 24, 5, 0}, AIR, FLAT, CLEAR,
     BUILT_IN},
    {"latitude rejected", BOTH_REJECT, MARLUX_UNITS_ENERGY, {95.0f, 3.88f, 1.0f}, NOON, AIR, FLAT, CLEAR, BUILT_IN},
    {"pressure rejected", BOTH_REJECT, MARLUX_UNITS_ENERGY, SITE, NOON, {2500.0f, 25.0f}, FLAT, CLEAR, BUILT_IN},
    {"tilt rejected", MARLUX_REJECTS, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, {200.0f, 180.0f}, CLEAR, BUILT_IN},
    {"unit system rejected", MARLUX_REJECTS, 4, SITE, NOON, AIR, FLAT, CLEAR, BUILT_IN},
    {"aerosol depth rejected", MARLUX_REJECTS, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.14f, 0.65f, -1.0f, -1.0f, 2.0f}, BUILT_IN},
    {"water vapour rejected", MARLUX_REJECTS, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.14f, 0.65f, -1.0f, 0.08f, 101.0f}, BUILT_IN},
    {"asymmetry rejected", MARLUX_REJECTS, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.14f, 1.0f, -1.0f, 0.08f, 2.0f}, BUILT_IN},
    {"NaN latitude", BOTH_REJECT, MARLUX_UNITS_ENERGY, {NAN_VALUE, 3.88f, 1.0f}, NOON, AIR, FLAT, CLEAR, BUILT_IN},
    {"NaN temperature", BOTH_REJECT, MARLUX_UNITS_ENERGY, SITE, NOON, {1012.0f, NAN_VALUE}, FLAT, CLEAR, BUILT_IN},
    {"NaN aerosol depth", MARLUX_REJECTS, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.14f, 0.65f, -1.0f, NAN_VALUE, 2.0f}, BUILT_IN},
    {"NaN ozone and Angstrom exponent (not checked)", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {NAN_VALUE, 0.65f, NAN_VALUE, 0.08f, 2.0f}, BUILT_IN},
    {"NaN reflectance (not checked)", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT, CLEAR,
     {NAN_VALUE, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, NAN_VALUE, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
    {"infinite ozone (not checked)", ACCEPTED, MARLUX_UNITS_ENERGY, SITE, NOON, AIR, FLAT,
     {1.14f, 0.65f, INFINITE, 0.08f, 2.0f}, BUILT_IN},
    {"repeated reflectance wavelengths (not checked)", ACCEPTED, MARLUX_UNITS_PHOTONS, SITE, NOON, AIR,
     {20.0f, 180.0f}, CLEAR, {0.5f, 0.5f, 0.5f, 1.3f, 1.3f, 4.0f, 0.1f, 0.2f, 0.3f, 0.3f, 0.4f, 0.1f}},
};

// Counts arrays and statuses, not bytes: an array with ten undefined bytes adds one, and adds one
// again if it fails in another case.
int undefined_outputs = 0;
int wrong_statuses = 0;

// Reports the first undefined byte of an output array, when memcheck runs.
void check_defined(const char* call_name, const char* array, const void* data, size_t bytes) {
    // The request yields the address of the first undefined byte as an integer, or 0 when there is
    // none or valgrind is absent. Subtracting the start of the array gives the offset: in a float
    // array, 4 means that the second element is the first one affected.
    const auto first_undefined = VALGRIND_CHECK_MEM_IS_DEFINED(data, bytes);
    if (first_undefined != 0) {
        std::fprintf(stderr, "%s: %s has an undefined byte at offset %td\n", call_name, array,
                     reinterpret_cast<const char*>(first_undefined) - static_cast<const char*>(data));
        ++undefined_outputs;
    }
}

// Both macros need the array itself. Given a pointer, sizeof would yield the pointer's size and
// only the first few bytes would be covered.
#define UNDEFINE(array) VALGRIND_MAKE_MEM_UNDEFINED(array, sizeof array)
#define CHECK(name, array) check_defined(name, #array, array, sizeof array)

// The status is tested for definedness before the comparison branches on it, so an undefined one
// is reported under the name of its case. Any nonzero value counts as a rejection; which one it
// was is printed but not compared.
void check_status(const char* name, const char* function, bool succeeds, int32_t status) {
    check_defined(name, "the status", &status, sizeof status);
    if ((status == 0) != succeeds) {
        std::fprintf(stderr, "%s: %s returned %d\n", name, function, status);
        ++wrong_statuses;
    }
}

void run_kestrum(const call& c) {
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    // Marking the arrays explicitly matters because the stack is reused. If this function is
    // inlined into the loop in main(), the arrays can keep the defined state that the previous
    // case gave them, and an output left unwritten would go unnoticed.
    UNDEFINE(sun_angles);
    UNDEFINE(air_masses);
    UNDEFINE(surface);
    UNDEFINE(shadowband);
    UNDEFINE(day_numbers);
    const int32_t status = kestrum(c.in.location, c.in.date_time, c.in.weather, sun_angles, air_masses,
                                   day_numbers, surface, shadowband);
    // A MARLUX_REJECTS case must succeed here: "tilt rejected" expects 0 from kestrum() and a
    // nonzero status from marlux().
    check_status(c.name, "kestrum()", c.expected != BOTH_REJECT, status);
    CHECK(c.name, sun_angles);
    CHECK(c.name, air_masses);
    CHECK(c.name, surface);
    CHECK(c.name, shadowband);
    CHECK(c.name, day_numbers);
}

void run_marlux(const call& c) {
    // The surface is an input here, so it is not marked undefined like the other arrays, yet it is
    // checked with them afterwards. Passing a local copy keeps the constant table row out of the
    // call's reach.
    float surface[2] = {c.in.surface[0], c.in.surface[1]};
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS];
    float axis[MARLUX_BANDS], sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    UNDEFINE(diffuse);
    UNDEFINE(direct);
    UNDEFINE(extraterrestrial);
    UNDEFINE(global);
    UNDEFINE(axis);
    UNDEFINE(sun_angles);
    UNDEFINE(air_masses);
    UNDEFINE(shadowband);
    UNDEFINE(day_numbers);
    const int32_t status = marlux(c.in.units, c.in.location, c.in.date_time, c.in.weather, surface,
                                  c.in.atmosphere, c.in.ground, diffuse, direct, extraterrestrial, global, axis,
                                  sun_angles, air_masses, day_numbers, shadowband);
    check_status(c.name, "marlux()", c.expected == ACCEPTED, status);
    CHECK(c.name, surface);
    CHECK(c.name, diffuse);
    CHECK(c.name, direct);
    CHECK(c.name, extraterrestrial);
    CHECK(c.name, global);
    CHECK(c.name, axis);
    CHECK(c.name, sun_angles);
    CHECK(c.name, air_masses);
    CHECK(c.name, shadowband);
    CHECK(c.name, day_numbers);
}

}  // namespace

int main() {
    for (const call& c : calls) {
        run_kestrum(c);
        run_marlux(c);
    }
    const size_t count = sizeof calls / sizeof calls[0];
    // RUNNING_ON_VALGRIND is 0 in a plain run, so the wording shows whether the count of undefined
    // outputs means anything.
    std::printf("%zu cases, each through both exports%s: %d undefined outputs, %d unexpected statuses\n", count,
                RUNNING_ON_VALGRIND ? " under valgrind" : "", undefined_outputs, wrong_statuses);
    return undefined_outputs == 0 && wrong_statuses == 0 ? 0 : 1;
}
