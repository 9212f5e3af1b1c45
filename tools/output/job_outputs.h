// The outputs of one job, put into place together: each is added (and
// opened) before any work, two outputs on one file, or an output on the
// file of one of the job's inputs, are refused then, and
// commit() renames them into place only once every one has been written and
// closed whole. A set destroyed before commit() removes every temporary file
// and leaves the old files as they were.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output_sink.h"

namespace tools {

class job_outputs {
public:
    // Opens the output that `option` ("--output") names at `path`; "-" is
    // standard output. Null with `why` when it cannot be opened or is the
    // file of an output added before ("--spectra same.csv: the file of
    // --output same.csv").
    output_sink* add(const std::string& option, const std::string& path, std::string& why);
    // A file the job reads ("--weather", its path; "-": standard input): an
    // output added after it on the same file, by its path or a link, is
    // refused as add() refuses two outputs on one file.
    void add_input(const std::string& option, const std::string& path);
    // Standard output, which the job writes too.
    output_sink* add_standard_output(std::string& why) { return add("standard output", "-", why); }
    // The last add() failed because its file was taken (by an output or an input): the command line's
    // fault (exit_usage), not the file system's.
    bool refused_same_file() const { return refused_same_file_; }

    // Closes every output (closing one twice is harmless), then puts them all into place;
    // none when one of them failed. False with the first failure's `why`.
    bool commit(std::string& why);

private:
    struct entry {
        std::string option;
        std::string path;
        std::unique_ptr<output_sink> sink;
    };
    struct input {
        std::string option;
        std::string path;
        output_identity identity;
    };
    std::vector<entry> outputs_;
    std::vector<input> inputs_;
    bool refused_same_file_ = false;
};

}  // namespace tools
