// The entry points of the window library. The program loads this library only in window
// mode, so a command never pays for starting the window toolkit.
#include "Window/WindowMode.h"

extern "C" {

int hollisk_run_window(int* argc, char** argv, const hollisk::Entry* entry,
                       const std::optional<std::string>* preview) {
    return hollisk::runWindow(*argc, argv, *entry, *preview);
}

int hollisk_report_cannot_open(int* argc, char** argv, const std::string* reason) {
    return hollisk::reportCannotOpen(*argc, argv, *reason);
}

} // extern "C"
