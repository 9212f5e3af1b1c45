/*
 * Writes a series of spectra to a NetCDF-4 file, block by block along its time axis. create() lays
 * out dimensions, variables and attributes and stores the spectral axis, write() adds blocks in
 * time order, and close() ends the file and can open it again to compare its length. Library
 * results pass through check(), which holds on to the first failure: from then on write() does
 * nothing and close() returns false. Optional variables the series lacks keep the id -1, which
 * write() tests before using them.
 */
#include "spectra_netcdf.h"

#include <cerrno>
#include <cstring>
#include <hdf5.h>
#include <netcdf.h>
#include <sys/statvfs.h>

#include "number_format.h"
#include "spectrum_report.h"

namespace tools {

namespace {

// Only the label for the units attribute; no value is converted here. The default covers every
// unit value but the two photon ones.
const char* irradiance_units(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_PHOTONS: return "photons cm-2 s-1 um-1";
        case MARLUX_UNITS_PHOTON_ENERGY: return "photons cm-2 s-1 eV-1";
        default: return "W m-2 um-1";
    }
}

// The system's reason for a failure the library names only by itself ("HDF
// error"): the error of the failing call where it left one, else what the
// file's directory shows (a full or read-only file system).
std::string failure_reason(int status, int error, const std::string& path) {
    // These values name a cause the user can act on, so they win over the library's own text. Any
    // other value, 0 included, goes on to the look at the file system.
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EROFS:
        case EACCES:
        case EPERM:
        case EIO:
        case EFBIG:
        case ENOENT: return std::strerror(error);
        default: break;
    }
    // The slash is kept, so "/a.nc" gives "/" and not an empty path; "out/a.nc" gives "out/" and
    // "a.nc" gives ".".
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct statvfs disk;
    if (statvfs(directory.c_str(), &disk) == 0) {
        if ((disk.f_flag & ST_RDONLY) != 0) return std::strerror(EROFS);
        if (disk.f_bavail == 0) return std::strerror(ENOSPC);
    }
    return nc_strerror(status);
}

}  // namespace

spectra_netcdf::~spectra_netcdf() {
    // Reached with an open file when close() was not called, for example after a failed create().
    // A failure here goes unreported.
    if (file_ >= 0) nc_close(file_);
}

// Takes the status of one library call and returns whether all calls so far have succeeded, not
// just this one. After a failure it returns false even for a good status, which stops the &&
// chains built on it. status_ and error_ keep the first failure, so a later one that merely
// follows from it cannot hide the cause.
bool spectra_netcdf::check(int status) {
    if (status != NC_NOERR && status_ == NC_NOERR) {
        status_ = status;
        error_ = errno;
    }
    // Calls that succeed may leave errno set; the next failure's reason is
    // what happened after this point.
    if (status == NC_NOERR) errno = 0;
    return status_ == NC_NOERR;
}

std::string spectra_netcdf::failure() const {
    return "cannot write " + path_ + ": " + failure_reason(status_, error_, path_);
}

