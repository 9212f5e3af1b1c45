// The commands' files against what goes wrong around them: two outputs on one
// file, files that are private, read-only or links, signals, a full or
// read-only file system. Afterwards the directory holds no temporary file,
// an old file is as it was (content, mode, link) unless the job succeeded,
// and then the file the link leads to holds the new content.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include "run_tool.h"

extern char** environ;

namespace {

const std::vector<std::string> day_series = {"--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00", "--step",
                                             "10min"};

std::vector<std::string> with_series(std::vector<std::string> args) {
    args.insert(args.begin(), day_series.begin(), day_series.end());
    return args;
}

// "DIR/" at the start of an argument stands for the case's directory.
std::vector<std::string> in_directory(std::vector<std::string> args, const std::string& dir) {
    for (std::string& a : args) {
        if (a.rfind("DIR/", 0) == 0) a = dir + a.substr(4);
    }
    return args;
}

// The names in `dir` that start with '.': a temporary file left behind.
std::vector<std::string> hidden_entries(const std::string& dir) {
    std::vector<std::string> hidden;
    for (const std::string& name : directory_entries(dir)) {
        if (name[0] == '.') hidden.push_back(name);
    }
    return hidden;
}

void write_file(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(fchmod(fd, mode), 0);
    close(fd);
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool png_decodes(const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) > 0;
    cairo_surface_destroy(image);
    return ok;
}

// A NetCDF file with the day's 145 instants on its time axis.
bool netcdf_opens(const std::string& path) {
    int file = -1, dim = -1;
    size_t length = 0;
    if (nc_open(path.c_str(), NC_NOWRITE, &file) != NC_NOERR) return false;
    const bool ok = nc_inq_dimid(file, "time", &dim) == NC_NOERR && nc_inq_dimlen(file, dim, &length) == NC_NOERR &&
                    length == 145;
    nc_close(file);
    return ok;
}

struct same_file_case {
    const char* tool;
    std::vector<std::string> args;
    // Made before the run: a name for a file that exists as another name.
    const char* link_from = nullptr;  // a symbolic link DIR/<link_from> -> DIR/a.csv
    const char* hard_link_from = nullptr;
};

// Both outputs would be written and one of them lost; the command line is
// refused before any work, and the file already there is left as it was.
TEST(OutputSafety, TwoOutputsOnOneFileAreRefusedBeforeAnyWork) {
    const same_file_case cases[] = {
        {MARLUX_TOOL, with_series({"--output", "DIR/a.csv", "--spectra", "DIR/a.csv"})},
        {MARLUX_TOOL, {"--output", "DIR/a.png", "--plot", "DIR/a.png"}},
        {MARLUX_TOOL, with_series({"--plot", "DIR/a.png", "--plot-spectra", "DIR/./a.png"})},
        {MARLUX_TOOL, with_series({"--spectra", "DIR/a.nc", "--output", "DIR/a.nc"})},
        // The same file under two names: a symbolic link, a hard link.
        {MARLUX_TOOL, with_series({"--output", "DIR/a.csv", "--spectra", "DIR/link.csv"}), "link.csv"},
        {MARLUX_TOOL, with_series({"--output", "DIR/a.csv", "--spectra", "DIR/other.csv"}), nullptr, "other.csv"},
    };
    for (const same_file_case& c : cases) {
        const scratch_directory scratch;
        const std::string& dir = scratch.path;
        write_file(dir + "a.csv", "old\n", 0644);
        if (c.link_from != nullptr) {
            ASSERT_EQ(symlink((dir + "a.csv").c_str(), (dir + c.link_from).c_str()), 0);
        }
        if (c.hard_link_from != nullptr) {
            ASSERT_EQ(link((dir + "a.csv").c_str(), (dir + c.hard_link_from).c_str()), 0);
        }
        const std::vector<std::string> before = directory_entries(dir);
        const std::vector<std::string> args = in_directory(c.args, dir);
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(c.tool, args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        // Both options, each with its file, in one message.
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i + 1].rfind(dir, 0) == 0) {
                EXPECT_NE(run.err.find(args[i] + " " + args[i + 1]), std::string::npos) << run.err;
            }
        }
        EXPECT_NE(run.err.find("the same file as"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(directory_entries(dir), before);
        EXPECT_EQ(read_file(dir + "a.csv"), "old\n");
    }
    // Standard output redirected to the file that --output names.
    const scratch_directory scratch;
    const tool_run run = run_tool(MARLUX_TOOL, {"--output", scratch.path + "bands.csv"}, scratch.path + "bands.csv");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("standard output: the same file as --output"), std::string::npos) << run.err;
    EXPECT_EQ(directory_entries(scratch.path), std::vector<std::string>{"bands.csv"});
}

