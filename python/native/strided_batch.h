// The batch loops' view of NumPy arrays: every input is an array of the batch
// shape (broadcast views included, whose strides are 0 along the broadcast
// axes), some with one more trailing axis of a few values (the six parts of a
// date and time, six reflectance values); every output is a C-contiguous array
// of the batch shape, with a trailing axis of 122 for the spectra.
//
// for_each_block() hands blocks of consecutive elements (C order) to the
// threads; inside a block the offset of each input is kept up to date by
// adding strides, with no division per element.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "products/capped_sun.h"
#include "products/worker_pool.h"

namespace batch {

namespace py = pybind11;

// One input: its data, its stride along each batch axis, and the stride of its
// trailing axis (0 for an input of one value per element).
struct strided_input {
    const char* data = nullptr;
    std::vector<std::ptrdiff_t> strides;
    std::ptrdiff_t inner = 0;
};

// Whether the elements of `a` are T in the machine's byte order (by NumPy's
// equivalence of types, not by identity of the dtype object: an array that
// was pickled, as Dask sends them, carries a dtype object of its own).
template <class T>
bool has_dtype(const py::array& a) {
    return py::isinstance<py::array_t<T, 0>>(a);
}

// Checks an input array against the batch shape (and the trailing length, if
// any) and takes its strides. The Python layer has already converted and
// broadcast it; a mismatch here is a fault of that layer.
template <class T>
strided_input take_input(const char* name, const py::array& a, const std::vector<std::ptrdiff_t>& shape,
                         std::ptrdiff_t trailing = 0) {
    if (!has_dtype<T>(a)) throw py::type_error(std::string(name) + ": wrong element type for the batch loop");
    const std::size_t rank = shape.size() + (trailing > 0 ? 1 : 0);
    if (static_cast<std::size_t>(a.ndim()) != rank) {
        throw py::value_error(std::string(name) + ": wrong number of axes for the batch loop");
    }
    strided_input in;
    in.data = static_cast<const char*>(a.data());
    for (std::size_t d = 0; d < shape.size(); ++d) {
        if (a.shape(d) != shape[d]) throw py::value_error(std::string(name) + ": wrong shape for the batch loop");
        in.strides.push_back(a.strides(d));
    }
    if (trailing > 0) {
        if (a.shape(shape.size()) != trailing) {
            throw py::value_error(std::string(name) + ": wrong trailing length for the batch loop");
        }
        in.inner = a.strides(shape.size());
    }
    return in;
}

// An output: C-contiguous, writable, of the batch shape plus `trailing`
// values per element (0: one value). None gives a null pointer (not kept).
template <class T>
T* take_output(const char* name, const py::object& o, const std::vector<std::ptrdiff_t>& shape,
               std::ptrdiff_t trailing = 0) {
    if (o.is_none()) return nullptr;
    py::array a = py::reinterpret_borrow<py::array>(o);
    if (!has_dtype<T>(a)) throw py::type_error(std::string(name) + ": wrong element type for the batch output");
    if (!(a.flags() & py::array::c_style) || !a.writeable()) {
        throw py::value_error(std::string(name) + ": the batch output must be C-contiguous and writable");
    }
    const std::size_t rank = shape.size() + (trailing > 0 ? 1 : 0);
    bool same = static_cast<std::size_t>(a.ndim()) == rank;
    for (std::size_t d = 0; same && d < shape.size(); ++d) same = a.shape(d) == shape[d];
    if (same && trailing > 0) same = a.shape(shape.size()) == trailing;
    if (!same) throw py::value_error(std::string(name) + ": wrong shape for the batch output");
    return static_cast<T*>(a.mutable_data());
}

// The zenith angle the libraries return for a sun held at 9 degrees below
// the horizon depends on the pressure and temperature only; a thread keeps the
// last one it worked out, since neighbouring elements almost always share them.
class held_zenith {
public:
    float at(float pressure, float temperature) {
        if (!known_ || std::memcmp(&pressure, &pressure_, sizeof pressure) != 0 ||
            std::memcmp(&temperature, &temperature_, sizeof temperature) != 0) {
            pressure_ = pressure;
            temperature_ = temperature;
            zenith_ = products::capped_zenith(pressure, temperature);
            known_ = true;
        }
        return zenith_;
    }

private:
    bool known_ = false;
    float pressure_ = 0.0f;
    float temperature_ = 0.0f;
    float zenith_ = 0.0f;
};

// The sun's position columns that both batch loops fill, one value per
// element; a null pointer is a column not kept. An element whose call failed
// gets NaN in its angles and air masses, -999 as its day of the year (the
// export's own value for a day that was not computed) and false as its night
// flag.
struct sun_columns {
    float* zenith;
    float* azimuth;
    float* air_mass;
    float* air_mass_pressure;
    int32_t* day_of_year;
    int32_t* status;
    bool* far_below;

