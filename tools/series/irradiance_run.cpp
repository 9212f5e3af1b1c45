#include "irradiance_run.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <memory>
#include <mutex>

#include "status_message.h"
#include "products/horizon_profile.h"
#include "products/model_tables.h"
#include "products/time_reference.h"
#include "products/worker_pool.h"

namespace tools {

namespace {

// Instants per block: each takes one to three library calls of some tens of
// microseconds, so a block keeps a thread busy for a few milliseconds, and a
// month at 10-minute steps still makes some 70 blocks to share among threads.
// (With daily totals each block computes one instant more, the first of the
// next block.)
constexpr std::int64_t job_rows_per_block = 64;

// A series this long draws its progress bar (a second or more on one core).
constexpr std::int64_t progress_min_rows = 20'000;

struct block_side {
    std::unique_ptr<products::daily_totals> days;
    // Held totals: each computed row's day and components, added in row
    // order when the block is merged.
    std::vector<products::civil_time> held_days;
    std::vector<double> held_values;
    spectra_block spectra;
    std::string spectra_text;
    // Of every row computed, in order: whether it lies on the plots' time
    // line, its course point (for a course) and its global spectrum (for a
    // picture). Which of them the plots draw depends on the rows computed
    // before the block, known when it is merged.
    std::vector<char> on_plot_line;
    std::vector<course_point> course;
    std::vector<double> map_seconds;
    std::vector<float> map;
    std::vector<std::string> notes;
    std::int64_t sky_faults[3] = {0, 0, 0};
};

// The rows drawn on the plots: every stride-th of the rows computed.
struct plot_strides {
    std::int64_t course = 1;
    std::int64_t map = 1;
};

double seconds_of(std::chrono::sys_seconds t) { return static_cast<double>(t.time_since_epoch().count()); }

// The site at the series clock's current row: its time on the site's clock,
// what the libraries receive for it and, for a zone's wall clock, the offset
// shown.
void set_site(site_inputs& at, const products::series_clock& clock, int& offset) {
    const products::series_step& step = clock.current();
    offset = products::clock_names_of(at.reference).shows_offset ? step.offset_minutes : no_offset;
    at.time = step.shown;
    at.library_time = step.library.time;
    at.time_zone = step.library.time_zone;
}

// The time line of the rows' course and picture: the site's clock, but for a
// zone its standard time (the wall clock repeats an hour when the clocks go
// back).
std::chrono::sys_seconds day_clock(const site_inputs& at) {
    return products::to_time_point(at.reference.type == products::time_reference::kind::zone ? at.library_time
                                                                                             : at.time);
}

// The time line of the daily totals: the site's clock, but for a zone UTC,
// which the totals split at the zone's wall-clock midnights.
std::chrono::sys_seconds totals_clock(const site_inputs& at) {
    return at.reference.type == products::time_reference::kind::zone ? utc_of(at) : products::to_time_point(at.time);
}

class series_cursor final : public irradiance_cursor {
public:
    series_cursor(const spectrum_request& request, const series_plan& plan, std::int64_t first)
        : request_(request),
          clock_(request_.site.reference, plan.from, plan.from_utc, plan.step_seconds, first) {}
    bool current(irradiance_row& row, std::vector<std::string>&) override {
        site_inputs& at = request_.site;
        set_site(at, clock_, row.offset_minutes);
        row.request = &request_;
        row.totals_at = totals_clock(at);
        row.plot_seconds = seconds_of(day_clock(at));
        return true;
    }
    void next() override { clock_.next(); }

private:
    spectrum_request request_;
    products::series_clock clock_;
};

// The site of `request` at an instant of the totals' time line (the site's
// clock; a zone's UTC).
void set_site_at(spectrum_request& request, std::chrono::sys_seconds instant, int& offset) {
    const bool zone = request.site.reference.type == products::time_reference::kind::zone;
    const products::series_clock clock(request.site.reference, zone ? products::civil_time{} : products::from_time_point(instant),
                                       instant, 1, 0);
    set_site(request.site, clock, offset);
}

// Where the light on the surface of `request` changes course with the sun
// at `sun`: 0 with the sun down (the refracted zenith at 90 degrees or more,
// where the model's light ends), and otherwise a number that changes as the
// sun passes behind a tilted surface, or a tracker starts or stops
// backtracking or reaches its limit, or the sun goes behind the horizon
// profile (its beam blocked).
int light_phase(const spectrum_request& request, const position_result& sun) {
    const float zenith = sun.sun_angles[0];
    if (!(zenith < 90.0f)) return 0;
    const int behind = request.horizon && products::sun_behind_horizon(*request.horizon, zenith, sun.sun_angles[1]) ? 8 : 0;
    if (request.track || request.tilt < 0.0f || !surface_is_tilted(request)) return 1 + behind;
    float tilt = request.tilt;
    float aspect = request.aspect;
    int turned = 0;
    if (request.single_axis) {
        const products::tracker_orientation o = aim_tracker(request.tracker, zenith, sun.sun_angles[1], tilt, aspect);
        turned = (o.backtracking ? 2 : 0) + (std::fabs(o.true_tracking) > request.tracker.max_angle ? 4 : 0);
    }
    constexpr double degree = std::numbers::pi / 180.0;
    const double z = zenith * degree;
    const double facing = std::cos(z) * std::cos(tilt * degree) +
                          std::sin(z) * std::sin(tilt * degree) * std::cos((sun.sun_angles[1] - aspect) * degree);
    return 1 + (facing > 0.0 ? 1 : 0) + turned + behind;
}

// The days of a series from their own nodes: the instants of its first and
// last row bound what it covers; each day's spans of daylight (the sun's
// refracted centre above the horizon, where the model's light starts) take
// the rule's nodes, each computed as a row is, and the days are integrated
// on several threads, each day's nodes added in their order.
std::vector<products::day_total> daylight_days(const irradiance_settings& settings, const irradiance_job& job,
                                               const irradiance_source& source, std::size_t components) {
    std::vector<products::day_total> days;
    const std::int64_t rows = source.rows();
    if (rows < 2) return days;
    irradiance_row row;
    std::vector<std::string> notes;
    std::chrono::sys_seconds ends[2];
    for (int e = 0; e < 2; ++e) {
        const std::unique_ptr<irradiance_cursor> cursor = source.open(e == 0 ? 0 : rows - 1);
        cursor->current(row, notes);
        ends[e] = row.totals_at;
    }
    const site_inputs& site = settings.request.site;
    const date::time_zone* zone =
        site.reference.type == products::time_reference::kind::zone ? site.reference.zone : nullptr;
    std::vector<std::pair<std::chrono::sys_seconds, std::chrono::sys_seconds>> spans;
    for (products::zone_day day = products::day_containing(zone, ends[0]); day.start < ends[1];
         day = products::day_containing(zone, day.end)) {
        const auto from = std::max(day.start, ends[0]);
        const auto to = std::min(day.end, ends[1]);
        if (to > from) spans.emplace_back(from, to);
    }
    days.resize(spans.size());
    std::atomic<std::size_t> next{0};
    products::run_on_threads(job.threads, [&] {
        spectrum_request request = settings.request;
        int offset = no_offset;
        const auto phase = [&](std::chrono::sys_seconds t) {
            set_site_at(request, t, offset);
            return light_phase(settings.request, compute_position(request.site));
        };
        for (std::size_t d = next++; d < spans.size(); d = next++) {
            const std::vector<products::day_nodes> found =
                products::daylight_nodes(spans[d].first, spans[d].second, zone, job.rule, phase);
            products::day_total& out = days[d];
            out.totals.assign(components, 0.0);
            if (found.empty()) continue;
            out.date = found.front().day.date;
            out.covered_seconds = found.front().covered_seconds;
            out.length_seconds = static_cast<double>((found.front().day.end - found.front().day.start).count());
            for (const products::quadrature_node& node : found.front().nodes) {
                set_site_at(request, node.at, offset);
                const irradiance_instant result = compute_irradiance(settings, request, offset, nullptr);
                if (result.status != 0) continue;
                const std::vector<double> values = daily_components(settings, result);
                for (std::size_t c = 0; c < components; ++c) out.totals[c] += node.weight * values[c];
            }
        }
    });
    return days;
}

// Adds a block's days, course and picture columns to what the blocks before
// it gathered (`computed` counts the rows computed before the block); a
// course point or a column that does not follow the last one on the plot's
// time line is left out.
void merge_side(irradiance_gathered& gathered, const block_side& side, std::size_t components,
                const plot_strides& strides, std::int64_t& computed) {
    if (side.days) {
        for (const products::day_total& day : side.days->days()) {
            if (!gathered.days.empty() &&
                products::to_time_point(gathered.days.back().date) == products::to_time_point(day.date)) {
                products::day_total& last = gathered.days.back();
                last.covered_seconds += day.covered_seconds;
                for (std::size_t c = 0; c < components; ++c) last.totals[c] += day.totals[c];
            } else {
                gathered.days.push_back(day);
            }
        }
    }
    for (std::size_t i = 0; i < side.on_plot_line.size(); ++i) {
        const std::int64_t index = computed++;
        if (!side.on_plot_line[i]) continue;
        if (!side.course.empty() && index % strides.course == 0 &&
            (gathered.course.empty() || side.course[i].seconds > gathered.course.back().seconds)) {
            gathered.course.push_back(side.course[i]);
        }
        if (!side.map_seconds.empty() && index % strides.map == 0 &&
            (gathered.map_seconds.empty() || side.map_seconds[i] > gathered.map_seconds.back())) {
            gathered.map_seconds.push_back(side.map_seconds[i]);
            const float* column = side.map.data() + i * MARLUX_BANDS;
            gathered.map.insert(gathered.map.end(), column, column + MARLUX_BANDS);
        }
    }
    gathered.notes.insert(gathered.notes.end(), side.notes.begin(), side.notes.end());
    for (int f = 0; f < 3; ++f) gathered.sky_faults[f] += side.sky_faults[f];
}

// The row's components for the daily totals: a point on the line through
// the rows, or, held, its day and values to add up in row order.
void add_daily(block_side& side, const irradiance_settings& settings, const irradiance_row& row,
               const irradiance_instant& result, bool own, bool held) {
    const std::vector<double> values = daily_components(settings, result);
    if (!held) {
        side.days->add(row.totals_at, values.data());
    } else if (own) {
        side.held_days.push_back(row.day);
        side.held_values.insert(side.held_values.end(), values.begin(), values.end());
    }
}

// What a row of the block computed adds to the course, the NetCDF spectra
// (`chosen`, when given, with the rear's under rows and the flag of a
// horizon profile) and the picture (`global`, when given).
void gather_row(block_side& side, const irradiance_job& job, const irradiance_row& row,
                const irradiance_instant& result, const spectrum_result* chosen, const rear_spectra* rear,
                bool horizon, const float* global) {
    side.on_plot_line.push_back(row.on_plot_line ? 1 : 0);
    if (job.course) {
        side.course.push_back({row.plot_seconds, static_cast<float>(result.extraterrestrial_horizontal),
                               static_cast<float>(result.direct_normal), static_cast<float>(result.diffuse_horizontal),
                               static_cast<float>(result.global_horizontal),
                               static_cast<float>(result.global_surface)});
    }
    if (chosen != nullptr) {
        spectra_block& b = side.spectra;
        b.utc_seconds.push_back(seconds_of(utc_of(row.request->site)));
        b.zenith.push_back(result.zenith);
        b.azimuth.push_back(result.azimuth);
        b.extraterrestrial.insert(b.extraterrestrial.end(), chosen->extraterrestrial,
                                  chosen->extraterrestrial + MARLUX_BANDS);
        b.direct.insert(b.direct.end(), chosen->direct, chosen->direct + MARLUX_BANDS);
        b.diffuse.insert(b.diffuse.end(), chosen->diffuse, chosen->diffuse + MARLUX_BANDS);
        b.global.insert(b.global.end(), chosen->global, chosen->global + MARLUX_BANDS);
        if (row.measured != nullptr) {
            b.sky_measured.push_back(result.sky_measured ? 1 : 0);
            b.clearness.push_back(result.clearness);
            b.sky_flags.push_back(result.sky_flags);
        }
        if (horizon) b.horizon_blocked.push_back(result.horizon_blocked ? 1 : 0);
        if (rear != nullptr) {
            b.rear.insert(b.rear.end(), rear->rear, rear->rear + MARLUX_BANDS);
            b.rear_ground.insert(b.rear_ground.end(), rear->ground, rear->ground + MARLUX_BANDS);
        }
    }
    if (global != nullptr) {
        side.map_seconds.push_back(row.plot_seconds);
        side.map.insert(side.map.end(), global, global + MARLUX_BANDS);
    }
}

}  // namespace

std::unique_ptr<irradiance_cursor> series_source::open(std::int64_t first) const {
    return std::make_unique<series_cursor>(request_, plan_, first);
}

bool series_source::rejected(const irradiance_row& row, const irradiance_instant& result, block_output& out,
                             std::vector<std::string>&) const {
    const site_inputs& site = row.request->site;
    const products::model_inputs checked = checked_model_inputs(request_, request_.units);
    for (const std::string& line :
         spectral_status_messages(result.status, site, checked, "row time " + products::format_civil_time(site.time))) {
        out.messages += "marlux: " + line + "\n";
    }
    return true;
}

block_outcome run_irradiance_job(const irradiance_settings& settings, const irradiance_job& job,
                                 const irradiance_source& source, output_sink& sink, irradiance_gathered& gathered) {
    const std::int64_t rows = source.rows();
    const double held_seconds = source.held_seconds();
    const bool held = held_seconds > 0.0;
    // Finished blocks wait here until the blocks before them are merged; the
    // runner keeps only a few blocks per thread ahead of the writer, so few wait.
    std::mutex merging;
    std::map<std::int64_t, block_side> waiting;
    std::int64_t next_merge = 0;
    gathered = irradiance_gathered{};
    const plot_strides strides{std::max<std::int64_t>(1, (rows + max_course_points - 1) / max_course_points),
                               std::max<std::int64_t>(1, (rows + max_map_columns - 1) / max_map_columns)};
    irradiance_settings local = settings;
    local.spectra = job.data == series_data::spectra || job.spectra_text;
    const std::size_t components = daily_columns(local, false).size();
    products::held_totals held_sums(components);
    const bool tagged = !source.tag_column().empty();
    std::int64_t merged_rows = 0;  // computed, in the blocks merged so far

    const auto compute = [&](std::int64_t first, std::int64_t count, block_output& out) {
        // The block's text, in a buffer each thread keeps from block to block.
        thread_local std::string text;
        text.clear();
        block_side side;
        spectrum_result chosen;
        rear_spectra chosen_rear;
        rear_spectra* const rear = job.spectra && local.rows ? &chosen_rear : nullptr;
        const bool horizon = local.request.horizon != nullptr;
        if (job.daily && !held && !job.daylight) {
            const site_inputs& site = settings.request.site;
            side.days = site.reference.type == products::time_reference::kind::zone
                            ? std::make_unique<products::daily_totals>(components, *site.reference.zone)
                            : std::make_unique<products::daily_totals>(components);
        }
        std::string* spectra = job.data == series_data::spectra ? &text
                               : job.spectra_text                ? &side.spectra_text
                                                                 : nullptr;
        float global[MARLUX_BANDS];
        // The first row of the next block closes this block's last interval.
        const std::int64_t end = std::min(rows, first + count + (job.daily && !held && !job.daylight ? 1 : 0));
        const std::unique_ptr<irradiance_cursor> cursor = source.open(first);
        irradiance_row row;
        std::vector<std::string> unused_notes;  // of the next block's row, which that block reports
        for (std::int64_t k = first; k < end; ++k, cursor->next()) {
            const bool own = k < first + count;
            row.index = k;
            if (!cursor->current(row, own ? side.notes : unused_notes)) continue;
            const bool to_map = own && job.map;
            const bool to_spectra = own && job.spectra;
            const irradiance_instant result =
                compute_irradiance(local, *row.request, row.offset_minutes, own ? spectra : nullptr,
                                   to_map ? global : nullptr, to_spectra ? &chosen : nullptr, row.measured,
                                   to_spectra ? rear : nullptr);
            if (result.status != 0) {
                if (!own) continue;
                if (source.rejected(row, result, out, side.notes)) {
                    out.stop = true;
                    out.append(text);
                    return;
                }
                continue;
            }
            if (own && job.data == series_data::rows) {
                append_irradiance_row(text, local, result);
                if (tagged) {
                    text.back() = ',';
                    text += row.tag;
                    text += '\n';
                }
            }
            if (job.daily && !(job.daylight && !held)) add_daily(side, local, row, result, own, held);
            if (own) {
                gather_row(side, job, row, result, to_spectra ? &chosen : nullptr, to_spectra ? rear : nullptr,
                           horizon, to_map ? global : nullptr);
            }
            if (own) {
                const unsigned faults[3] = {products::sky_missing, products::sky_light_sun_down, products::sky_disagree};
                for (int f = 0; f < 3; ++f) side.sky_faults[f] += (result.sky_flags & faults[f]) != 0 ? 1 : 0;
            }
        }
        out.append(text);
        std::lock_guard<std::mutex> lock(merging);
        waiting.emplace(first / job_rows_per_block, std::move(side));
        for (auto it = waiting.find(next_merge); it != waiting.end(); it = waiting.find(next_merge)) {
            block_side& ready = it->second;
            merge_side(gathered, ready, components, strides, merged_rows);
            for (std::size_t i = 0; i < ready.held_days.size(); ++i) {
                held_sums.add(ready.held_days[i], held_seconds, ready.held_values.data() + i * components);
            }
            if (job.spectra) job.spectra(ready.spectra);
            if (job.spectra_text) job.spectra_text(ready.spectra_text);
            waiting.erase(it);
            ++next_merge;
        }
    };
    block_job run;
    run.rows = rows;
    run.rows_per_block = job_rows_per_block;
    run.threads = job.threads;
    run.progress = job.progress;
    run.progress_min_rows = progress_min_rows;
    const block_outcome outcome = run_ordered_blocks(run, compute, sink);

    if (held) {
        gathered.days = held_sums.days();
        gathered.whole = held_sums.whole();
    } else {
        if (job.daily && job.daylight && !outcome.stopped) gathered.days = daylight_days(local, job, source, components);
        gathered.whole.totals.assign(components, 0.0);
        if (!gathered.days.empty()) gathered.whole.date = gathered.days.front().date;
        for (const products::day_total& day : gathered.days) {
            gathered.whole.covered_seconds += day.covered_seconds;
            for (std::size_t c = 0; c < components; ++c) gathered.whole.totals[c] += day.totals[c];
        }
    }
    if (job.map) products::band_axis(MARLUX_UNITS_ENERGY, gathered.axis);
    return outcome;
}

block_outcome run_irradiance_series(const irradiance_settings& settings, const irradiance_job& job,
                                    output_sink& sink, irradiance_gathered& gathered) {
    const series_source source(settings.request, job.plan);
    return run_irradiance_job(settings, job, source, sink, gathered);
}

}  // namespace tools
