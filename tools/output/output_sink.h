// Where a tool writes: standard output, or a file that appears whole or not
// at all. Every write is checked; the first failure is kept with its reason.
//
// A file is written under a temporary name in its own directory and renamed
// into place by commit(), once the whole job has succeeded; a sink destroyed
// without commit() removes its temporary file, and so does a signal that ends
// the process (temporary_files.h). Replacing a file keeps what it was:
//   - a symbolic link stays a link, and the file it leads to is replaced;
//   - the new file gets the old one's permission bits, never more (a file
//     that did not exist gets the mode of the process's umask);
//   - a file with several hard links is rewritten in place at commit(), so
//     every link sees the new content;
//   - a read-only file is refused, not replaced;
//   - a target that is not a regular file (a device, a pipe, standard output
//     named through /dev/stdout or /proc/self/fd) is written directly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tools {

// What a target is, to tell two outputs on one file apart before any work:
// the same existing file (device and inode) or the same path once links and
// the directory are resolved.
struct output_identity {
    bool exists = false;
    bool shareable = false;  // a device (/dev/null, a terminal): writes do not replace one another
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // the resolved path; "" for standard output
};

bool same_file(const output_identity& a, const output_identity& b);

// What an input file a job reads is ("-": standard input), to keep every
// output off it; its links followed.
output_identity input_identity(const std::string& path);

// "-", or a path that leads to this process's standard output (/dev/stdout,
// /dev/fd/1, a link to them): an output there is standard output itself.
bool names_standard_output(const std::string& path);

class output_sink {
public:
    output_sink() = default;
    output_sink(const output_sink&) = delete;
    output_sink& operator=(const output_sink&) = delete;
    ~output_sink();

    // Standard output ("-" as a path means it too).
    void open_standard_output();
    // Opens `path` as described above; its temporary name ends in the
    // target's name (so its ending still tells the format). False with `why`
    // on failure ("cannot write out.csv: No space left on device").
    bool open_file(const std::string& path, std::string& why);

    // Writes all of `text`; false (and nothing more is written) once a write
    // has failed.
    bool write(std::string_view text);
    bool failed() const { return error_ != 0; }

    // Ends the writing: syncs and closes a file. False with `why` when a
    // write, the sync or the close failed.
    bool close(std::string& why);
    // Puts a closed file into place; nothing for standard output or a file
    // written directly.
    bool commit(std::string& why);
    // The file is copied into the old one at commit() (it has several hard
    // links), which can still fail for want of room; a rename cannot.
    bool rewrites_in_place() const { return in_place_; }
    // Gives up: the temporary file is removed, the target left as it was.
    void discard();

    // The path for a writer that opens the file itself: the temporary name
    // until commit(), or the target when that is written directly (a device).
    const std::string& write_path() const { return temporary_.empty() ? target_ : temporary_; }
    // The file written is a regular file whose content can be checked.
    bool is_regular_file() const { return !temporary_.empty(); }
    // A message of such a writer with the target's name in place of the
    // temporary one.
    std::string named(std::string why) const;
    const std::string& target() const { return target_; }
    bool is_standard_output() const { return standard_output_; }
    const output_identity& identity() const { return identity_; }

private:
    bool fail(std::string& why, const std::string& what, int error);
    bool rewrite_in_place(std::string& why);
    int fd_ = -1;
    int error_ = 0;  // errno of the first failure
    bool standard_output_ = false;
    std::string target_;     // as given, for messages
    std::string resolved_;   // the file replaced: the end of the target's links
    std::string temporary_;  // "" when written directly
    bool in_place_ = false;  // several hard links: copied into the old file at commit()
    bool committed_ = false;
    output_identity identity_;
};

}  // namespace tools