enum class old_file { none, regular, symlink_here, symlink_elsewhere, dangling_symlink, hard_link };
enum class content { rows, png, netcdf };

struct keep_case {
    const char* what;
    old_file old;
    mode_t old_mode;   // of the file replaced
    const char* tool;
    std::vector<std::string> args;  // "DIR/out..." is the name given to the command
    content written;
    int exit_code;
    mode_t mode_after;  // 0: the umask's mode for a new file
};

// The name given to the command is DIR/out.<ending>; the file it leads to is
// DIR/file.<ending> (or OTHER/file.<ending> for a link into another directory).
TEST(OutputSafety, AReplacedFileKeepsItsModeAndItsLinks) {
    const std::vector<std::string> rows_args = with_series({"--output", "DIR/out.csv"});
    const keep_case cases[] = {
        {"a private file stays private", old_file::regular, 0600, KESTRUM_TOOL, rows_args, content::rows, 0, 0600},
        {"group-readable stays so", old_file::regular, 0640, KESTRUM_TOOL, rows_args, content::rows, 0, 0640},
        {"a new file gets the umask's mode", old_file::none, 0, KESTRUM_TOOL, rows_args, content::rows, 0, 0},
        {"a read-only file is refused", old_file::regular, 0444, KESTRUM_TOOL, rows_args, content::rows, 3, 0444},
        {"a link is written through", old_file::symlink_here, 0600, KESTRUM_TOOL, rows_args, content::rows, 0, 0600},
        {"a link into another directory", old_file::symlink_elsewhere, 0640, KESTRUM_TOOL, rows_args, content::rows,
         0, 0640},
        {"a dangling link makes its target", old_file::dangling_symlink, 0, KESTRUM_TOOL, rows_args, content::rows, 0,
         0},
        {"a hard link keeps both names on one file", old_file::hard_link, 0604, KESTRUM_TOOL, rows_args,
         content::rows, 0, 0604},
        {"a plot through a link", old_file::symlink_here, 0600, MARLUX_TOOL, {"--plot", "DIR/out.png"}, content::png,
         0, 0600},
        {"a private plot", old_file::regular, 0600, MARLUX_TOOL, {"--plot", "DIR/out.png"}, content::png, 0, 0600},
        {"NetCDF through a link", old_file::symlink_elsewhere, 0600, MARLUX_TOOL,
         with_series({"--spectra", "DIR/out.nc", "--output", "/dev/null"}), content::netcdf, 0, 0600},
        {"a read-only NetCDF file", old_file::regular, 0444, MARLUX_TOOL,
         with_series({"--spectra", "DIR/out.nc", "--output", "/dev/null"}), content::netcdf, 3, 0444},
    };
    const std::string expected_rows = run_tool(KESTRUM_TOOL, day_series).out;
    for (const keep_case& c : cases) {
        SCOPED_TRACE(c.what);
        const scratch_directory scratch;
        const scratch_directory elsewhere;
        const std::string& dir = scratch.path;
        const std::string ending = c.written == content::rows ? ".csv" : c.written == content::png ? ".png" : ".nc";
        const std::string name = dir + "out" + ending;
        const std::string file = (c.old == old_file::symlink_elsewhere ? elsewhere.path : dir) + "file" + ending;
        const std::string other_name = dir + "other" + ending;
        switch (c.old) {
            case old_file::none: break;
            case old_file::regular: write_file(name, "old\n", c.old_mode); break;
            case old_file::symlink_here:
            case old_file::symlink_elsewhere:
                write_file(file, "old\n", c.old_mode);
                ASSERT_EQ(symlink(file.c_str(), name.c_str()), 0);
                break;
            case old_file::dangling_symlink: ASSERT_EQ(symlink(("file" + ending).c_str(), name.c_str()), 0); break;
            case old_file::hard_link:
                write_file(name, "old\n", c.old_mode);
                ASSERT_EQ(link(name.c_str(), other_name.c_str()), 0);
                break;
        }
        const bool through_link = c.old == old_file::symlink_here || c.old == old_file::symlink_elsewhere ||
                                  c.old == old_file::dangling_symlink;
        const std::string written = through_link ? file : name;
        const tool_run run = run_tool(c.tool, in_directory(c.args, dir));
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        if (through_link) {
            struct stat link_info {};
            ASSERT_EQ(lstat(name.c_str(), &link_info), 0);
            EXPECT_TRUE(S_ISLNK(link_info.st_mode)) << "the link was replaced by a file";
        }
        const mode_t expected_mode = c.mode_after != 0 ? c.mode_after : 0666 & ~current_umask();
        EXPECT_EQ(mode_of(written), expected_mode);
        if (c.exit_code != 0) {
            EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;
            EXPECT_EQ(read_file(written), "old\n");
        } else if (c.written == content::rows) {
            EXPECT_EQ(read_file(written), expected_rows);
        } else if (c.written == content::png) {
            EXPECT_TRUE(png_decodes(written));
        } else {
            EXPECT_TRUE(netcdf_opens(written));
        }
        if (c.old == old_file::hard_link) {
            struct stat a {}, b {};
            ASSERT_EQ(stat(name.c_str(), &a), 0);
            ASSERT_EQ(stat(other_name.c_str(), &b), 0);
            EXPECT_EQ(a.st_ino, b.st_ino) << "the hard link was broken";
            EXPECT_EQ(a.st_nlink, 2u);
        }
        EXPECT_EQ(hidden_entries(dir), std::vector<std::string>{});
        EXPECT_EQ(hidden_entries(elsewhere.path), std::vector<std::string>{});
    }
}

