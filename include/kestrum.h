/*
 * kestrum.h - the sun's position for one site and one instant.
 *
 * The kestrum library exports one function, kestrum(), which takes caller-owned
 * arrays of 32-bit integers and 32-bit floats and returns a 32-bit status.
 * Nothing is allocated, nothing is printed, and no state survives a call, so
 * calls on different threads with separate arrays may run at the same time.
 *
 * Example (compiles as written, links with -lkestrum):
 *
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
 */
#ifndef KESTRUM_H
#define KESTRUM_H

#include <stdint.h>

#define KESTRUM_VERSION_MAJOR 1
#define KESTRUM_VERSION_MINOR 0
#define KESTRUM_VERSION_PATCH 0

/* KESTRUM_API marks the exported function. Building the library defines
 * KESTRUM_BUILD; callers leave it undefined. */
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

/* Status bits returned by kestrum(): one bit per rejected input, 0 = success.
 * Under the fixed step selection of kestrum() only these can occur:
 * YEAR, MONTH, DAY_OF_MONTH, HOUR, MINUTE, SECOND, TIME_ZONE, LATITUDE,
 * LONGITUDE, TEMPERATURE, PRESSURE. The others belong to the shared engine. */
#define KESTRUM_BAD_YEAR                  0x00001 /* year outside 1950..2050          */
#define KESTRUM_BAD_MONTH                 0x00002 /* month outside 1..12              */
#define KESTRUM_BAD_DAY_OF_MONTH          0x00004 /* day outside 1..31 (any month)    */
#define KESTRUM_BAD_DAY_OF_YEAR           0x00008 /* day of year outside 1..366       */
#define KESTRUM_BAD_HOUR                  0x00010 /* hour outside 0..24               */
#define KESTRUM_BAD_MINUTE                0x00020 /* minute outside 0..59             */
#define KESTRUM_BAD_SECOND                0x00040 /* second outside 0..59             */
#define KESTRUM_BAD_TIME_ZONE             0x00080 /* |time zone| above 12 h, or NaN   */
#define KESTRUM_BAD_INTERVAL              0x00100 /* interval outside 0..28800 s      */
#define KESTRUM_BAD_LATITUDE              0x00200 /* |latitude| above 90, or NaN      */
#define KESTRUM_BAD_LONGITUDE             0x00400 /* |longitude| above 180, or NaN    */
#define KESTRUM_BAD_TEMPERATURE           0x00800 /* |temperature| above 100, or NaN  */
#define KESTRUM_BAD_PRESSURE              0x01000 /* pressure outside 0..2000, or NaN */
#define KESTRUM_BAD_TILT                  0x02000 /* |tilt| above 180, or NaN         */
#define KESTRUM_BAD_ASPECT                0x04000 /* |aspect| above 360, or NaN       */
#define KESTRUM_BAD_SHADOWBAND_WIDTH      0x08000
#define KESTRUM_BAD_SHADOWBAND_RADIUS     0x10000
#define KESTRUM_BAD_SHADOWBAND_SKY_FACTOR 0x20000

#ifdef __cplusplus
extern "C" {
#endif

/*
 * kestrum - refraction-corrected solar zenith angle, azimuth, air masses and
 * day of the year for one site and one instant.
 *
 * location    in   float[3]   latitude  (degrees, north positive, -90..90),
 *                             longitude (degrees, east positive, -180..180),
 *                             time zone (hours east of Greenwich, west
 *                             negative, -12..12)
 * date_time   in   int32[6]   year (1950..2050), month (1..12), day of month
 *                             (1..31, not checked against the month's length:
 *                             31 April is 1 May), hour (0..24), minute
 *                             (0..59), second (0..59), in local standard time;
 *                             hour 24 is accepted only with minute and second 0
 *                             (hour 24 with minute > 0 sets both HOUR and
 *                             MINUTE bits, with second > 0 HOUR and SECOND)
 * weather     in   float[2]   surface pressure (mbar, 0..2000), air
 *                             temperature (degrees Celsius, -100..100); they
 *                             enter the refraction and the pressure-corrected
 *                             air mass
 * sun_angles  out  float[2]   refraction-corrected zenith angle (degrees from
 *                             the vertical; never above 99), azimuth (degrees
 *                             clockwise from north: 90 east, 180 south; 180
 *                             when undefined, with the sun at the zenith or the
 *                             site at a pole)
 * air_masses  out  float[2]   relative optical air mass, air mass corrected
 *                             for the site pressure; both -1 when the refracted
 *                             zenith angle is above 93 degrees
 * day_numbers out  int32[2]   day of the year (1 = 1 January), then 0 (the
 *                             length of the measuring interval, always 0 here)
 * surface     out  float[2]   0.0 and 180.0 (horizontal surface facing south)
 * shadowband  out  float[3]   7.6, 31.7 and 0.04 (the shadowband defaults)
 *
 * All three input arrays are read before any output is written, so an output
 * may share storage with an input. Each pointer must point to an array of at
 * least the length given; none is tested.
 *
 * Returns 0 on success, otherwise the OR of the KESTRUM_BAD_ bits of every
 * rejected input. All five output arrays are written whatever the status; on
 * failure day_numbers[0] is -999 and sun_angles and air_masses are 0.
 */
KESTRUM_API int32_t kestrum(const float location[3], const int32_t date_time[6],
                            const float weather[2], float sun_angles[2],
                            float air_masses[2], int32_t day_numbers[2],
                            float surface[2], float shadowband[3]);

#ifdef __cplusplus
}
#endif

#endif /* KESTRUM_H */
