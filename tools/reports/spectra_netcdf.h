// The spectra of every instant of a series as a NetCDF-4 file, for programs
// that read arrays (xarray, NetCDF tools):
//
//   dimensions  time (one per instant), wavelength (122 bands; photon_energy
//               for --units photon-energy), each with its coordinate variable
//   time(time)              double, seconds since 1970-01-01 00:00:00 UTC
//   wavelength(wavelength)  float, um (photon_energy(photon_energy), eV)
//   zenith(time), azimuth(time)                    float, degrees, as the libraries return them
//   extraterrestrial(time, wavelength)             float, W m-2 um-1
//   direct_normal, diffuse, global(time, wavelength)  float, in the unit system of the series
//   with a weather file's sky (--sky): measured_sky(time) byte (1: the
//   spectra carry the measured sky), clearness(time) double (NaN: none),
//   sky_flags(time) unsigned int, a bit mask with its meanings
//   with a horizon profile (--horizon): horizon_blocked(time) byte (1: the
//   sun up behind the profile, its beam and circumsolar light blocked)
//   with bifacial rows (--rows): rear, rear_ground(time, wavelength) float,
//   the rear side's spectrum (beam, sky and ground) and its ground-reflected
//   part, in the unit system of the series
//
// with the site, surface, atmosphere and clock as global attributes. The
// values are the library's floats, unchanged; the two-dimensional variables
// are compressed (deflate level 1, with the shuffle filter), which loses
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "irradiance_run.h"

namespace tools {

class spectra_netcdf {
public:
    spectra_netcdf() = default;
    spectra_netcdf(const spectra_netcdf&) = delete;
    spectra_netcdf& operator=(const spectra_netcdf&) = delete;
    ~spectra_netcdf();

    // A file whose time axis grows with every block written, for a job that
    // does not know its number of instants before it ends.
    static constexpr std::int64_t growing = -1;

    // Creates the file at `path` for `count` instants (or `growing`), with
    // the spectral axis `axis` (122 values in the series' unit system). False
    // with `why`.
    bool create(const std::string& path, const irradiance_settings& settings, std::int64_t count, const float* axis,
                std::string& why);
    // Writes one block after the blocks before it; the first failure is kept
    // and reported by close().
    void write(const spectra_block& block);
    // The instants written so far.
    std::int64_t written() const { return written_; }
    // Closes the file and, with `read_back` (a regular file, not a device),
    // reads it back; false with `why` when a write or the close failed, or
    // the file does not open again whole. The reason is
    // the system's (no space left, a read-only file system, permission)
    // where there is one.
    bool close(std::string& why, bool read_back);

private:
    bool check(int status);
    std::string failure() const;
    int file_ = -1;
    int status_ = 0;
    int error_ = 0;  // errno when the first failure was seen
    std::int64_t count_ = 0;
    std::int64_t written_ = 0;
    int time_ = -1, zenith_ = -1, azimuth_ = -1;
    int extraterrestrial_ = -1, direct_ = -1, diffuse_ = -1, global_ = -1;
    int sky_measured_ = -1, clearness_ = -1, sky_flags_ = -1;  // with a weather file's sky
    int horizon_blocked_ = -1;                                 // with a horizon profile
    int rear_ = -1, rear_ground_ = -1;                         // with bifacial rows
    std::string path_;
};

}  // namespace tools
