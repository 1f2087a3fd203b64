#include "Core/GameEvidence.h"

#include "Base/FileDescriptor.h"
#include "Base/FullTransfer.h"
#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/GameSessions.h"
#include "Core/Log.h"
#include "Core/PlainFiles.h"
#include "Core/Runtime.h"
#include "Core/SessionTracking.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

// The end of what is larger is kept, from a whole line.
constexpr size_t otherFileLimit = 4 << 20;
constexpr size_t sessionLimit = 32 << 20;
constexpr size_t syncErrorsKept = 20;
// The watch sees the game a moment after it started, when it may already have written.
constexpr std::int64_t startSlack = 60;
constexpr char partialStart[] = ".partial-";

struct Found {
    std::string name;  // as kept
    FileDescriptor fd; // open on the original
    std::int64_t written = 0;
    size_t limit = 0;
};

std::int64_t writtenAt(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? std::int64_t(status.st_mtime) : 0;
}

// Opens a chain of real folders below an open one; none where a piece is missing or a link.
FileDescriptor openChain(int folder, const std::vector<std::string>& pieces) {
    FileDescriptor current(::dup(folder));
    for (const auto& piece : pieces) {
        if (!current) break;
        current = openPlainFolder(current.get(), piece);
    }
    return current;
}

// The game's folder under "My Games" of the Windows user whose log was written last, or none.
FileDescriptor gameLogFolder(const fs::path& prefix, const std::string& myGamesFolder) {
    const FileDescriptor users(
        ::open((prefix / "drive_c/users").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!users) return {};
    FileDescriptor newest;
    std::int64_t newestWritten = -1;
    for (const auto& user : namesIn(users.get())) {
        auto folder = openChain(users.get(), {user, "Documents", "My Games", myGamesFolder});
        if (!folder) continue;
        std::string why;
        const auto log = openPlainFile(folder.get(), gameLogName, why);
        if (log && writtenAt(log.get()) > newestWritten) {
            newestWritten = writtenAt(log.get());
            newest = std::move(folder);
        }
    }
    return newest;
}

bool isSyncErrorName(const std::string& name) {
    return name.size() <= 200 && name.starts_with(syncErrorStart) && name.ends_with(syncErrorEnd);
}

// What the previous session left, each file written at `since` (seconds) or later: its log, the
// newest SyncError files and the protection log.
std::vector<Found> filesOfSession(int logFolder, int gameFolder, std::int64_t since) {
    const auto take = [&](std::vector<Found>& into, int folder, const std::string& name,
                          size_t limit) {
        std::string why;
        auto fd = openPlainFile(folder, name, why);
        if (!fd && !why.empty()) logFailure(LogCategory::files, name + " was not kept: " + why);
        if (!fd) return;
        const auto written = writtenAt(fd.get());
        if (written >= since) into.push_back({name, std::move(fd), written, limit});
    };
    std::vector<Found> found;
    if (logFolder >= 0) {
        take(found, logFolder, gameLogName, keptGameLogLimit);
        std::vector<Found> syncErrors;
        for (const auto& name : namesIn(logFolder))
            if (isSyncErrorName(name)) take(syncErrors, logFolder, name, otherFileLimit);
        std::ranges::sort(syncErrors, std::greater<>(), &Found::written);
        if (syncErrors.size() > syncErrorsKept) syncErrors.resize(syncErrorsKept);
        std::ranges::move(syncErrors, std::back_inserter(found));
    }
    if (gameFolder >= 0) take(found, gameFolder, protectionLogName, otherFileLimit);
    return found;
}

// How much of a file its copy takes at most.
size_t keptSize(const Found& file) {
    struct stat status {};
    if (::fstat(file.fd.get(), &status) != 0) return file.limit;
    return std::min(static_cast<size_t>(std::max<off_t>(status.st_size, 0)), file.limit);
}

// Copies the end of an open file into a new file of a folder, keeping its time; returns the
// bytes copied, or none when the copy failed (logged).
std::optional<size_t> copyInto(int folder, Found& file) {
    std::string why;
    auto content = readTail(file.fd.get(), file.limit + 1, why);
    if (!content) {
        logFailure(LogCategory::files, file.name + " was not kept: " + why);
        return std::nullopt;
    }
    if (content->size() > file.limit) {
        const auto newline = content->find('\n');
        content->erase(0, newline == std::string::npos ? content->size() : newline + 1);
    }
    FileDescriptor copy(::openat(folder, file.name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy || !writeFully(copy.get(), content->data(), content->size())) {
        logFailure(LogCategory::files,
                   file.name + " was not kept: " + std::string(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.fd.get(), &status) == 0) {
        // Whole seconds: the one spelling of a file's times that macOS and Linux share.
        const timespec times[2] = {{status.st_atime, 0}, {status.st_mtime, 0}};
        ::futimens(copy.get(), times);
    }
    return content->size();
}

void removeFolder(const fs::path& folder) {
    std::error_code error;
    // remove_all takes a link as a link: nothing outside is ever removed.
    fs::remove_all(folder, error);
    if (error)
        logFailure(LogCategory::files, "An old game session's files stayed: " + error.message());
}

// The last loading step a game log names ("Loading step: [Graphics driver check]"), or empty.
std::string lastStepIn(std::string_view log) {
    constexpr std::string_view marker = "Loading step: [";
    const auto at = log.rfind(marker);
    if (at == std::string_view::npos) return {};
    const auto step = log.substr(at + marker.size());
    const auto end = step.find_first_of("]\n");
    return end == std::string_view::npos ? std::string() : std::string(step.substr(0, end));
}

// A session no watch recorded, as its files show it: from the first written to the last, a
// desync when it left a SyncError file.
GameSession sessionOf(std::vector<Found>& files) {
    GameSession session;
    session.start = std::ranges::min_element(files, {}, &Found::written)->written;
    session.end = std::ranges::max_element(files, {}, &Found::written)->written;
    for (auto& file : files) {
        std::string why;
        if (file.name == gameLogName)
            if (const auto log = readTail(file.fd.get(), 1 << 20, why))
                session.lastStep = lastStepIn(*log);
        if (file.name.starts_with(syncErrorStart)) session.ending = GameEnding::desync;
    }
    return session;
}

// The newest keptGameSessions folders stay; older ones and copies cut short go.
void prune(int evidence, const fs::path& evidencePath) {
    std::vector<std::string> kept;
    for (const auto& name : namesIn(evidence)) {
        if (name.starts_with(partialStart))
            removeFolder(evidencePath / name);
        else if (isEvidenceFolderName(name))
            kept.push_back(name);
    }
    if (kept.size() <= keptGameSessions) return;
    for (auto name = kept.begin(); name != kept.end() - std::ptrdiff_t(keptGameSessions); ++name)
        removeFolder(evidencePath / *name);
}

// The evidence root, a real folder of ours, made when missing; none when it is anything else.
FileDescriptor evidenceRoot(const fs::path& root) {
    const FileDescriptor data(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data) return {};
    if (::mkdirat(data.get(), names::gameSessionsFolder, 0700) != 0 && errno != EEXIST) return {};
    auto folder = openPlainFolder(data.get(), names::gameSessionsFolder);
    if (!folder)
        logFailure(LogCategory::files, std::string(names::gameSessionsFolder) +
                                           " is not a folder; the game's files were not kept.");
    return folder;
}

void keep(const fs::path& prefix, const fs::path& gameFolder, const std::string& myGamesFolder,
          const fs::path& root) {
    const auto sessionsFile = root / names::gameSessions;
    const auto sessions = readGameSessions(sessionsFile);
    // The session the files are of: the newest recorded one when it is not kept yet; else one
    // made from what the files show, written after every recorded session.
    std::optional<GameSession> session;
    std::int64_t since = 0;
    const auto after = [](const GameSession& kept) { return kept.end.value_or(kept.start) + 1; };
    if (!sessions.empty() && sessions.back().evidence.empty()) {
        session = sessions.back();
        since = std::max<std::int64_t>(0, session->start - startSlack);
        if (sessions.size() > 1) since = std::max(since, after(sessions[sessions.size() - 2]));
    } else if (!sessions.empty()) {
        since = after(sessions.back());
    }

    const auto logs = gameLogFolder(prefix, myGamesFolder);
    const FileDescriptor game(::open(gameFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto files = filesOfSession(logs ? logs.get() : -1, game ? game.get() : -1, since);
    if (files.empty()) return;
    if (!session) session = sessionOf(files);

    const auto evidence = evidenceRoot(root);
    if (!evidence) return;
    const auto name = evidenceFolderName(session->start);
    const auto partial = partialStart + name;
    const auto evidencePath = root / names::gameSessionsFolder;
    removeFolder(evidencePath / partial);
    if (::mkdirat(evidence.get(), partial.c_str(), 0700) != 0)
        throw fileError("Could not create the folder", evidencePath / partial, errno);
    {
        const auto folder = openPlainFolder(evidence.get(), partial);
        if (!folder) throw fileError("Could not open the folder", evidencePath / partial, errno);
        // In order of worth (the log, the newest SyncError files, the protection log), each
        // whole up to its own bound or not at all.
        size_t budget = sessionLimit;
        for (auto& file : files) {
            if (keptSize(file) > budget) {
                logFailure(LogCategory::files, file.name + " was not kept: the session's files "
                                                           "are larger than 32 MB together.");
                continue;
            }
            if (const auto copied = copyInto(folder.get(), file)) budget -= *copied;
        }
        ::fsync(folder.get());
    }
    // A folder of the same start is a copy already made: it stays as it was.
    if (::renameat(evidence.get(), partial.c_str(), evidence.get(), name.c_str()) != 0)
        removeFolder(evidencePath / partial);
    session->evidence = name;
    recordGameSession(sessionsFile, *session);
    prune(evidence.get(), evidencePath);
}

} // namespace

std::string evidenceFolderName(std::int64_t start) {
    const auto at = static_cast<std::time_t>(start);
    std::tm utc{};
    char name[32] = "";
    if (::gmtime_r(&at, &utc)) std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S", &utc);
    return name;
}

void keepGameEvidence(const fs::path& prefix, const fs::path& gameFolder,
                      const std::string& myGamesFolder, const fs::path& root) {
    try {
        keep(prefix, gameFolder, myGamesFolder, root);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The last game session's files were not kept: ") + error.what());
    }
}

void keepGameEvidence(const Runtime& runtime) {
    // The files are the running session's own, still being written.
    if (isGameRunning(runtime)) return;
    keepGameEvidence(runtime.prefix(), runtime.game().parent_path(), runtime.profile().title,
                     runtime.root());
}

} // namespace hollisk
