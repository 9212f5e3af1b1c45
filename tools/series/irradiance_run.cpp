#include "irradiance_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "status_message.h"
#include "products/time_reference.h"

namespace tools {

namespace {

// Instants per block: each takes one to three library calls of some tens of
// microseconds, so a block keeps a thread busy for a few milliseconds, and a
// month at 10-minute steps still makes some 70 blocks to share among threads.
// (With daily totals each block computes one instant more, the first of the
// next block.)
constexpr std::int64_t rows_per_block = 64;

// A series this long draws its progress bar (a second or more on one core).
constexpr std::int64_t progress_min_rows = 20'000;

struct block_side {
    std::unique_ptr<products::daily_totals> days;
    spectra_block spectra;
    std::vector<course_point> course;
    std::vector<double> map_seconds;
    std::vector<float> map;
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

// Adds a block's days, course and picture columns to what the blocks before
// it gathered.
void merge_side(irradiance_gathered& gathered, const block_side& side, std::size_t components) {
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
    gathered.course.insert(gathered.course.end(), side.course.begin(), side.course.end());
    gathered.map_seconds.insert(gathered.map_seconds.end(), side.map_seconds.begin(), side.map_seconds.end());
    gathered.map.insert(gathered.map.end(), side.map.begin(), side.map.end());
}

}  // namespace

block_outcome run_irradiance_series(const irradiance_settings& settings, const irradiance_job& job,
                                    output_sink& sink, irradiance_gathered& gathered) {
    const series_plan& plan = job.plan;
    // Finished blocks wait here until the blocks before them are merged; the
    // runner keeps only a few blocks per thread ahead of the writer, so few wait.
    std::mutex merging;
    std::map<std::int64_t, block_side> waiting;
    std::int64_t next_merge = 0;
    const bool gathering = job.daily || job.course || job.map || job.spectra;
    gathered = irradiance_gathered{};
    const std::int64_t course_stride = std::max<std::int64_t>(1, (plan.count + max_course_points - 1) / max_course_points);
    const std::int64_t map_stride = std::max<std::int64_t>(1, (plan.count + max_map_columns - 1) / max_map_columns);
    irradiance_settings local = settings;
    local.spectra = job.data == series_data::spectra;
    const std::size_t components = daily_columns(local, false).size();

    const auto compute = [&](std::int64_t first, std::int64_t count, block_output& out) {
        // The block's text, in a buffer each thread keeps from block to block.
        thread_local std::string text;
        text.clear();
        block_side side;
        side.spectra.first = first;
        spectrum_result chosen;
        if (job.daily) {
            const site_inputs& site = settings.request.site;
            side.days = site.reference.type == products::time_reference::kind::zone
                            ? std::make_unique<products::daily_totals>(components, *site.reference.zone)
                            : std::make_unique<products::daily_totals>(components);
        }
        std::string* spectra = job.data == series_data::spectra ? &text : nullptr;
        float global[MARLUX_BANDS];
        // The first instant of the next block closes this block's last interval.
        const std::int64_t end = std::min(plan.count, first + count + (job.daily ? 1 : 0));
        site_inputs at = settings.request.site;
        products::series_clock clock(at.reference, plan.from, plan.from_utc, plan.step_seconds, first);
        for (std::int64_t k = first; k < end; ++k, clock.next()) {
            const bool own = k < first + count;
            int offset = no_offset;
            set_site(at, clock, offset);
            const products::civil_time time = at.time;
            const bool to_map = own && job.map && k % map_stride == 0;
            const bool to_spectra = own && job.spectra;
            const irradiance_instant row = compute_irradiance(local, at, offset, own ? spectra : nullptr,
                                                              to_map ? global : nullptr, to_spectra ? &chosen : nullptr);
            if (row.status != 0) {
                const site_inputs& site = at;
                const products::model_inputs checked = checked_model_inputs(settings.request, settings.request.units);
                for (const std::string& line : spectral_status_messages(
                         row.status, site, checked, "row time " + products::format_civil_time(time))) {
                    out.messages += "marlux: " + line + "\n";
                }
                out.stop = true;
                out.append(text);
                return;
            }
            if (own && job.data == series_data::rows) append_irradiance_row(text, local, row);
            if (job.daily) {
                const std::vector<double> values = daily_components(local, row);
                side.days->add(totals_clock(at), values.data());
            }
            if (own && job.course && k % course_stride == 0) {
                side.course.push_back({seconds_of(day_clock(at)), static_cast<float>(row.extraterrestrial_horizontal),
                                       static_cast<float>(row.direct_normal),
                                       static_cast<float>(row.diffuse_horizontal),
                                       static_cast<float>(row.global_horizontal),
                                       static_cast<float>(row.global_surface)});
            }
            if (to_spectra) {
                spectra_block& b = side.spectra;
                b.utc_seconds.push_back(seconds_of(utc_of(at)));
                b.zenith.push_back(row.zenith);
                b.azimuth.push_back(row.azimuth);
                b.extraterrestrial.insert(b.extraterrestrial.end(), chosen.extraterrestrial,
                                          chosen.extraterrestrial + MARLUX_BANDS);
                b.direct.insert(b.direct.end(), chosen.direct, chosen.direct + MARLUX_BANDS);
                b.diffuse.insert(b.diffuse.end(), chosen.diffuse, chosen.diffuse + MARLUX_BANDS);
                b.global.insert(b.global.end(), chosen.global, chosen.global + MARLUX_BANDS);
            }
            if (to_map) {
                side.map_seconds.push_back(seconds_of(day_clock(at)));
                side.map.insert(side.map.end(), global, global + MARLUX_BANDS);
            }
        }
        out.append(text);
        if (!gathering) return;
        std::lock_guard<std::mutex> lock(merging);
        waiting.emplace(first / rows_per_block, std::move(side));
        for (auto it = waiting.find(next_merge); it != waiting.end(); it = waiting.find(next_merge)) {
            merge_side(gathered, it->second, components);
            if (job.spectra) job.spectra(it->second.spectra);
            waiting.erase(it);
            ++next_merge;
        }
    };
    block_job run;
    run.rows = plan.count;
    run.rows_per_block = rows_per_block;
    run.threads = job.threads;
    run.progress = job.progress;
    run.progress_min_rows = progress_min_rows;
    const block_outcome outcome = run_ordered_blocks(run, compute, sink);

    gathered.whole.totals.assign(components, 0.0);
    if (!gathered.days.empty()) gathered.whole.date = gathered.days.front().date;
    for (const products::day_total& day : gathered.days) {
        gathered.whole.covered_seconds += day.covered_seconds;
        for (std::size_t c = 0; c < components; ++c) gathered.whole.totals[c] += day.totals[c];
    }
    if (job.map) {
        spectrum_request first = settings.request;
        int offset = no_offset;
        set_site(first.site,
                 products::series_clock(first.site.reference, plan.from, plan.from_utc, plan.step_seconds, 0), offset);
        const spectrum_result axis = compute_spectrum(first, MARLUX_UNITS_ENERGY);
        std::copy(axis.axis, axis.axis + MARLUX_BANDS, gathered.axis);
    }
    return outcome;
}

}  // namespace tools
