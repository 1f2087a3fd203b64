#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// Everything that differs between macOS and other hosts, as plain values. The core asks a Host
// instead of testing for an operating system; tests build their own.
struct Host {
    std::filesystem::path executable;         // this program's own file
    std::filesystem::path home;               // the user's home folder
    std::filesystem::path applicationSupport; // per-user application data

    std::string osVersion;             // "26.1" on macOS; the kernel release elsewhere
    std::optional<int> minimumOSMajor; // the oldest major version validated, if any
    // Program and arguments that succeed only where x86-64 code can run.
    std::vector<std::string> translationProbe;
    // Program and arguments that copy a folder tree (source and destination follow) without
    // extended attributes, keeping links and permissions; a clone where the file system can.
    std::vector<std::string> treeCopy;
    std::filesystem::path codesign; // verifies and removes Mach-O code signatures
    // TMPDIR of every Wine process, whatever the command's own: the engine finds a prefix's
    // running server through it, so a command started from another shell must use the same.
    // Private to the user, and short enough for the server's socket path.
    std::filesystem::path wineTemporary;
    // A short folder of the user's own for the window's socket, when a deep home makes its path
    // in the program's folder too long for a socket address: not cleaned under a running window.
    std::filesystem::path shortSocketFolder;
    // The longest socket path a Qt local server can listen on: the socket address's room less
    // its ending zero, and on Linux one byte more that Qt keeps for abstract names.
    std::size_t longestSocketPath = 0;
    std::string windowLibraryName; // the window's library in Contents/Frameworks

    static Host current();

    // The user's cache folder, which the system leaves alone for as long as it has room: the
    // per-user one macOS keeps (/var/folders/.../C/), $XDG_CACHE_HOME or ~/.cache elsewhere.
    std::filesystem::path userCacheFolder() const;

    // The bundle around the executable: Contents/MacOS/<program> beside Resources and Helpers.
    std::filesystem::path resources() const { return contents() / "Resources"; }
    std::filesystem::path helpers() const { return contents() / "Helpers"; }
    std::filesystem::path contents() const {
        return executable.parent_path().parent_path().lexically_normal();
    }

    // Program-wide data: the default data roots and the update lease.
    std::filesystem::path programData() const { return applicationSupport / "Hollisk"; }
    std::filesystem::path defaultDataRoot(const std::string& gameID) const {
        return programData() / "Games" / gameID;
    }
    std::filesystem::path updateLeaseFile() const { return programData() / "update-session.lock"; }
};

} // namespace hollisk
