// What the sanitizers of a sanitizer build should not report, all of it in
// the font and plotting libraries, not in the tools. The functions are looked
// up by the sanitizer runtimes, and unused otherwise.
//
// Leaks: the font cache of fontconfig and the driver handles of the plotting
// library's module loader, which those libraries keep for the life of the
// process.
// Visible to the runtime, whatever the build's default visibility.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libltdl.so\n";
}

// Nor list the suppressions it used on standard error, which is the tool's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options();

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Races: fontconfig's cache is filled by the text library's start-up thread
// while the plot reads it, guarded by fontconfig's own atomic operations.
// The library is not built with ThreadSanitizer, so the runtime cannot see
// those operations and would report the string calls around them: it leaves
// the calls made from fontconfig unchecked (the tools' own code stays checked).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libfontconfig.so\n"; }
