#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hollisk {

// Whether a Windows program's imports resolve against the DLLs it would load, without running
// it: each import (by name or ordinal) must be an export of the DLL that the engine's loader
// would pick, following forwarders and the API sets as Wine does (see ApiSetSchema.h). Wine
// starts a program anyway and binds a missing function to a stub that stops the program at
// its first call ("unimplemented function KERNEL32.dll.FindNextFileNameW called"): a finding
// is a warning, not a refusal.
struct ImportFindings {
    std::set<std::string> missing;         // "kernel32.FindNextFileNameW", "ws2_32.#23"
    std::set<std::string> missingDelayed;  // the same, of delay-loaded imports: only when used
    std::set<std::string> absentLibraries; // "xinput9_9.dll": no file anywhere
    std::set<std::string> unreadable;      // "game.dll: why"
    bool operator==(const ImportFindings&) const = default;
};

// The folders a program's DLLs come from, each list in the loader's order (the program's own
// folder, the graphics package's, the engine's), for 64- and 32-bit programs; and the engine's
// API set table (apisetschema.dll) for each.
struct DllFolders {
    std::vector<std::filesystem::path> x86_64;
    std::filesystem::path x86_64Schema;
    std::vector<std::filesystem::path> i386;
    std::filesystem::path i386Schema;
};

// Checks every program in `programs` against `folders`.
ImportFindings checkImports(const std::vector<std::filesystem::path>& programs,
                            const DllFolders& folders);

// The sentence the player reads for findings, or none when nothing needed at start is missing.
std::optional<std::string> importWarning(const ImportFindings& findings, const std::string& title);

// Every finding, a line per kind ("  missing: kernel32.FindNextFileNameW"), for a report.
std::string describeImports(const ImportFindings& findings);

} // namespace hollisk
