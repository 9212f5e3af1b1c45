// Loads marlux.dll from the directory given and reports whether the loader
// bound it:  marlux_loading <directory> bound|refused
// "bound": marlux.dll loads and its export marlux is found. "refused":
// marlux.dll is there but the loader refuses it because kestrum.dll, which it
// imports, is not beside it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "bound") != 0 && std::strcmp(argv[2], "refused") != 0)) {
        std::fprintf(stderr, "usage: %s <directory> bound|refused\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "\\marlux.dll";
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "%s does not exist\n", path.c_str());
        return 2;
    }
    const bool want_bound = std::strcmp(argv[2], "bound") == 0;

    // The directory of marlux.dll is searched first for what it imports.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    if (library == nullptr) {
        std::printf("%s refused (error %lu)\n", path.c_str(), error);
        if (want_bound) return 1;
        // The file exists, so "not found" can only be about what it imports.
        return error == ERROR_MOD_NOT_FOUND || error == ERROR_PROC_NOT_FOUND ? 0 : 1;
    }
    const bool has_export = GetProcAddress(library, "marlux") != nullptr;
    const bool has_kestrum = GetModuleHandleA("kestrum.dll") != nullptr;
    std::printf("%s bound; marlux export %s; kestrum.dll %s\n", path.c_str(), has_export ? "found" : "missing",
                has_kestrum ? "loaded with it" : "not loaded");
    FreeLibrary(library);
    return want_bound && has_export && has_kestrum ? 0 : 1;
}