// A path that leads to standard output is standard output, as "-" is: the
// output arrives there, and the link stays a link.
TEST(OutputSafety, ALinkToStandardOutputWritesToStandardOutput) {
    const struct {
        const char* tool;
        std::vector<std::string> args;  // LINK is the link to /dev/stdout
    } cases[] = {
        {KESTRUM_TOOL, with_series({"--output", "LINK"})},
        {MARLUX_TOOL, {"--output", "LINK"}},
        {MARLUX_TOOL, {"--output", "/dev/stdout"}},
        {MARLUX_TOOL, with_series({"--output", "LINK"})},
    };
    for (const auto& c : cases) {
        const scratch_directory scratch;
        const std::string link_name = scratch.path + "out.csv";
        ASSERT_EQ(symlink("/dev/stdout", link_name.c_str()), 0);
        std::vector<std::string> args = c.args;
        std::vector<std::string> dash = c.args;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "LINK") args[i] = link_name;
            if (dash[i] == "LINK" || dash[i] == "/dev/stdout") dash[i] = "-";
        }
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(c.tool, args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, run_tool(c.tool, dash).out);
        EXPECT_FALSE(run.out.empty());
        struct stat info {};
        ASSERT_EQ(lstat(link_name.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(directory_entries(scratch.path), std::vector<std::string>{"out.csv"});
    }
}

// A FIFO is written directly: its reader gets the rows, and nothing is
// renamed over it.
TEST(OutputSafety, AFifoIsWrittenDirectly) {
    const scratch_directory scratch;
    const std::string fifo = scratch.path + "rows.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    const tool_run run = run_tool(KESTRUM_TOOL, with_series({"--output", fifo}));
    reader.join();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(received, run_tool(KESTRUM_TOOL, day_series).out);
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(directory_entries(scratch.path), std::vector<std::string>{"rows.csv"});
}