bool spectra_netcdf::create(const std::string& path, const irradiance_settings& settings, std::int64_t count,
                            const float* axis, std::string& why) {
    path_ = path;
    count_ = count;
    written_ = 0;
    // `growing` is -1 and must not reach the cast to size_t below; it selects the unlimited
    // dimension instead.
    const bool grows = count == growing;
    // HDF5 closes at exit every file still open; a file whose close failed
    // is still in its tables and would be closed again, on freed memory. This
    // object closes its file on every path, so that clean-up is not wanted.
    static const bool no_exit_handler = H5dont_atexit() >= 0;
    (void)no_exit_handler;
    // check() clears errno only after a success, so it is cleared here for the first call; a stale
    // value could otherwise be given as that call's reason.
    errno = 0;
    const spectrum_request& request = settings.request;
    const bool energy_axis = request.units == MARLUX_UNITS_PHOTON_ENERGY;
    int time_dim = -1;
    int band_dim = -1;
    int axis_var = -1;
    // The chain stops at the first failure, so no call in it uses an id that was not set.
    // NC_CLOBBER replaces a file already at `path`.
    if (check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &file_)) &&
        check(nc_def_dim(file_, "time", grows ? NC_UNLIMITED : static_cast<size_t>(count), &time_dim)) &&
        // The spectral axis is the coordinate variable of its own dimension.
        check(nc_def_dim(file_, energy_axis ? "photon_energy" : "wavelength", MARLUX_BANDS, &band_dim)) &&
        check(nc_def_var(file_, "time", NC_DOUBLE, 1, &time_dim, &time_)) &&
        check(nc_def_var(file_, energy_axis ? "photon_energy" : "wavelength", NC_FLOAT, 1, &band_dim, &axis_var)) &&
        check(nc_def_var(file_, "zenith", NC_FLOAT, 1, &time_dim, &zenith_)) &&
        check(nc_def_var(file_, "azimuth", NC_FLOAT, 1, &time_dim, &azimuth_))) {
        // Time comes first, so the bands of one instant lie side by side, as write() hands them
        // over.
        const int dims[2] = {time_dim, band_dim};
        // A growing axis is cut into chunks of some hundreds of instants (a
        // chunk of one instant each, the library's choice, would compress
        // nothing and index every row).
        const size_t line_chunk[1] = {4096};
        // One chunk is 256 x 122 floats of 4 bytes, or 124928 bytes; the cache set below has room
        // for four, 499712 bytes.
        const size_t spectra_chunk[2] = {256, MARLUX_BANDS};
        // These three are defined together, so the code further on tests sky_measured_ for all of
        // them.
        if (settings.sky != irradiance_settings::sky_kind::none) {
            check(nc_def_var(file_, "measured_sky", NC_BYTE, 1, &time_dim, &sky_measured_));
            check(nc_def_var(file_, "clearness", NC_DOUBLE, 1, &time_dim, &clearness_));
            check(nc_def_var(file_, "sky_flags", NC_UINT, 1, &time_dim, &sky_flags_));
        }
        if (request.horizon) check(nc_def_var(file_, "horizon_blocked", NC_BYTE, 1, &time_dim, &horizon_blocked_));
        if (grows) {
            for (int var : {time_, zenith_, azimuth_, sky_measured_, clearness_, sky_flags_, horizon_blocked_}) {
                if (var >= 0) check(nc_def_var_chunking(file_, var, NC_CHUNKED, line_chunk));
            }
        }
        // The ids are held as pointers, so the loop fills the members directly and can tell the
        // rear ones by address. The extraterrestrial spectrum has fixed units, whatever the unit
        // system of the series.
        const struct {
            const char* name;
            int* id;
            const char* units;
            const char* long_name;
        } spectra[] = {
            {"extraterrestrial", &extraterrestrial_, "W m-2 um-1", "extraterrestrial spectral irradiance"},
            {"direct_normal", &direct_, irradiance_units(request.units), "direct spectrum normal to the beam"},
            {"diffuse", &diffuse_, irradiance_units(request.units), "diffuse spectrum on the surface"},
            {"global", &global_, irradiance_units(request.units), "global spectrum on the surface"},
            {"rear", &rear_, irradiance_units(request.units),
             "spectrum on the rows' rear side: beam, sky and ground"},
            {"rear_ground", &rear_ground_, irradiance_units(request.units),
             "ground-reflected part of the spectrum on the rows' rear side"},
        };
        for (const auto& v : spectra) {
            if ((v.id == &rear_ || v.id == &rear_ground_) && !settings.rows) continue;
            // Chunking and compression have to be set before nc_enddef. A failure only leaves the
            // loop; status_ holds it and the test at the end of create() reports it.
            if (!check(nc_def_var(file_, v.name, NC_FLOAT, 2, dims, v.id)) ||
                (grows && !check(nc_def_var_chunking(file_, *v.id, NC_CHUNKED, spectra_chunk))) ||
                // The blocks come in order: a chunk is whole when the next
                // one starts, and a cache of a few chunks is enough.
                (grows && !check(nc_set_var_chunk_cache(file_, *v.id, 4 * 256 * MARLUX_BANDS * sizeof(float), 7, 1.0f))) ||
                !check(nc_def_var_deflate(file_, *v.id, 1, 1, 1)) ||
                !check(nc_put_att_text(file_, *v.id, "units", std::string(v.units).size(), v.units)) ||
                !check(nc_put_att_text(file_, *v.id, "long_name", std::string(v.long_name).size(), v.long_name))) {
                break;
            }
        }
        const auto text = [this](int var, const char* name, const std::string& value) {
            check(nc_put_att_text(file_, var, name, value.size(), value.c_str()));
        };
        text(time_, "units", "seconds since 1970-01-01 00:00:00");
        text(time_, "standard_name", "time");
        text(time_, "calendar", "standard");
        text(axis_var, "units", energy_axis ? "eV" : "um");
        text(zenith_, "units", "degree");
        text(zenith_, "long_name", "refraction-corrected solar zenith angle");
        text(azimuth_, "units", "degree");
        text(azimuth_, "long_name", "solar azimuth, clockwise from north");
        // The guard matters because NC_GLOBAL is -1 too: with an unset id these texts would become
        // attributes of the whole file.
        if (sky_measured_ >= 0) {
            text(sky_measured_, "long_name", "1: the spectra carry the weather file's measured sky; 0: the clear sky");
            text(clearness_, "long_name", "clearness index: measured global / extraterrestrial on the horizontal");
            text(sky_flags_, "long_name", "what the weather file's sky of the hour has");
            // flag_meanings has one word per mask in the same order, so a new mask needs its word
            // in the same place and a higher count in the call below.
            const unsigned masks[5] = {products::sky_missing, products::sky_light_sun_down, products::sky_disagree,
                                       products::sky_derived, products::sky_decomposed};
            check(nc_put_att_uint(file_, sky_flags_, "flag_masks", NC_UINT, 5, masks));
            text(sky_flags_, "flag_meanings", "missing light_sun_down components_disagree derived decomposed");
        }
        if (horizon_blocked_ >= 0) {
            text(horizon_blocked_, "long_name",
                 "1: the sun up behind the horizon profile, its beam and circumsolar light blocked; 0: not");
        }
        const bool measured = settings.sky == irradiance_settings::sky_kind::measured;
        text(NC_GLOBAL, "title",
             (measured ? "Spectra under the weather file's measured sky at " : "Clear-sky spectra at ") +
                 describe_site(request.site));
        text(NC_GLOBAL, "surface", describe_surface(request));
        text(NC_GLOBAL, "atmosphere",
             settings.hourly_weather ? describe_hourly_atmosphere(request) : describe_atmosphere(request));
        text(NC_GLOBAL, "clock_of_the_command_line", describe_clock(request.site));
        text(NC_GLOBAL, "unit_system", units_name(request.units));
        const float site[2] = {request.site.latitude, request.site.longitude};
        check(nc_put_att_float(file_, NC_GLOBAL, "latitude", NC_FLOAT, 1, &site[0]));
        check(nc_put_att_float(file_, NC_GLOBAL, "longitude", NC_FLOAT, 1, &site[1]));
        // nc_enddef ends the definitions and lets data in. The spectral axis does not grow, so it
        // is written once, here, from MARLUX_BANDS floats at `axis`.
        if (check(nc_enddef(file_))) check(nc_put_var_float(file_, axis_var, axis));
    }
    if (status_ != NC_NOERR) {
        why = failure();
        return false;
    }
    return true;
}