    void store(std::ptrdiff_t i, int32_t result, const float (&sun_angles)[2], const float (&air_masses)[2],
               const int32_t (&day_numbers)[2], float held) const {
        const float not_computed = std::numeric_limits<float>::quiet_NaN();
        const bool computed = result == 0;
        if (zenith) zenith[i] = computed ? sun_angles[0] : not_computed;
        if (azimuth) azimuth[i] = computed ? sun_angles[1] : not_computed;
        if (air_mass) air_mass[i] = computed ? air_masses[0] : not_computed;
        if (air_mass_pressure) air_mass_pressure[i] = computed ? air_masses[1] : not_computed;
        if (day_of_year) day_of_year[i] = computed ? day_numbers[0] : -999;
        if (status) status[i] = result;
        if (far_below) far_below[i] = computed && products::is_capped(sun_angles[0], held);
    }
};

inline sun_columns take_sun_columns(const py::object& zenith, const py::object& azimuth,
                                    const py::object& air_mass, const py::object& air_mass_pressure,
                                    const py::object& day_of_year, const py::object& status,
                                    const py::object& far_below, const std::vector<std::ptrdiff_t>& shape) {
    return {take_output<float>("zenith", zenith, shape),
            take_output<float>("azimuth", azimuth, shape),
            take_output<float>("air_mass", air_mass, shape),
            take_output<float>("air_mass_pressure_corrected", air_mass_pressure, shape),
            take_output<int32_t>("day_of_year", day_of_year, shape),
            take_output<int32_t>("status", status, shape),
            take_output<bool>("sun_far_below", far_below, shape)};
}

template <class T>
inline T read(const strided_input& in, std::ptrdiff_t offset, int k = 0) {
    T value;
    std::memcpy(&value, in.data + offset + k * in.inner, sizeof value);
    return value;
}

// The instants of a batch: either the six int32 parts of each (a trailing
// axis of 6) or int64 seconds since 1970-01-01T00:00:00 of the same local
// standard time line (NumPy's datetime64[s]), turned into parts per element.
struct time_input {
    strided_input array;
    bool seconds = false;
};

inline time_input take_time(const py::array& a, const std::vector<std::ptrdiff_t>& shape) {
    time_input t;
    if (has_dtype<int64_t>(a)) {
        t.array = take_input<int64_t>("time", a, shape);
        t.seconds = true;
    } else {
        t.array = take_input<int32_t>("time", a, shape, 6);
    }
    return t;
}

// The civil date and time of `s` seconds after 1970-01-01T00:00:00 on the
// proleptic Gregorian calendar (days to a date by the usual era-of-400-years
// reckoning). The minimum int64 is NumPy's NaT: all six parts -1, which the
// libraries reject. Years beyond int32 become its ends.
//
// A batch's instants mostly come in runs of one day, so the reader keeps the
// date of the last day it worked out and only splits the time of day anew.
class civil_reader {
public:
    void parts(int64_t s, int32_t out[6]) {
        if (s == std::numeric_limits<int64_t>::min()) {
            for (int k = 0; k < 6; ++k) out[k] = -1;
            return;
        }
        int64_t days = s / 86400;
        int64_t of_day = s % 86400;
        if (of_day < 0) {
            of_day += 86400;
            days -= 1;
        }
        if (!known_ || days != day_) set_day(days);
        out[0] = date_[0];
        out[1] = date_[1];
        out[2] = date_[2];
        const int32_t second_of_day = static_cast<int32_t>(of_day);
        out[3] = second_of_day / 3600;
        out[4] = second_of_day / 60 % 60;
        out[5] = second_of_day % 60;
    }

private:
    void set_day(int64_t days) {
        const int64_t z = days + 719468;
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const int64_t day_of_era = z - era * 146097;
        const int64_t year_of_era =
            (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
        const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
        const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // 0 = March
        const int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
        const int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
        const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
        const int64_t lowest = std::numeric_limits<int32_t>::min();
        const int64_t highest = std::numeric_limits<int32_t>::max();
        date_[0] = static_cast<int32_t>(std::min(highest, std::max(lowest, year)));
        date_[1] = static_cast<int32_t>(month);
        date_[2] = static_cast<int32_t>(day);
        day_ = days;
        known_ = true;
    }

    bool known_ = false;
    int64_t day_ = 0;
    int32_t date_[3] = {};
};

inline void read_time(const time_input& t, std::ptrdiff_t offset, civil_reader& reader, int32_t parts[6]) {
    if (t.seconds) {
        reader.parts(read<int64_t>(t.array, offset), parts);
    } else {
        for (int k = 0; k < 6; ++k) parts[k] = read<int32_t>(t.array, offset, k);
    }
}

// The most axes a batch may have (NumPy's own limit): the loops keep their
// indices in arrays of this length, so that a worker thread allocates nothing.
constexpr std::size_t most_axes = 64;

inline std::vector<std::ptrdiff_t> batch_shape(const py::tuple& shape) {
    if (shape.size() > most_axes) throw py::value_error("a batch of more than 64 axes");
    std::vector<std::ptrdiff_t> out;
    for (const auto& extent : shape) {
        const auto n = extent.cast<std::ptrdiff_t>();
        if (n < 0) throw py::value_error("negative batch extent");
        out.push_back(n);
    }
    return out;
}

inline std::ptrdiff_t element_count(const std::vector<std::ptrdiff_t>& shape) {
    std::ptrdiff_t n = 1;
    for (auto e : shape) n *= e;
    return n;
}

// Calls body(i, offsets) for elements i = begin .. end-1 in C order, where
// offsets[j] is the byte offset of element i in inputs[j]. Along the last
// axis the offsets only grow by that axis's strides; the other axes are
// visited by carrying, once per run of the last axis.
template <std::size_t N, class Body>
void visit_range(const std::vector<std::ptrdiff_t>& shape, const strided_input* const (&inputs)[N],
                 std::ptrdiff_t begin, std::ptrdiff_t end, Body& body) {
    const std::size_t rank = shape.size();
    std::ptrdiff_t offsets[N] = {};
    if (rank == 0) {
        if (begin < end) body(begin, offsets);
        return;
    }
    std::ptrdiff_t index[most_axes] = {};
    std::array<std::ptrdiff_t, N> step[most_axes];
    for (std::size_t d = 0; d < rank; ++d) {
        for (std::size_t j = 0; j < N; ++j) step[d][j] = inputs[j]->strides[d];
    }
    std::ptrdiff_t rest = begin;
    for (std::size_t d = rank; d-- > 0;) {
        index[d] = rest % shape[d];
        rest /= shape[d];
    }
    for (std::size_t j = 0; j < N; ++j) {
        for (std::size_t d = 0; d < rank; ++d) offsets[j] += index[d] * step[d][j];
    }
    const std::size_t last = rank - 1;
    const std::array<std::ptrdiff_t, N> inner = step[last];
    std::ptrdiff_t i = begin;
    for (;;) {
        const std::ptrdiff_t run = std::min(end - i, shape[last] - index[last]);
        for (std::ptrdiff_t k = 0; k < run; ++k, ++i) {
            body(i, offsets);
            for (std::size_t j = 0; j < N; ++j) offsets[j] += inner[j];
        }
        if (i >= end) return;
        // The run reached the end of the last axis: back to its start, one on
        // along the next axis that has room.
        for (std::size_t j = 0; j < N; ++j) offsets[j] -= inner[j] * shape[last];
        index[last] = 0;
        for (std::size_t d = last; d-- > 0;) {
            if (++index[d] < shape[d]) {
                for (std::size_t j = 0; j < N; ++j) offsets[j] += step[d][j];
                break;
            }
            for (std::size_t j = 0; j < N; ++j) offsets[j] -= step[d][j] * (shape[d] - 1);
            index[d] = 0;
        }
    }
}

// Runs body over every element of the batch on `threads` threads, in blocks
// of `block` consecutive elements taken from a shared counter. Called with the
// interpreter lock released. The calling thread takes the lock back about ten
// times a second to let Python look at its signals: on Ctrl-C the threads stop
// taking blocks and KeyboardInterrupt is raised (the results are then
// incomplete and never returned).
template <std::size_t N, class Body>
void for_each_block(const std::vector<std::ptrdiff_t>& shape, const strided_input* const (&inputs)[N],
                    std::ptrdiff_t block, int threads, Body body) {
    const std::ptrdiff_t count = element_count(shape);
    if (count == 0) return;
    const std::ptrdiff_t blocks = (count + block - 1) / block;
    threads = static_cast<int>(std::max<std::ptrdiff_t>(1, std::min<std::ptrdiff_t>(threads, blocks)));
    std::atomic<std::ptrdiff_t> next{0};
    std::atomic<bool> interrupted{false};
    const std::thread::id caller = std::this_thread::get_id();
    const std::function<void()> task = [&] {
        Body local = body;
        const bool looks_at_signals = std::this_thread::get_id() == caller;
        auto looked = std::chrono::steady_clock::now();
        for (;;) {
            if (interrupted.load(std::memory_order_relaxed)) return;
            const std::ptrdiff_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= blocks) return;
            visit_range(shape, inputs, b * block, std::min(count, (b + 1) * block), local);
            if (looks_at_signals && std::chrono::steady_clock::now() - looked > std::chrono::milliseconds(100)) {
                py::gil_scoped_acquire locked;
                if (PyErr_CheckSignals() != 0) {
                    interrupted.store(true, std::memory_order_relaxed);
                    return;
                }
                looked = std::chrono::steady_clock::now();
            }
        }
    };
    products::run_on_threads(threads, task);
    if (interrupted.load()) {
        py::gil_scoped_acquire locked;
        throw py::error_already_set();
    }
}

}  // namespace batch
