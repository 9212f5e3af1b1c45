// The marlux library binds the kestrum export when it is loaded: without the
// kestrum library beside it the loader refuses it. Its dynamic section names
// the kestrum library, it exports only marlux and imports kestrum.
//
// This program links neither library, so the loader cannot satisfy the
// dependency from an already loaded copy.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "symbol_table.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end.
struct scratch_directory {
    fs::path path;
    scratch_directory() {
        std::string pattern = (fs::temp_directory_path() / "marlux-load-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~scratch_directory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string command_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
}

TEST(LibraryLoading, MarluxAloneIsRefusedAndLoadsWithKestrumBesideIt) {
    scratch_directory dir;
    const fs::path marlux = dir.path / "libmarlux.so";
    fs::copy_file(MARLUX_LIBRARY, marlux);

    void* alone = dlopen(marlux.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(alone, nullptr);
    if (alone) {
        dlclose(alone);
    } else {
        EXPECT_NE(std::string(dlerror()).find("libkestrum"), std::string::npos);
    }

    fs::copy_file(KESTRUM_LIBRARY, dir.path / KESTRUM_SONAME);
    void* together = dlopen(marlux.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(together, nullptr) << dlerror();
    EXPECT_NE(dlsym(together, "marlux"), nullptr);
    dlclose(together);
}

TEST(LibraryLoading, DynamicSectionNeedsKestrumAndFindsItBesideItself) {
    const std::string dynamic = command_output(std::string("readelf -d '") + MARLUX_LIBRARY + "'");
    ASSERT_FALSE(dynamic.empty());
    EXPECT_NE(dynamic.find("(NEEDED)             Shared library: [" KESTRUM_SONAME "]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("[$ORIGIN]"), std::string::npos) << dynamic;
}

TEST(LibraryLoading, ExportsOnlyMarluxAndImportsKestrum) {
    EXPECT_EQ(exported_names(MARLUX_LIBRARY), std::set<std::string>{"marlux"});
    EXPECT_EQ(imported_names(MARLUX_LIBRARY).count("kestrum"), 1u);
}

}  // namespace
