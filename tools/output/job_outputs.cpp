/*
 * Gathers a job's outputs, refuses one that shares a file with an input or an earlier output, and
 * puts them into place together at the end. Inputs must be added before outputs, since each output
 * is compared only with what is already recorded.
 */
#include "job_outputs.h"

namespace tools {

namespace {

std::string named(const std::string& option, const std::string& path) {
    return path == "-" ? option : option + " " + path;
}

}  // namespace

void job_outputs::add_input(const std::string& option, const std::string& path) {
    if (!path.empty()) inputs_.push_back({option, path, input_identity(path)});
}

output_sink* job_outputs::add(const std::string& option, const std::string& path, std::string& why) {
    // Cleared on each call, so the flag tells why the latest add failed: a shared file, or a file
    // that would not open.
    refused_same_file_ = false;
    auto sink = std::make_unique<output_sink>();
    if (!sink->open_file(path, why)) return nullptr;
    for (const input& in : inputs_) {
        if (!same_file(in.identity, sink->identity())) continue;
        why = named(option, path) + ": the file of " + named(in.option, in.path) +
              ", which this job reads; an output never replaces an input";
        refused_same_file_ = true;
        return nullptr;
    }
    for (const entry& e : outputs_) {
        if (!same_file(e.sink->identity(), sink->identity())) continue;
        why = named(option, path) + ": the same file as " + named(e.option, e.path) +
              "; each output needs a file of its own";
        refused_same_file_ = true;
        return nullptr;
    }
    // The sink lives on the heap, so the returned pointer stays valid as more outputs are added.
    outputs_.push_back({option, path, std::move(sink)});
    return outputs_.back().sink.get();
}

bool job_outputs::commit(std::string& why) {
    // All sinks are closed before the first commit, so a failed close leaves nothing committed.
    for (entry& e : outputs_) {
        if (!e.sink->close(why)) return false;
    }
    // What can still fail first, so that a failure leaves every old file as
    // it was; the renames after it cannot fail for want of room.
    for (const bool in_place : {true, false}) {
        for (entry& e : outputs_) {
            if (e.sink->rewrites_in_place() == in_place && !e.sink->commit(why)) return false;
        }
    }
    return true;
}

}  // namespace tools
