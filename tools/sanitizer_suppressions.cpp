// Leaks the leak checker of a sanitizer build should not report: the font
// cache of fontconfig and the driver handles of the plotting library's module
// loader, which those libraries keep for the life of the process. The
// function is looked up by the sanitizer runtime, and unused otherwise.
// Visible to the runtime, whatever the build's default visibility.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libltdl.so\n";
}

// Nor list the suppressions it used on standard error, which is the tool's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options();

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
