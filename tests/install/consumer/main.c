/* Calls both exports through the installed package; kestrum comes with marlux. */
#include <kestrum.h>
#include <marlux.h>
#include <stdio.h>

/* Runs kestrum() for the sun's position and then marlux() for the spectrum at the same site and
   instant, and exits with 1 as soon as either reports a nonzero status. */
int main(void) {
    float location[3] = {52.0f, 5.0f, 1.0f};
    int32_t date_time[6] = {2026, 3, 20, 12, 0, 0};
    float weather[2] = {1013.0f, 10.0f};
    float sun_angles[2], air_masses[2], surface[2] = {0.0f, 180.0f}, shadowband[3];
    int32_t day_numbers[2];
    if (kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband) != 0) {
        return 1;
    }
    float atmosphere[5] = {-1.0f, -1.0f, -1.0f, 0.1f, 1.0f}, ground[12] = {-1.0f};
    float d[MARLUX_BANDS], b[MARLUX_BANDS], e[MARLUX_BANDS], g[MARLUX_BANDS], a[MARLUX_BANDS];
    int32_t status = marlux(MARLUX_UNITS_ENERGY, location, date_time, weather, surface, atmosphere, ground, d, b,
                            e, g, a, sun_angles, air_masses, day_numbers, shadowband);
    /* The comparison is negated so that a NaN fails as well; g[25] <= 0.0f would let one through. */
    if (status != 0 || !(g[25] > 0.0f)) return 1;
    printf("consumer: zenith %.2f, global at 0.5 um %.1f W/m2/um\n", sun_angles[0], g[25]);
    return 0;
}