void spectra_netcdf::write(const spectra_block& block) {
    // utc_seconds sets the number of instants. The arrays written without a size test must hold n
    // values, or n x MARLUX_BANDS for the spectra, as the library reads that many from the
    // pointer.
    const size_t n = block.utc_seconds.size();
    if (n == 0 || status_ != NC_NOERR) return;
    // With 64 instants written, a block of 32 starts at {64, 0} and counts {32, 122}. For a
    // variable over time alone the library reads just the first element of each.
    const size_t start[2] = {static_cast<size_t>(written_), 0};
    const size_t count[2] = {n, MARLUX_BANDS};
    check(nc_put_vara_double(file_, time_, start, count, block.utc_seconds.data()));
    check(nc_put_vara_float(file_, zenith_, start, count, block.zenith.data()));
    check(nc_put_vara_float(file_, azimuth_, start, count, block.azimuth.data()));
    // A block without these arrays leaves the variables unwritten for its instants. Only
    // sky_measured is measured against n, so clearness and sky_flags must be as long.
    if (sky_measured_ >= 0 && block.sky_measured.size() == n) {
        check(nc_put_vara_schar(file_, sky_measured_, start, count, block.sky_measured.data()));
        check(nc_put_vara_double(file_, clearness_, start, count, block.clearness.data()));
        check(nc_put_vara_uint(file_, sky_flags_, start, count, block.sky_flags.data()));
    }
    if (horizon_blocked_ >= 0 && block.horizon_blocked.size() == n) {
        check(nc_put_vara_schar(file_, horizon_blocked_, start, count, block.horizon_blocked.data()));
    }
    if (rear_ >= 0 && block.rear.size() == n * MARLUX_BANDS) {
        check(nc_put_vara_float(file_, rear_, start, count, block.rear.data()));
        check(nc_put_vara_float(file_, rear_ground_, start, count, block.rear_ground.data()));
    }
    check(nc_put_vara_float(file_, extraterrestrial_, start, count, block.extraterrestrial.data()));
    check(nc_put_vara_float(file_, direct_, start, count, block.direct.data()));
    check(nc_put_vara_float(file_, diffuse_, start, count, block.diffuse.data()));
    // check() answers for the block's earlier writes too, so written_ moves on only when the whole
    // block went through.
    if (check(nc_put_vara_float(file_, global_, start, count, block.global.data()))) {
        written_ += static_cast<std::int64_t>(n);
    }
}

bool spectra_netcdf::close(std::string& why, bool read_back) {
    if (file_ >= 0) {
        // Closed once, whatever it returns: the library has let go of the
        // file's records either way.
        const int file = file_;
        file_ = -1;
        check(nc_close(file));
    }
    // Whole when it opens again with every instant on its time axis.
    int reopened = -1;
    int time_dim = -1;
    size_t length = 0;
    // Skipped after an earlier failure, which is the one to report.
    if (read_back && status_ == NC_NOERR && check(nc_open(path_.c_str(), NC_NOWRITE, &reopened))) {
        // A growing file must show the instants counted by write(), any other the count given to
        // create().
        if (check(nc_inq_dimid(reopened, "time", &time_dim)) && check(nc_inq_dimlen(reopened, time_dim, &length)) &&
            length != static_cast<size_t>(count_ == growing ? written_ : count_)) {
            // No library call has failed here, so an error code is supplied to make check() record
            // the wrong length.
            check(NC_EDIMSIZE);
        }
        check(nc_close(reopened));
    }
    // Also reports what failed in an earlier write(), which returns nothing itself.
    if (status_ != NC_NOERR) {
        why = failure();
        return false;
    }
    return true;
}

}  // namespace tools
