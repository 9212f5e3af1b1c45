#include "position_series.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kestrum.h"
#include "number_format.h"

namespace tools {

namespace {

constexpr std::int64_t rows_per_block = 1024;

struct block {
    std::string text;
    int32_t status = 0;
    civil_time failed_at{};
    bool ready = false;
};

// Computes and formats rows [first, first + count) of the plan.
void compute_block(const site_inputs& site, const series_plan& plan, std::int64_t first, std::int64_t count,
                   block& out) {
    const std::chrono::sys_seconds start = to_time_point(plan.from);
    site_inputs instant = site;
    out.text.clear();
    out.status = 0;
    for (std::int64_t k = first; k < first + count; ++k) {
        instant.time = from_time_point(start + std::chrono::seconds(k * plan.step_seconds));
        const position_result position = compute_position(instant);
        if (position.status != 0) {
            out.status = position.status;
            out.failed_at = instant.time;
            return;
        }
        append_position_row(out.text, instant.time, position);
    }
}

}  // namespace

const char* position_csv_header() {
    return "local_standard_time,zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year\n";
}

position_result compute_position(const site_inputs& site) {
    position_result result;
    float location[3];
    int32_t date_time[6];
    float weather[2];
    site.location(location);
    site.date_time(date_time);
    site.weather(weather);
    float surface[2];
    float shadowband[3];
    result.status = kestrum(location, date_time, weather, result.sun_angles, result.air_masses,
                            result.day_numbers, surface, shadowband);
    return result;
}

void append_position_row(std::string& out, const civil_time& time, const position_result& position) {
    out += format_civil_time(time);
    for (float value : {position.sun_angles[0], position.sun_angles[1], position.air_masses[0],
                        position.air_masses[1]}) {
        out += ',';
        append_float(out, value);
    }
    out += ',';
    out += std::to_string(position.day_numbers[0]);
    out += '\n';
}

bool plan_series(const civil_time& from, const civil_time& to, std::int64_t step_seconds, series_plan& plan,
                 std::string& why) {
    const auto span = (to_time_point(to) - to_time_point(from)).count();
    if (span < 0) {
        why = "--to " + format_civil_time(to) + " lies before --from " + format_civil_time(from);
        return false;
    }
    plan.from = from;
    plan.step_seconds = step_seconds;
    plan.count = span / step_seconds + 1;
    return true;
}

series_outcome write_series(const site_inputs& site, const series_plan& plan, int threads, std::FILE* out,
                            const std::function<void(std::int64_t rows)>& on_progress) {
    const std::int64_t blocks = (plan.count + rows_per_block - 1) / rows_per_block;
    const int workers = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(threads, blocks)));
    // At most `window` blocks are computed ahead of the writer, which bounds
    // the memory a long series takes.
    const std::int64_t window = 4 * static_cast<std::int64_t>(workers);
    std::vector<block> ring(static_cast<std::size_t>(window));
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t next = 0;
    std::int64_t written = 0;
    bool stop = false;

    auto work = [&] {
        block local;
        for (;;) {
            std::int64_t b = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || next >= blocks || next < written + window; });
                if (stop || next >= blocks) return;
                b = next++;
            }
            const std::int64_t first = b * rows_per_block;
            compute_block(site, plan, first, std::min(rows_per_block, plan.count - first), local);
            {
                std::lock_guard<std::mutex> lock(mutex);
                block& slot = ring[static_cast<std::size_t>(b % window)];
                std::swap(slot, local);
                slot.ready = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);

    series_outcome outcome;
    block current;
    for (std::int64_t b = 0; b < blocks; ++b) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            block& slot = ring[static_cast<std::size_t>(b % window)];
            changed.wait(lock, [&] { return slot.ready; });
            std::swap(slot, current);
            slot.ready = false;
        }
        const bool fits = std::fwrite(current.text.data(), 1, current.text.size(), out) == current.text.size();
        const bool failed = current.status != 0 || !fits;
        {
            std::lock_guard<std::mutex> lock(mutex);
            written = b + 1;
            stop = failed;
        }
        changed.notify_all();
        if (current.status != 0) {
            outcome.status = current.status;
            outcome.failed_at = current.failed_at;
        }
        if (!fits) outcome.write_failed = true;
        if (failed) break;
        on_progress(std::min(plan.count, (b + 1) * rows_per_block));
    }
    for (std::thread& t : pool) t.join();
    return outcome;
}

}  // namespace tools