// Runs `program` with the four signals at their default action. Standard
// output and standard error are pipes that nobody reads, so a job that
// writes much to either waits there; with `broken_pipe` standard output's
// reading end is closed at once. When `signal_number` is not 0 it is sent as
// soon as a hidden (temporary) file appears in `dir`; a job that makes none
// within 30 s is killed (status 137). Returns the exit status as a shell
// shows it (128 + the signal for a process a signal ended).
int run_with_signal(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                    int signal_number, bool broken_pipe) {
    int out[2], err[2];
    if (pipe(out) != 0) return -1;
    if (pipe(err) != 0) return -1;
    if (broken_pipe) close(out[0]);
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, dir.c_str(), IN_CREATE);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) return -1;
    for (bool sent = signal_number == 0; !sent;) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 30000) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && event->name[0] == '.') sent = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (sent) kill(pid, signal_number);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(watch);
    close(err[0]);
    if (!broken_pipe) close(out[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct signal_case {
    const char* tool;
    std::vector<std::string> args;
    int signal_number;  // 0: a broken pipe on standard output
    const char* file;   // the file in DIR that was there before and stays
};

TEST(OutputSafety, ASignalRemovesTheTemporaryFilesAndEndsAsTheSignalDoes) {
    // A batch whose every row is rejected: its messages fill standard error,
    // where the job then waits.
    std::string batch = "latitude,longitude,time\n";
    for (int i = 0; i < 200000; ++i) batch += "95,0,2026-06-21T12:00\n";
    // The rows of a year at one minute wait on standard output while the
    // spectra's file is open.
    const std::vector<std::string> year = {"--from", "2026-01-01T00:00", "--to", "2026-12-31T00:00", "--step",
                                           "1min", "--no-progress"};
    auto year_with = [&year](std::vector<std::string> more) {
        more.insert(more.begin(), year.begin(), year.end());
        return more;
    };
    const signal_case cases[] = {
        {MARLUX_TOOL, year_with({"--spectra", "DIR/old.csv"}), SIGINT, "old.csv"},
        {MARLUX_TOOL, year_with({"--spectra", "DIR/old.nc"}), SIGTERM, "old.nc"},
        {MARLUX_TOOL, year_with({"--spectra", "DIR/old.csv"}), SIGHUP, "old.csv"},
        {KESTRUM_TOOL, year_with({"--output", "DIR/old.csv", "--threads", "1"}), SIGINT, "old.csv"},
        {KESTRUM_TOOL, {"--events", "--from", "1950-01-01", "--to", "2050-12-31", "--threads", "1", "--output",
                        "DIR/old.csv"},
         SIGTERM, "old.csv"},
        {KESTRUM_TOOL, {"--input", "DIR/batch.csv", "--threads", "1", "--output", "DIR/old.csv"}, SIGHUP, "old.csv"},
        {MARLUX_TOOL, {"--plot", "DIR/old.png", "--csv"}, 0, "old.png"},
        {MARLUX_TOOL, with_series({"--plot", "DIR/old.png", "--plot-spectra", "DIR/map.png"}), 0, "old.png"},
    };
    for (const signal_case& c : cases) {
        const scratch_directory scratch;
        const std::string& dir = scratch.path;
        write_file(dir + c.file, "old\n", 0640);
        write_file(dir + "batch.csv", batch, 0644);
        const std::vector<std::string> args = in_directory(c.args, dir);
        SCOPED_TRACE(label_of(args));
        const int status = run_with_signal(c.tool, args, dir, c.signal_number, c.signal_number == 0);
        EXPECT_EQ(status, 128 + (c.signal_number == 0 ? SIGPIPE : c.signal_number));
        EXPECT_EQ(hidden_entries(dir), std::vector<std::string>{});
        EXPECT_EQ(read_file(dir + c.file), "old\n");
        EXPECT_EQ(mode_of(dir + c.file), 0640u);
    }
}

struct file_system_case {
    const char* what;
    const char* tool;
    std::vector<std::string> args;  // DIR/ is the small file system
    const char* old_file;           // in DIR before the run, holding "old"
    const char* free_space;         // left free before the run ("0k": full), or "ro" for a read-only file system
    const char* message;
    const char* hard_link = nullptr;  // a second name of the old file
};

// A tmpfs of 512 KiB in a private mount namespace (root or user namespaces);
// skipped where the machine does not give one.
TEST(OutputSafety, AFullOrReadOnlyFileSystemFailsTheJobAndKeepsTheOldFile) {
    const char* no_space = "No space left on device";
    const std::vector<std::string> to_null = {"--output", "/dev/null"};
    auto series_with = [&to_null](std::vector<std::string> more) {
        std::vector<std::string> args = with_series(std::move(more));
        args.insert(args.end(), to_null.begin(), to_null.end());
        return args;
    };
    // A day of hours, outside the small file system.
    const scratch_directory hours;
    std::string day = "year,month,day,hour\n";
    for (int hour = 1; hour <= 24; ++hour) day += "2026,6,21," + std::to_string(hour) + "\n";
    write_file(hours.path + "day.csv", day, 0644);
    const std::vector<std::string> weather = {"--weather", hours.path + "day.csv", "--lat", "43", "--lon", "3",
                                              "--tz", "1"};
    auto weather_with = [&weather](std::vector<std::string> more) {
        more.insert(more.begin(), weather.begin(), weather.end());
        return more;
    };
    const file_system_case cases[] = {
        {"a PNG cut short", MARLUX_TOOL, {"--plot", "DIR/p.png", "--summary"}, "p.png", "24k", no_space},
        {"an SVG cut short", MARLUX_TOOL, {"--plot", "DIR/p.svg", "--summary"}, "p.svg", "24k", no_space},
        {"a series' plot cut short", MARLUX_TOOL, series_with({"--plot", "DIR/d.png"}), "d.png", "24k", no_space},
        {"a spectral map cut short", MARLUX_TOOL, series_with({"--plot-spectra", "DIR/m.svg"}), "m.svg", "24k",
         no_space},
        {"NetCDF filling the disk", MARLUX_TOOL, series_with({"--spectra", "DIR/s.nc"}), "s.nc", "24k", no_space},
        {"NetCDF on a full disk", MARLUX_TOOL, series_with({"--spectra", "DIR/s.nc"}), "s.nc", "0k", no_space},
        {"NetCDF and a plot", MARLUX_TOOL, series_with({"--spectra", "DIR/s.nc", "--plot", "DIR/d.png"}), "d.png",
         "160k", no_space},
        {"CSV spectra", MARLUX_TOOL, series_with({"--spectra", "DIR/s.csv"}), "s.csv", "24k", no_space},
        // The new content is whole under its temporary name, but there is no
        // room to copy it into the old file, which has two names.
        {"no room to rewrite a hard-linked file", KESTRUM_TOOL, with_series({"--output", "DIR/rows.csv"}),
         "rows.csv", "16k", no_space, "second.csv"},
        // The weather file's rows and plot are whole, but the plot has two
        // names and no room to be rewritten: the rows are not put into place.
        {"a weather job's hard-linked plot", MARLUX_TOOL,
         weather_with({"--output", "DIR/rows.csv", "--plot", "DIR/p.png"}), "p.png", "120k", no_space, "second.png"},
        {"a read-only file system", KESTRUM_TOOL, with_series({"--output", "DIR/rows.csv"}), "rows.csv", "ro",
         "Read-only file system"},
        {"NetCDF on a read-only file system", MARLUX_TOOL, series_with({"--spectra", "DIR/s.nc"}), "s.nc", "ro",
         "Read-only file system"},
    };
    for (const file_system_case& c : cases) {
        SCOPED_TRACE(c.what);
        const scratch_directory scratch;
        const std::string& dir = scratch.path;
        std::string command = c.tool;
        for (const std::string& a : in_directory(c.args, dir)) command += " '" + a + "'";
        const std::string free_space = c.free_space;
        std::string prepare = "echo old > " + dir + c.old_file + "; ";
        if (c.hard_link != nullptr) prepare += "ln " + dir + c.old_file + " " + dir + c.hard_link + "; ";
        if (free_space == "ro") {
            prepare += "mount -o remount,ro " + dir + " || exit 98; ";
        } else {
            prepare += "head -c 1M /dev/zero > " + dir + "fill 2>/dev/null; truncate -s -" + free_space + " " + dir +
                       "fill; ";
        }
        const std::string script = "mount -t tmpfs -o size=512k tmpfs " + dir + " || exit 99; " + prepare + command +
                                   "; echo \"exit $?\"; ls -A " + dir + "; cat " + dir + c.old_file;
        const tool_run run = run_tool("/usr/bin/unshare", {"--mount", "--map-root-user", "sh", "-c", script});
        if (run.exit_code == 99 || run.out.find("exit") == std::string::npos) {
            GTEST_SKIP() << "no private mount namespace here: " << run.err;
        }
        std::vector<std::string> names = {c.old_file};
        if (c.hard_link != nullptr) names.push_back(c.hard_link);
        if (free_space != "ro") names.push_back("fill");
        std::sort(names.begin(), names.end());
        std::string listing;
        for (const std::string& n : names) listing += n + "\n";
        EXPECT_EQ(run.out, "exit 3\n" + listing + "old\n");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
