// Where a tool writes: standard output, or a file that appears whole or not
// at all. Every write is checked; the first failure is kept with its reason.
// A file is written under a temporary name in the target's own directory and
// renamed into place by commit(), once the whole job has succeeded; a sink
// destroyed without commit() removes its temporary file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

class output_sink {
public:
    output_sink() = default;
    output_sink(const output_sink&) = delete;
    output_sink& operator=(const output_sink&) = delete;
    ~output_sink();

    // Standard output ("-" as a path means it too).
    void open_standard_output();
    // A temporary file beside `path`, whose name ends in the target's name
    // (so its ending still tells the format). A `path` that exists and is not
    // a regular file (/dev/null, a pipe) is written directly. False with
    // `why` on failure.
    bool open_file(const std::string& path, std::string& why);

    // Writes all of `text`; false (and nothing more is written) once a write
    // has failed.
    bool write(std::string_view text);
    bool failed() const { return error_ != 0; }

    // Ends the writing: closes a file. False with `why` ("cannot write
    // out.csv: No space left on device") when a write or the close failed.
    bool close(std::string& why);
    // Renames a closed file into place; nothing for standard output.
    bool commit(std::string& why);

    // The path for a writer that opens the file itself: the temporary name
    // until commit(), or the target when that is written directly (a device).
    const std::string& write_path() const { return temporary_.empty() ? target_ : temporary_; }
    // A message of such a writer with the target's name in place of the
    // temporary one.
    std::string named(std::string why) const;
    const std::string& target() const { return target_; }
    bool is_standard_output() const { return fd_ == 1 && temporary_.empty(); }

private:
    std::string describe() const;
    int fd_ = -1;
    int error_ = 0;  // errno of the first failure
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace tools
