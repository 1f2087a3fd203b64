/*
 * Collects what the report shows of a data folder into one DataFolderReading. The root is opened
 * once, and files are then opened relative to folder descriptors. A part that cannot be read adds
 * a line to notRead and the reading goes on, so one damaged file does not cost the rest. Small
 * state files are refused when over the limit, while logs are cut to their end.
 */
#include "Core/DataFolderReading.h"

#include "Base/FileDescriptor.h"
#include "Core/DataFolderNames.h"
#include "Core/GameEvidence.h"
#include "Core/HomeRedaction.h"
#include "Core/PlainFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

constexpr size_t commandLogs = 10;
constexpr size_t logTail = 1 << 20;
constexpr size_t selectionLimit = 64 * 1024;
constexpr size_t gameLogLines = 200;

void readEngineSelection(int folder, DataFolderReading& reading) {
    std::string why;
    if (const auto fd = openPlainFile(folder, names::engineSelection, why)) {
        // One byte more than the limit is asked for, so a file of exactly 65536 bytes is taken and
        // a longer one, which yields 65537, is told apart and refused.
        if (auto text = readTail(fd.get(), selectionLimit + 1, why);
            text && text->size() <= selectionLimit)
            reading.engineSelection = *text;
        else
            reading.notRead.push_back(std::string(names::engineSelection) + ": " +
                                      (text ? "larger than 64 KB" : why));
    } else if (!why.empty()) {
        // An open that gives neither a file nor a reason leaves the default "none"; with a reason,
        // the report must not claim that there is no selection.
        reading.engineSelection = "not read";
        reading.notRead.push_back(std::string(names::engineSelection) + ": " + why);
    }
}

// Only signals and times are kept there; a damaged entry is left out, never a failure.
void readSteamSessions(int folder, DataFolderReading& reading) {
    std::string why;
    if (const auto fd = openPlainFile(folder, names::steamWatch, why)) {
        if (auto text = readTail(fd.get(), selectionLimit + 1, why);
            text && text->size() <= selectionLimit)
            reading.steamSessions = parseObservations(*text);
        else
            reading.notRead.push_back(std::string(names::steamWatch) + ": " +
                                      (text ? "larger than 64 KB" : why));
    } else if (!why.empty()) {
        reading.notRead.push_back(std::string(names::steamWatch) + ": " + why);
    }
}

// The last `count` lines of a text; a last line without its line feed counts as one.
std::string lastLines(const std::string& text, size_t count) {
    // With "a\nb\nc\n" and a count of 2, the closing line feed is skipped first, then the scan
    // back stops behind the second one it meets and returns "b\nc\n". A text with fewer lines is
    // scanned to its beginning and returned whole.
    size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') --start;
    for (size_t lines = 0; start > 0; --start)
        if (text[start - 1] == '\n' && ++lines == count) break;
    return text.substr(start);
}

