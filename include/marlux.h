/**
 * @file marlux.h
 * @brief Clear-sky spectral irradiance in 122 bands from 0.3 to 4.0 um.
 *
 * The marlux library exports one function, marlux(), which computes the
 * extraterrestrial spectrum, the direct normal irradiance and the diffuse and
 * global irradiance on a horizontal, tilted or sun-following surface, and
 * returns through the kestrum library the sun's position for the same instant.
 * libmarlux needs libkestrum (it calls kestrum() once per call); link both.
 * Nothing is allocated, nothing is printed, no state survives a call: calls on
 * different threads with separate arrays may run at the same time.
 *
 * Results are reproducible to the bit on x86-64 Linux, aarch64 Linux and
 * Windows x64: every intermediate value is rounded to single precision at
 * fixed places, and the library is built without contraction into fused
 * multiply-adds.
 *
 * Example (compiles as written, links with -lmarlux -lkestrum):
 * @code{.c}
 *     #include <stdio.h>
 *     #include <marlux.h>
 *
 *     int main(void)
 *     {
 *         float   location[3]   = { 47.5f, 8.75f, 1.0f };   // lat, lon, UTC+1
 *         int32_t date_time[6]  = { 2026, 6, 21, 13, 30, 0 };
 *         float   weather[2]    = { 1013.0f, 15.0f };        // mbar, deg C
 *         float   surface[2]    = { 30.0f, 180.0f };         // tilt, aspect
 *         float   atmosphere[5] = { 1.14f, 0.65f, -1.0f, 0.1f, 1.5f };
 *         float   ground[12]    = { -1.0f };  // keep the built-in reflectance
 *         float   diffuse[MARLUX_BANDS], direct[MARLUX_BANDS];
 *         float   extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS];
 *         float   axis[MARLUX_BANDS];
 *         float   sun_angles[2], air_masses[2], shadowband[3];
 *         int32_t day_numbers[2];
 *         int32_t status = marlux(MARLUX_UNITS_ENERGY, location, date_time,
 *                                 weather, surface, atmosphere, ground,
 *                                 diffuse, direct, extraterrestrial, global,
 *                                 axis, sun_angles, air_masses, day_numbers,
 *                                 shadowband);
 *         if (status != 0) return 1;
 *         printf("global at %.3f um: %.2f W/m2/um\n", axis[25], global[25]);
 *         return 0;
 *     }
 * @endcode
 */
#ifndef MARLUX_H
#define MARLUX_H

#include <stdint.h>

/** @name Version
 * The library's version; the shared library's SONAME carries the major
 * version (libmarlux.so.1). The build refuses to configure when these differ
 * from the project's version.
 * @{ */
#define MARLUX_VERSION_MAJOR 1 /**< Major version: changes break callers. */
#define MARLUX_VERSION_MINOR 0 /**< Minor version: additions. */
#define MARLUX_VERSION_PATCH 0 /**< Patch version: mends. */
/** @} */

/**
 * @def MARLUX_API
 * @brief Marks the exported function.
 *
 * On Windows it is `__declspec(dllexport)` while the library is built
 * (`MARLUX_BUILD` defined) and `__declspec(dllimport)` for callers; with GCC
 * and Clang it gives default visibility. Callers leave `MARLUX_BUILD`
 * undefined.
 */
#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(MARLUX_BUILD)
#    define MARLUX_API __declspec(dllexport)
#  else
#    define MARLUX_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define MARLUX_API __attribute__((visibility("default")))
#else
#  define MARLUX_API
#endif

/** Number of wavelength bands, the length of each spectrum. */
#define MARLUX_BANDS 122

/** @name Unit systems
 * Values of the argument units of marlux().
 * @{ */
#define MARLUX_UNITS_ENERGY        1 /**< axis um;  spectra W/m2/um                */
#define MARLUX_UNITS_PHOTONS       2 /**< axis um;  spectra photons/cm2/s/um       */
#define MARLUX_UNITS_PHOTON_ENERGY 3 /**< axis eV;  spectra photons/cm2/s/eV       */
/** @} */

/** @name Negative statuses
 * Returned by marlux() from its own checks, in the order made: the first that
 * fails is returned. A positive status is the position engine's bit mask, with
 * the bits of kestrum.h (KESTRUM_BAD_YEAR ... KESTRUM_BAD_ASPECT): the site,
 * date, time, weather, tilt or aspect was rejected.
 * @{ */
