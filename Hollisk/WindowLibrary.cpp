/*
 * Looks up two entry points by name in a shared library under the host's contents folder and calls
 * them through plain pointers. When an entry point can't be reached, the result is exit status 1.
 */
#include "WindowLibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace hollisk {

namespace {

void* windowLibrary(const Host& host) {
    const auto file = host.contents() / "Frameworks" / host.windowLibraryName;
    // RTLD_NOW resolves every function up front, so an unresolved one fails here, where it can be
    // reported, and not midway through a call.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) std::fprintf(stderr, "Vantry's window could not be loaded: %s\n", ::dlerror());
    return library;
}

} // namespace

int runWindowFromLibrary(const Host& host, int& argc, char** argv, const Entry& entry,
                         const std::optional<std::string>& preview) {
    using Run = int (*)(int*, char**, const Entry*, const std::optional<std::string>*);
    void* library = windowLibrary(host);
    if (!library) return 1;
    // The compiler can't check this cast: Run must match the exported function's parameters.
    auto run = reinterpret_cast<Run>(::dlsym(library, "hollisk_run_window"));
    if (!run) {
        std::fprintf(stderr, "Vantry's window could not be loaded: %s\n", ::dlerror());
        return 1;
    }
    return run(&argc, argv, &entry, &preview);
}

int reportCannotOpenFromLibrary(const Host& host, int& argc, char** argv,
                                const std::string& reason) {
    using Report = int (*)(int*, char**, const std::string*);
    void* library = windowLibrary(host);
    auto report = library ? reinterpret_cast<Report>(::dlsym(library, "hollisk_report_cannot_open"))
                          : nullptr;
    // After a failed load, this text follows the loader's own error.
    if (!report) {
        std::fprintf(stderr, "Vantry couldn't open\n%s\n", reason.c_str());
        return 1;
    }
    return report(&argc, argv, &reason);
}

} // namespace hollisk
