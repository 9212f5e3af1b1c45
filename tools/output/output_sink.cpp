#include "output_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tools {

output_sink::~output_sink() {
    if (fd_ > 1) ::close(fd_);
    if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

void output_sink::open_standard_output() {
    fd_ = 1;
    target_ = "standard output";
}

bool output_sink::open_file(const std::string& path, std::string& why) {
    if (path == "-") {
        open_standard_output();
        return true;
    }
    target_ = path;
    // A device, a pipe or a socket is written as it is: there is nothing to
    // replace, and a rename over it would replace the device itself.
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            why = "cannot open " + path + " for writing: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = "-" + name;
    std::string pattern = directory + ".XXXXXX" + suffix;
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    const int fd = ::mkstemps(text.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    fd_ = fd;
    temporary_ = text.data();
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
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

std::string output_sink::describe() const { return "cannot write " + target_ + ": " + std::strerror(error_); }

bool output_sink::close(std::string& why) {
    if (fd_ > 1) {
        // On the disk before the rename, so that a crash cannot leave an
        // empty file under the target's name; a device or a pipe cannot sync.
        if (error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) error_ = errno;
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
    }
    if (error_ != 0) {
        why = describe();
        return false;
    }
    return true;
}

bool output_sink::commit(std::string& why) {
    if (temporary_.empty() || committed_) return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        why = "cannot write " + target_ + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace tools
