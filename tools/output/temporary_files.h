// The temporary files of the running job, removed when the process is ended
// by SIGINT, SIGTERM, SIGHUP or SIGPIPE. The paths are kept in storage set
// aside in advance, so the handler only calls unlink(); it then ends the
// process with the signal's default action, so the exit status is the usual
// one (130, 143, 129, 141 in a shell). A signal the process was started with
// ignored stays ignored.
#pragma once

#include <string>

namespace tools {

// At most this many temporary files at once, each path at most this long.
constexpr int max_temporary_files = 16;
constexpr int max_temporary_path = 4096;

// Creates a file from `pattern` as mkstemps() does (the last `suffix_length`
// characters kept), with the signals blocked until its name is held for the
// handler; the name is written back into `pattern`. Returns the descriptor,
// or -1 with errno set (ENAMETOOLONG for a path too long to hold, EMFILE
// when every place is taken).
int create_temporary_file(std::string& pattern, int suffix_length);

// The file is no longer the job's to remove: renamed into place, or removed.
void release_temporary_file(const std::string& path);

// Removes every temporary file of the job, for a library that is about to
// end the process itself. Safe in a signal handler.
void remove_temporary_files();

}  // namespace tools