// What "game-sessions.json" and each session's kept folder hold: the game's log (every name
// it prints is kept for redaction, only its end goes into the report) and the SyncError names.
void readGameSessionsOf(int folder, DataFolderReading& reading) {
    std::string why;
    if (const auto fd = openPlainFile(folder, names::gameSessions, why)) {
        if (auto text = readTail(fd.get(), selectionLimit + 1, why);
            text && text->size() <= selectionLimit) {
            for (auto& session : parseGameSessions(*text))
                reading.gameSessions.push_back({std::move(session), {}, {}});
        } else {
            reading.notRead.push_back(std::string(names::gameSessions) + ": " +
                                      (text ? "larger than 64 KB" : why));
        }
    } else if (!why.empty()) {
        reading.notRead.push_back(std::string(names::gameSessions) + ": " + why);
    }
    const auto kept = openPlainFolder(folder, names::gameSessionsFolder);
    for (auto& reported : reading.gameSessions) {
        // A session without kept files stays in the list, with an empty log tail and no SyncError
        // names.
        if (!kept || reported.session.evidence.empty()) continue;
        const auto where = std::string(names::gameSessionsFolder) + "/" + reported.session.evidence;
        const auto evidence = openPlainFolder(kept.get(), reported.session.evidence);
        if (!evidence) {
            // A kept folder that is gone is passed over in silence; other errors are noted. The
            // path in `where` is built before the open, so that building it cannot disturb errno.
            if (errno != ENOENT) reading.notRead.push_back(where + ": " + std::strerror(errno));
            continue;
        }
        if (const auto log = openPlainFile(evidence.get(), gameLogName, why)) {
            if (const auto text = readTail(log.get(), keptGameLogLimit, why)) {
                // Names are gathered from the whole text that was read, before it is cut to its
                // last lines, and each is added once however many sessions print it.
                for (auto& name : steamNamesIn(*text))
                    if (std::ranges::find(reading.steamNames, name) == reading.steamNames.end())
                        reading.steamNames.push_back(std::move(name));
                reported.logTail = lastLines(*text, gameLogLines);
            } else {
                reading.notRead.push_back(where + "/" + gameLogName + ": " + why);
            }
        } else if (!why.empty()) {
            reading.notRead.push_back(where + "/" + gameLogName + ": " + why);
        }
        for (const auto& name : namesIn(evidence.get()))
            if (name.starts_with(syncErrorStart) && name.ends_with(syncErrorEnd))
                reported.syncErrors.push_back(name);
    }
    // Longest first, so that a replacement going through the list in order meets "anna12" before
    // "anna" and leaves no "12" behind.
    std::ranges::sort(reading.steamNames, [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
}

// Opens the logs folder, or notes why not; a missing one is no fault: no command has run a
// program in the data folder yet.
FileDescriptor openLogsFolder(int folder, DataFolderReading& reading) {
    // O_NOFOLLOW makes the open fail when "logs" is itself a link, so the report does not read
    // logs from somewhere else.
    FileDescriptor logs(
        ::openat(folder, names::logs, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (logs || errno == ENOENT) return logs;
    // Kept now, because fstatat below may overwrite errno.
    const int error = errno;
    struct stat status {};
    const bool stated = ::fstatat(folder, names::logs, &status, AT_SYMLINK_NOFOLLOW) == 0;
    // For a real folder, or when its kind cannot be found out, the error of the open is the best
    // answer. For anything else the kind explains more than the system's message would.
    reading.notRead.push_back(std::string(names::logs) + ": " +
                              (!stated || S_ISDIR(status.st_mode)
                                   ? std::string(std::strerror(error))
                               : S_ISREG(status.st_mode) ? std::string("a file, not a folder")
                                                         : kindOf(status.st_mode)));
    return logs;
}

struct LogListing {
    std::vector<std::string> commandLogs; // the newest first
    bool steamSession = false;
};

// The command logs by age and whether Steam's session log is there; anything of their names
// that is no regular file is noted as not read.
LogListing listLogs(int logs, const fs::path& folder, DataFolderReading& reading) {
    LogListing listing;
    const int copy = ::dup(logs); // the listing closes its own descriptor
    DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!entries) {
        reading.notRead.push_back(std::string(names::logs) + ": " + std::strerror(errno));
        // fdopendir takes over the descriptor only when it succeeds; after a failure it must be
        // closed here or it would leak.
        if (copy >= 0) ::close(copy);
        return listing;
    }
    std::vector<std::pair<fs::file_time_type, std::string>> byAge;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        const bool commandLog = name.starts_with("command-") && name.ends_with(".log");
        if (!commandLog && name != names::steamSessionLog) continue;
        struct stat status {};
        // An entry that vanished since readdir gave its name is left out without a note.
        if (::fstatat(logs, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode)) {
            reading.notRead.push_back("logs/" + name + ": " + kindOf(status.st_mode));
        } else if (commandLog) {
            std::error_code error;
            // When the time cannot be read, last_write_time sets the error instead of throwing and
            // returns the earliest time there is, so that log sorts as the oldest.
            byAge.emplace_back(fs::last_write_time(folder / name, error), name);
        } else {
            listing.steamSession = true;
        }
    }
    ::closedir(entries);
    // Pairs compare by time first and then by name, so of two logs written at the same moment the
    // one with the greater name comes first.
    std::ranges::sort(byAge, std::greater<>());
    for (auto& [written, name] : byAge)
        listing.commandLogs.push_back(std::move(name));
    return listing;
}

// The end of one log; a cut log starts at a whole line, as a path cut in half would pass
// unredacted.
std::optional<TakenLog> takeLog(int logs, const std::string& name, DataFolderReading& reading) {
    std::string failure;
    if (const auto fd = openPlainFile(logs, name, failure))
        if (auto text = readTail(fd.get(), logTail + 1, failure)) {
            // The extra byte shows that the log was cut, and it also saves a line that starts
            // exactly at the limit: if that byte is a line feed, only it is erased and the full
            // megabyte stays. A cut text without any line feed is dropped whole, since its one
            // line has lost its beginning.
            if (text->size() > logTail) {
                const auto newline = text->find('\n');
                text->erase(0, newline == std::string::npos ? text->size() : newline + 1);
            }
            return TakenLog{name, std::move(*text)};
        }
    // The name came from a listing made just before, so a failure without a reason means that the
    // file has gone since then.
    reading.notRead.push_back("logs/" + name + ": " +
                              (failure.empty() ? "removed while the report read it" : failure));
    return std::nullopt;
}

} // namespace

DataFolderReading readDataFolder(const fs::path& root) {
    DataFolderReading reading;
    // Without O_NOFOLLOW, unlike the logs folder: the data folder itself may be reached through a
    // link.
    const FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        reading.notRead.push_back("the data folder: " + std::string(std::strerror(errno)));
        return reading;
    }
    readEngineSelection(folder.get(), reading);
    readSteamSessions(folder.get(), reading);
    readGameSessionsOf(folder.get(), reading);
    if (const auto logs = openLogsFolder(folder.get(), reading)) {
        const auto listing = listLogs(logs.get(), root / names::logs, reading);
        for (const auto& name : listing.commandLogs) {
            // Counts the logs taken, not those listed: when one of the newest ten cannot be read,
            // the next older one takes its place.
            if (reading.commandLogs.size() == commandLogs) break;
            if (auto log = takeLog(logs.get(), name, reading))
                reading.commandLogs.push_back(std::move(*log));
        }
        if (listing.steamSession)
            reading.steamSession = takeLog(logs.get(), names::steamSessionLog, reading);
    }
    // readdir gives names in no fixed order; sorting makes the notes come out the same for the
    // same folder.
    std::ranges::sort(reading.notRead);
    return reading;
}

} // namespace hollisk
