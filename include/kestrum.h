/**
 * @file kestrum.h
 * @brief The sun's position for one site and one instant.
 *
 * The kestrum library exports one function, kestrum(), which takes
 * caller-owned arrays of 32-bit integers and 32-bit floats and returns a
 * 32-bit status. Nothing is allocated, nothing is printed, and no state
 * survives a call, so calls on different threads with separate arrays may run
 * at the same time.
 *
 * Results are reproducible to the bit: every intermediate value is rounded to
 * single precision at fixed places, and the library is built without
 * contraction into fused multiply-adds, so the same inputs give the same bits
 * on x86-64 Linux, aarch64 Linux and Windows x64.
 *
 * Example (compiles as written, links with -lkestrum):
 * @code{.c}
 *     #include <stdio.h>
 *     #include <kestrum.h>
 *
 *     int main(void)
 *     {
 *         float   location[3]  = { 47.5f, 8.75f, 1.0f };    // lat, lon, UTC+1
 *         int32_t date_time[6] = { 2026, 6, 21, 13, 30, 0 };
 *         float   weather[2]   = { 1013.0f, 15.0f };         // mbar, deg C
 *         float   sun_angles[2], air_masses[2], surface[2], shadowband[3];
 *         int32_t day_numbers[2];
 *         int32_t status = kestrum(location, date_time, weather, sun_angles,
 *                                  air_masses, day_numbers, surface, shadowband);
 *         if (status != 0) return 1;
 *         printf("zenith %.4f azimuth %.4f air mass %.4f day %d\n",
 *                sun_angles[0], sun_angles[1], air_masses[0], day_numbers[0]);
 *         return 0;
 *     }
 * @endcode
 */
#ifndef KESTRUM_H
#define KESTRUM_H

#include <stdint.h>

/** @name Version
 * The library's version; the shared library's SONAME carries the major
 * version (libkestrum.so.1). The build refuses to configure when these differ
 * from the project's version.
 * @{ */
#define KESTRUM_VERSION_MAJOR 1 /**< Major version: changes break callers. */
#define KESTRUM_VERSION_MINOR 0 /**< Minor version: additions. */
#define KESTRUM_VERSION_PATCH 0 /**< Patch version: mends. */
/** @} */

/**
 * @def KESTRUM_API
 * @brief Marks the exported function.
 *
 * On Windows it is `__declspec(dllexport)` while the library is built
 * (`KESTRUM_BUILD` defined) and `__declspec(dllimport)` for callers; with GCC
 * and Clang it gives default visibility. Callers leave `KESTRUM_BUILD`
 * undefined.
 */
#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(KESTRUM_BUILD)
#    define KESTRUM_API __declspec(dllexport)
#  else
#    define KESTRUM_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define KESTRUM_API __attribute__((visibility("default")))
#else
#  define KESTRUM_API
#endif

/** @name Status bits
 * Returned by kestrum(): one bit per rejected input, 0 = success. A NaN is
 * rejected by the range of its input. Under the fixed step selection of
 * kestrum() only these can occur: YEAR, MONTH, DAY_OF_MONTH, HOUR, MINUTE,
 * SECOND, TIME_ZONE, LATITUDE, LONGITUDE, TEMPERATURE, PRESSURE. The others
 * belong to the shared engine; marlux() can return TILT and ASPECT as well.
 * @{ */