#define MARLUX_BAD_UNITS         (-1) /**< units not 1, 2 or 3                     */
#define MARLUX_BAD_AEROSOL_DEPTH (-2) /**< aerosol depth outside 0..10, or NaN     */
#define MARLUX_BAD_WATER_VAPOUR  (-3) /**< precipitable water outside 0..100, NaN  */
#define MARLUX_BAD_ASYMMETRY     (-4) /**< asymmetry not strictly in (0, 1), NaN   */
/** @} */

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @brief Clear-sky spectra and the sun's position for one site and instant.
 *
 * @param[in]     units        @ref MARLUX_UNITS_ENERGY, @ref
 *                             MARLUX_UNITS_PHOTONS or @ref
 *                             MARLUX_UNITS_PHOTON_ENERGY.
 * @param[in]     location     float[3]: latitude (degrees, north positive,
 *                             -90..90), longitude (degrees, east positive,
 *                             -180..180), time zone (hours east of
 *                             Greenwich, -12..12).
 * @param[in]     date_time    int32[6]: year (1950..2050), month, day, hour,
 *                             minute, second of local standard time (as for
 *                             kestrum()).
 * @param[in]     weather      float[2]: pressure (mbar, 0..2000), temperature
 *                             (deg C, -100..100).
 * @param[in,out] surface      float[2]: on entry tilt (degrees from
 *                             horizontal, -180..180; 0 to 0.0001 is
 *                             horizontal; any negative tilt makes the surface
 *                             follow the sun), aspect (azimuth of the surface
 *                             normal, degrees clockwise from north, 180 =
 *                             facing south, -360..360); on return 0.0 and
 *                             180.0, as written by kestrum().
 * @param[in]     atmosphere   float[5]: [0] Angstrom exponent (negative:
 *                             1.14); [1] aerosol asymmetry factor, strictly
 *                             between 0 and 1 (exactly -1: 0.65); [2] total
 *                             ozone, atm-cm (negative: estimated from
 *                             latitude, longitude and day of year); [3]
 *                             aerosol optical depth at 0.5 um, 0..10; [4]
 *                             precipitable water, cm, 0..100.
 * @param[in]     ground_reflectance float[12]: [0..5] six wavelengths (um,
 *                             ascending), [6..11] the ground reflectance at
 *                             each; the reflectance is interpolated linearly,
 *                             and extended as a straight line beyond the ends.
 *                             If [0] lies in (-2, -1] the built-in table is
 *                             used (0.2 at 0.3, 0.7, 0.8, 1.3, 2.5, 4.0 um),
 *                             and so it is when [6] is negative.
 * @param[out]    diffuse      float[122]: diffuse irradiance on the surface.
 * @param[out]    direct       float[122]: direct irradiance on a plane normal
 *                             to the sun.
 * @param[out]    extraterrestrial_spectrum float[122]: extraterrestrial
 *                             irradiance at the day's sun-earth distance,
 *                             W/m2/um in every unit system.
 * @param[out]    global       float[122]: global irradiance on the surface.
 * @param[out]    spectral_axis float[122]: band wavelength in um (units 1 and
 *                             2), or photon energy in eV (units 3, falling
 *                             from about 4.1 to 0.31).
 * @param[out]    sun_angles   float[2]: refracted zenith angle, azimuth (as
 *                             kestrum() gives them).
 * @param[out]    air_masses   float[2]: air mass, pressure-corrected air mass.
 * @param[out]    day_numbers  int32[2]: day of the year, 0.
 * @param[out]    shadowband   float[3]: 7.6, 31.7, 0.04.
 *
 * @return 0 on success; -1 to -4 (MARLUX_BAD_...) for a rejected unit system,
 *         aerosol depth, water vapour or asymmetry; or a positive KESTRUM_BAD_
 *         bit mask.
 *
 * Element i of each spectrum belongs to band i + 1, in ascending wavelength
 * from 0.3 um (element 0) to 4.0 um (element 121). Spectra are in the unit
 * system chosen: W/m2/um, photons/cm2/s/um or photons/cm2/s/eV. With the sun
 * at or below the horizon direct, diffuse and global are 0 and the status is
 * 0. A tilted surface facing away from the sun receives no beam and no
 * circumsolar light, only the isotropic sky and the ground-reflected light.
 *
 * Every output array is written whatever the status: after a failure the five
 * spectra are 0, and sun_angles, air_masses and day_numbers hold what
 * kestrum() gives for location, date_time and weather. Each pointer must point
 * to an array of at least the length given; none is tested.
 *
 * @note The sun far below the horizon: the engine fixes the geometric
 * elevation at -9 degrees by design, so whenever the sun is more than 9
 * degrees below the horizon the zenith angle and azimuth in sun_angles are
 * those of that fixed elevation (the zenith angle just below 99), not the
 * sun's true position. The spectra are 0 there in any case.
 *
 * @note Every NaN that the library writes to an output is the single quiet
 * NaN 0x7fc00000, whatever the platform's arithmetic made. A NaN can come out
 * only of inputs the library does not check (an infinite ozone column or
 * Angstrom exponent, an infinite or huge reflectance, repeated reflectance
 * wavelengths).
 *
 * @note docs/method.md describes the model (transmittances, diffuse parts,
 * the tilted plane) and its range of validity.
 */
MARLUX_API int32_t marlux(int32_t units, const float location[3],
                          const int32_t date_time[6], const float weather[2],
                          float surface[2], const float atmosphere[5],
                          const float ground_reflectance[12],
                          float diffuse[MARLUX_BANDS], float direct[MARLUX_BANDS],
                          float extraterrestrial_spectrum[MARLUX_BANDS],
                          float global[MARLUX_BANDS],
                          float spectral_axis[MARLUX_BANDS],
                          float sun_angles[2], float air_masses[2],
                          int32_t day_numbers[2], float shadowband[3]);

#ifdef __cplusplus
}
#endif

#endif /* MARLUX_H */
