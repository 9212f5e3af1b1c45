#include "output_sink.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "temporary_files.h"

namespace tools {

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// N when `path` names a descriptor of this process: /dev/fd/N,
// /proc/self/fd/N, /proc/thread-self/fd/N or /proc/<this pid>/fd/N; else -1.
int descriptor_named(const std::string& path) {
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) continue;
        int n = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || n > 100000) return -1;
            n = 10 * n + (path[i] - '0');
        }
        return n;
    }
    return -1;
}

// Follows the symbolic links at the end of `path` to the name of the file
// they lead to (which need not exist yet). Stops at a name of one of this
// process's descriptors, whose number goes to `descriptor`. False with errno
// set (ELOOP) for a loop.
bool follow_links(std::string& path, int& descriptor) {
    descriptor = -1;
    for (int hop = 0; hop < 40; ++hop) {
        descriptor = descriptor_named(path);
        if (descriptor >= 0) return true;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (n < 0) return false;
        const std::string next(target.data(), static_cast<std::size_t>(n));
        path = next.rfind('/', 0) == 0 ? next : directory_of(path) + next;
    }
    errno = ELOOP;
    return false;
}

// The path with its directory resolved, so that "a.csv" and "./a.csv" are one.
std::string resolved_path(const std::string& path) {
    const std::string directory = directory_of(path);
    char* real = ::realpath(directory.empty() ? "." : directory.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string whole = real;
    std::free(real);
    if (whole.back() != '/') whole += '/';
    return whole + name_of(path);
}

output_identity identity_of(const struct stat& info, std::string path) {
    output_identity id;
    id.exists = true;
    id.shareable = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.path = std::move(path);
    return id;
}

// A file this process may not write to. Permission bits do not hold back
// root, so for root a file with no write bit at all counts as read-only.
bool read_only(const std::string& path, const struct stat& info) {
    if (::geteuid() == 0) return (info.st_mode & 0222) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

mode_t process_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool same_file(const output_identity& a, const output_identity& b) {
    if (a.shareable || b.shareable) return false;
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return !a.path.empty() && a.path == b.path;
}

output_identity input_identity(const std::string& path) {
    struct stat info;
    if (path == "-") return ::fstat(0, &info) == 0 ? identity_of(info, "") : output_identity{};
    std::string resolved = path;
    int descriptor = -1;
    if (!follow_links(resolved, descriptor)) return {};
    if (descriptor >= 0) return ::fstat(descriptor, &info) == 0 ? identity_of(info, "") : output_identity{};
    if (::stat(resolved.c_str(), &info) == 0) return identity_of(info, resolved_path(resolved));
    output_identity missing;
    missing.path = resolved_path(resolved);
    return missing;
}

bool names_standard_output(const std::string& path) {
    if (path == "-") return true;
    std::string resolved = path;
    int descriptor = -1;
    return follow_links(resolved, descriptor) && descriptor == 1;
}

output_sink::~output_sink() { discard(); }

void output_sink::discard() {
    if (fd_ > 1 || (fd_ >= 0 && !standard_output_)) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty() && !committed_) {
        ::unlink(temporary_.c_str());
        release_temporary_file(temporary_);
        committed_ = true;  // nothing left to put in place
    }
}

void output_sink::open_standard_output() {
    fd_ = 1;
    standard_output_ = true;
    target_ = "standard output";
    struct stat info;
    if (::fstat(1, &info) == 0) identity_ = identity_of(info, "");
}

bool output_sink::fail(std::string& why, const std::string& what, int error) {
    why = what + " " + target_ + ": " + std::strerror(error);
    return false;
}

bool output_sink::open_file(const std::string& path, std::string& why) {
    if (path == "-") {
        open_standard_output();
        return true;
    }
    target_ = path;
    resolved_ = path;
    int descriptor = -1;
    if (!follow_links(resolved_, descriptor)) return fail(why, "cannot write", errno);
    // Standard output (or another open descriptor) named by a path: written
    // where that descriptor writes, as "-" would be.
    if (descriptor >= 0) {
        fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) return fail(why, "cannot write", errno == EINVAL ? EBADF : errno);
        struct stat info;
        if (::fstat(fd_, &info) == 0) identity_ = identity_of(info, "");
        return true;
    }
    struct stat existing;
    const bool exists = ::stat(resolved_.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return fail(why, "cannot write", errno);
    // A device, a pipe or a socket is written as it is: there is nothing to
    // replace, and a rename over it would replace the device itself.
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return fail(why, "cannot open", errno);
        identity_ = identity_of(existing, resolved_path(resolved_));
        return true;
    }
    if (exists && read_only(resolved_, existing)) {
        why = "cannot write " + target_ + ": the file is read-only (" + std::strerror(EACCES) + ")";
        return false;
    }
    const std::string suffix = "-" + name_of(resolved_);
    std::string pattern = directory_of(resolved_) + ".XXXXXX" + suffix;
    const int fd = create_temporary_file(pattern, static_cast<int>(suffix.size()));
    if (fd < 0) return fail(why, "cannot write", errno);
    fd_ = fd;
    temporary_ = pattern;
    if (!exists) {
        identity_.path = resolved_path(resolved_);
        // mkstemp makes the file private; a new file gets the usual mode.
        if (::fchmod(fd_, 0666 & ~process_umask()) != 0) return fail(why, "cannot write", errno);
        return true;
    }
    identity_ = identity_of(existing, resolved_path(resolved_));
    if (existing.st_nlink > 1) {
        // Rewritten in place at commit(): the temporary stays private.
        in_place_ = true;
        return true;
    }
    // The old file's owner and permission bits; where the group cannot be
    // kept, its bits would open the file to another group, so they go.
    mode_t mode = existing.st_mode & 0777;
    struct stat made;
    if (::fstat(fd_, &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)) {
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) (void)::fchown(fd_, -1, existing.st_gid);
        if (::fstat(fd_, &made) == 0 && made.st_gid != existing.st_gid) mode &= ~static_cast<mode_t>(070);
    }
    if (::fchmod(fd_, mode) != 0) return fail(why, "cannot write", errno);
    return true;
}