#define KESTRUM_BAD_YEAR                  0x00001 /**< year outside 1950..2050          */
#define KESTRUM_BAD_MONTH                 0x00002 /**< month outside 1..12              */
#define KESTRUM_BAD_DAY_OF_MONTH          0x00004 /**< day outside 1..31 (any month)    */
#define KESTRUM_BAD_DAY_OF_YEAR           0x00008 /**< day of year outside 1..366       */
#define KESTRUM_BAD_HOUR                  0x00010 /**< hour outside 0..24               */
#define KESTRUM_BAD_MINUTE                0x00020 /**< minute outside 0..59             */
#define KESTRUM_BAD_SECOND                0x00040 /**< second outside 0..59             */
#define KESTRUM_BAD_TIME_ZONE             0x00080 /**< |time zone| above 12 h, or NaN   */
#define KESTRUM_BAD_INTERVAL              0x00100 /**< interval outside 0..28800 s      */
#define KESTRUM_BAD_LATITUDE              0x00200 /**< |latitude| above 90, or NaN      */
#define KESTRUM_BAD_LONGITUDE             0x00400 /**< |longitude| above 180, or NaN    */
#define KESTRUM_BAD_TEMPERATURE           0x00800 /**< |temperature| above 100, or NaN  */
#define KESTRUM_BAD_PRESSURE              0x01000 /**< pressure outside 0..2000, or NaN */
#define KESTRUM_BAD_TILT                  0x02000 /**< |tilt| above 180, or NaN         */
#define KESTRUM_BAD_ASPECT                0x04000 /**< |aspect| above 360, or NaN       */
#define KESTRUM_BAD_SHADOWBAND_WIDTH      0x08000 /**< shadowband width outside 1..100  */
#define KESTRUM_BAD_SHADOWBAND_RADIUS     0x10000 /**< shadowband radius outside 1..100 */
#define KESTRUM_BAD_SHADOWBAND_SKY_FACTOR 0x20000 /**< |sky factor| above 1, or NaN     */
/** @} */

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @brief Refraction-corrected solar zenith angle, azimuth, air masses and day
 * of the year for one site and one instant.
 *
 * @param[in]  location    float[3]: latitude (degrees, north positive,
 *                         -90..90), longitude (degrees, east positive,
 *                         -180..180), time zone (hours east of Greenwich,
 *                         west negative, -12..12).
 * @param[in]  date_time   int32[6]: year (1950..2050), month (1..12), day of
 *                         month (1..31, not checked against the month's
 *                         length: 31 April is 1 May), hour (0..24), minute
 *                         (0..59), second (0..59), in local standard time;
 *                         hour 24 is accepted only with minute and second 0
 *                         (hour 24 with minute > 0 sets both HOUR and MINUTE
 *                         bits, with second > 0 HOUR and SECOND).
 * @param[in]  weather     float[2]: surface pressure (mbar, 0..2000), air
 *                         temperature (degrees Celsius, -100..100); they enter
 *                         the refraction and the pressure-corrected air mass.
 * @param[out] sun_angles  float[2]: refraction-corrected zenith angle
 *                         (degrees from the vertical; never above 99), azimuth
 *                         (degrees clockwise from north: 90 east, 180 south;
 *                         180 when undefined, with the sun at the zenith or
 *                         the site at a pole).
 * @param[out] air_masses  float[2]: relative optical air mass, air mass
 *                         corrected for the site pressure; both -1 when the
 *                         refracted zenith angle is above 93 degrees.
 * @param[out] day_numbers int32[2]: day of the year (1 = 1 January), then 0
 *                         (the length of the measuring interval, always 0
 *                         here).
 * @param[out] surface     float[2]: 0.0 and 180.0 (horizontal surface facing
 *                         south).
 * @param[out] shadowband  float[3]: 7.6, 31.7 and 0.04 (the shadowband
 *                         defaults).
 *
 * @return 0 on success, otherwise the OR of the @ref KESTRUM_BAD_YEAR
 *         "KESTRUM_BAD_" bits of every rejected input.
 *
 * All three input arrays are read before any output is written, so an output
 * may share storage with an input. Each pointer must point to an array of at
 * least the length given; none is tested. All five output arrays are written
 * whatever the status; on failure day_numbers[0] is -999 and sun_angles and
 * air_masses are 0.
 *
 * @note The sun far below the horizon: the engine fixes the geometric
 * elevation at -9 degrees by design, so whenever the sun is more than 9
 * degrees below the horizon the refracted zenith angle stays just below 99
 * (about 98.96 at 1013 mbar and 15 C: the refraction of the fixed elevation)
 * and the azimuth is the one computed for that fixed elevation. There, zenith
 * and azimuth are not the sun's true position; they are returned as computed,
 * with status 0. The air masses are -1 beyond a refracted zenith angle of 93
 * degrees.
 *
 * @note Every NaN that the library writes to an output is the single quiet
 * NaN 0x7fc00000, whatever the platform's arithmetic made; no caller can rely
 * on the sign or payload of a NaN.
 *
 * @note The position comes from a low-order almanac with a refraction formula
 * for standard conditions scaled by pressure and temperature; docs/method.md
 * describes it and docs/accuracy.md gives its measured accuracy.
 */
KESTRUM_API int32_t kestrum(const float location[3], const int32_t date_time[6],
                            const float weather[2], float sun_angles[2],
                            float air_masses[2], int32_t day_numbers[2],
                            float surface[2], float shadowband[3]);

#ifdef __cplusplus
}
#endif

#endif /* KESTRUM_H */
