#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace tools {

namespace {

// One place per file: `used` is set once the path is complete and cleared
// before the place is reused, so the handler never reads a half-written path.
struct place {
    std::atomic<int> used{0};
    char path[max_temporary_path];
};

place places[max_temporary_files];
std::mutex places_lock;  // between threads; the handler only reads

constexpr int cleaned_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_and_die(int signal_number) {
    const int saved = errno;
    remove_temporary_files();
    errno = saved;
    // The default action, with the signal unblocked, ends the process as the
    // signal would have without this handler.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int s : cleaned_signals) {
            struct sigaction old {};
            if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = remove_and_die;
            sigemptyset(&action.sa_mask);
            for (int other : cleaned_signals) sigaddset(&action.sa_mask, other);
            ::sigaction(s, &action, nullptr);
        }
    });
}

class signals_blocked {
public:
    signals_blocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : cleaned_signals) sigaddset(&set, s);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~signals_blocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;

private:
    sigset_t old_;
};

}  // namespace

void remove_temporary_files() {
    for (place& p : places) {
        if (p.used.load(std::memory_order_acquire) != 0) ::unlink(p.path);
    }
}

int create_temporary_file(std::string& pattern, int suffix_length) {
    if (pattern.size() >= static_cast<std::size_t>(max_temporary_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    install_handlers();
    const std::lock_guard<std::mutex> guard(places_lock);
    place* free_place = nullptr;
    for (place& p : places) {
        if (p.used.load(std::memory_order_relaxed) == 0) {
            free_place = &p;
            break;
        }
    }
    if (free_place == nullptr) {
        errno = EMFILE;
        return -1;
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Between the file's creation and its name's place a signal would leave
    // it behind: the signals wait until the name is held.
    const signals_blocked blocked;
    const int fd = ::mkostemps(name.data(), suffix_length, O_CLOEXEC);
    if (fd < 0) return -1;
    std::memcpy(free_place->path, name.data(), name.size());
    free_place->used.store(1, std::memory_order_release);
    pattern.assign(name.data(), name.size() - 1);
    return fd;
}

void release_temporary_file(const std::string& path) {
    const std::lock_guard<std::mutex> guard(places_lock);
    for (place& p : places) {
        if (p.used.load(std::memory_order_relaxed) != 0 && path == p.path) {
            p.used.store(0, std::memory_order_release);
            return;
        }
    }
}

}  // namespace tools
