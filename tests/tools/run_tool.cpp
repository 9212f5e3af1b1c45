/*
 * Starts a tool with posix_spawn, waits for it, and returns its exit code with what it wrote, next
 * to small helpers for the CSV text and files that tests handle. The child writes into unlinked
 * temporary files, not pipes, so it cannot stall on a full pipe while the parent waits; the files
 * are read back after it has ended. A failure to start shows in the exit code, which then stays at
 * -1.
 */
#include "run_tool.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::string read_fd(int fd) {
    std::string text;
    // The child wrote through a duplicate of this descriptor, which shares its offset; without the
    // seek, reading would begin at the end and give nothing.
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

int temporary_file() {
    std::string path = ::testing::TempDir() + "tool_output_XXXXXX";
    const int fd = mkstemp(path.data());
    // The name goes at once, the open descriptor keeps the file alive, and closing it frees the
    // space.
    if (fd >= 0) unlink(path.c_str());
    return fd;
}

}  // namespace

tool_run run_tool(const std::string& program, const std::vector<std::string>& args, const std::string& stdout_path) {
    tool_run run;
    const int out_fd = temporary_file();
    const int err_fd = temporary_file();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdout_path.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A death by signal is told apart from a normal exit: signal 11 gives 139.
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = read_fd(out_fd);
    run.err = read_fd(err_fd);
    close(out_fd);
    close(err_fd);
    return run;
}

std::vector<std::string> header_of(const std::string& csv) {
    std::vector<std::string> names;
    const std::string line = csv.substr(0, csv.find('\n'));
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
        names.push_back(line.substr(start, comma - start));
    }
    names.push_back(line.substr(start));
    return names;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // A trailing empty field is lost: "a,b," gives two fields, while "a,,b" keeps its empty
        // one.
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

scratch_directory::scratch_directory() : path(::testing::TempDir() + "tool_test_XXXXXX") {
    if (mkdtemp(path.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory " << path << ": " << std::strerror(errno);
    }
    // mkdtemp needs the name to end in the six X's, so the slash is added afterwards.
    path += '/';
}

scratch_directory::~scratch_directory() {
    std::error_code ignored;
    // The error_code overload does not throw on a filesystem error, which in a destructor would
    // end the program.
    std::filesystem::remove_all(path, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> directory_entries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting is what lets a test compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string label_of(const std::vector<std::string>& args) {
    std::string label;
    for (const std::string& a : args) label += (a.empty() ? "''" : a) + " ";
    return label;
}

void append_utf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits: U+2212 becomes E2 88 92. A code above U+FFFF does not
        // fit this form.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