bool output_sink::write(std::string_view text) {
    if (error_ != 0) return false;
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string output_sink::named(std::string why) const {
    const std::size_t at = temporary_.empty() ? std::string::npos : why.find(temporary_);
    if (at != std::string::npos) why.replace(at, temporary_.size(), target_);
    return why;
}

bool output_sink::close(std::string& why) {
    if (fd_ >= 0 && !(standard_output_ && fd_ == 1)) {
        // On the disk before the rename, so that a crash cannot leave an
        // empty file under the target's name; a device or a pipe cannot sync.
        if (error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) error_ = errno;
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
    }
    if (error_ != 0) return fail(why, "cannot write", error_);
    return true;
}

bool output_sink::rewrite_in_place(std::string& why) {
    const int from = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return fail(why, "cannot write", errno);
    const int to = ::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return fail(why, "cannot write", error);
    }
    int error = 0;
    struct stat info;
    if (::fstat(from, &info) != 0) error = errno;
    // The room first: a disk too full for the new content leaves the old
    // content untouched.
    const off_t size = info.st_size;
    if (error == 0 && size > 0) {
        const int reserved = ::posix_fallocate(to, 0, size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) error = reserved;
    }
    std::vector<char> buffer(1 << 16);
    for (off_t done = 0; error == 0 && done < size;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t put = 0; put < n;) {
            const ssize_t m = ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(n - put), done + put);
            if (m < 0 && errno == EINTR) continue;
            if (m < 0) {
                error = errno;
                break;
            }
            put += m;
        }
        done += n;
    }
    if (error == 0 && ::ftruncate(to, size) != 0) error = errno;
    if (error == 0 && ::fsync(to) != 0) error = errno;
    if (::close(to) != 0 && error == 0) error = errno;
    ::close(from);
    if (error != 0) return fail(why, "cannot write", error);
    return true;
}

bool output_sink::commit(std::string& why) {
    if (temporary_.empty() || committed_) return true;
    if (in_place_) {
        if (!rewrite_in_place(why)) return false;
        ::unlink(temporary_.c_str());
    } else if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
        return fail(why, "cannot write", errno);
    }
    release_temporary_file(temporary_);
    committed_ = true;
    return true;
}

}  // namespace tools
