/*
 * Follows one run of the game through repeated looks and decides how it ended. Starting a
 * following notes where the game's log stands and which sync error files exist; each look then
 * reads the log's growth and checks the process list. The first sight of the process opens a
 * session and records it, and its disappearance turns the gathered facts into an ending and
 * records it again. Durations use the caller's steady clock, while times written to disk use the
 * system clock. The stop mark is a file, so whatever ends the game and whatever follows it share
 * only that.
 */
#include "Core/GameFollowing.h"

#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/TimeLimits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

namespace hollisk {

namespace {

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool sameLetters(std::string_view a, std::string_view b) {
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte
    // above 0x7F can be.
    return a.size() == b.size() && std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The log in the Windows user's folder: the first user (not "Public") whose folder holds the
// log's folder; empty until one does (Wine makes the user's folder, the game its own).
std::filesystem::path findLog(const Runtime& runtime, const GameLogFormat& format) {
    std::error_code error;
    std::filesystem::directory_iterator users(runtime.prefix() / "drive_c/users", error);
    if (error) return {};
    int seen = 0;
    for (const auto& user : users) {
        // Bounds the walk; "Public" counts towards the 64 too. Directory order is unspecified, so
        // with several matching users the one met first wins.
        if (++seen > 64) break;
        if (user.path().filename() == "Public") continue;
        const auto file = user.path() / format.file;
        // Only the folder has to exist, the log itself may still be missing. symlink_status does
        // not follow a link at the last piece, so a log folder that is itself a link is passed
        // over.
        if (std::filesystem::is_directory(
                std::filesystem::symlink_status(file.parent_path(), error)))
            return file;
    }
    return {};
}

// The sync error files in the log's folder: regular files of the format's beginning and ".txt".
std::set<std::string> syncErrors(const std::filesystem::path& logFile,
                                 const GameLogFormat& format) {
    std::set<std::string> names;
    // An empty beginning would match every ".txt" in the folder, so it means no sync error files
    // at all.
    if (format.syncErrors.empty() || logFile.empty()) return names;
    std::error_code error;
    std::filesystem::directory_iterator entries(logFile.parent_path(), error);
    if (error) return names;
    int seen = 0;
    for (const auto& entry : entries) {
        if (++seen > 4096) break;
        const auto name = entry.path().filename().string();
        if (name.starts_with(format.syncErrors) && name.ends_with(".txt") &&
            entry.is_regular_file(error) && !entry.is_symlink(error))
            names.insert(name);
    }
    return names;
}

// When `stop` last ended the game, or none.
std::optional<std::int64_t> stoppedAt(const Runtime& runtime) {
    try {
        const auto text = readFile(runtime.root() / names::gameStopped, 64);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Parsing stops at the first character that is no digit: "1700000000" followed by a line
        // feed still gives 1700000000, while an empty file gives none.
        if (error != std::errc()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt; // no mark: never stopped
    }
}

void record(const Runtime& runtime, const GameSession& session) {
    try {
        recordGameSession(runtime.root() / names::gameSessions, session);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The game's session could not be kept: ") + error.what());
    }
}

} // namespace

// The order settles facts that hold together: a game that wrote its quit line and then lingered in
// silence is clean, not hung. Crash is what remains when no fact holds.
GameEnding endingOf(const GameEndFacts& facts) {
    if (facts.newSyncError) return GameEnding::desync;
    if (facts.stopped) return GameEnding::killed;
    if (facts.quit) return GameEnding::clean;
    if (facts.silent) return GameEnding::hung;
    return GameEnding::crash;
}

std::string endingText(GameEnding ending) {
    switch (ending) {
    case GameEnding::clean:
        return "it quit normally";
    case GameEnding::crash:
        return "it closed without quitting, as a crash does";
    case GameEnding::killed:
        return "it was ended by Close Steam session (the command \"stop\")";
    case GameEnding::hung:
        return "it stopped responding, then closed";
    case GameEnding::desync:
        return "a multiplayer match went out of sync";
    }
    return "unknown";
}

void markGameStopped(const Runtime& runtime) {
    try {
        writeFileAtomically(runtime.root() / names::gameStopped, std::to_string(secondsNow()));
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The game's stop could not be marked: ") + error.what());
    }
}

bool runsGame(std::span<const SessionProcess> processes, const GameProfile& profile) {
    return std::ranges::any_of(processes, [&](const SessionProcess& process) {
        return sameLetters(process.name, profile.executable);
    });
}

GameFollowing GameFollowing::start(std::uint64_t id, const Runtime& runtime, GameLogFormat format,
                                   Clock::time_point now) {
    GameFollowing following{
        .id = id, .format = std::move(format), .appearing = limits::gameAppearing};
    // Reads the format from the following, since the parameter was moved from above.
    following.logFile = findLog(runtime, following.format);
    if (!following.logFile.empty()) following.log = GameLog::at(following.logFile);
    following.syncErrorsBefore = syncErrors(following.logFile, following.format);
    following.since = following.at = following.lastLine = now;
    return following;
}

std::string gameStallText(const GameFollowing& following) {
    if (following.format.dialogAt(following.log.step()))
        return "The game may be waiting for you in a dialog: it has said nothing at \"" +
               following.log.step() +
               "\" for a while. Check for a window behind the full screen (Command-Tab).";
    return "The game has said nothing for a while" +
           (following.log.step().empty() ? std::string() : " at \"" + following.log.step() + "\"") +
           ". It may still be working; if it stays like this, quit it.";
}

// Measured up to the latest look, not the present moment, so the answer changes only when a look
// is made. With a limit of 60 s and the last line at 100 s, a look at 160 s already counts.
bool GameFollowing::stalled() const {
    return running() && at - lastLine >= format.limitOf(log.step());
}

void GameFollowing::look(const Runtime& runtime, std::span<const SessionProcess> processes,
                         Clock::time_point now, std::string_view buildID) {
    // Keeps a finished session from being judged and recorded a second time.
    if (over()) return;
    const bool alive = runsGame(processes, runtime.profile());
    if (logFile.empty()) {
        logFile = findLog(runtime, format);
        // The folder has only now been found, so the files in it at this moment become the
        // baseline; only later names count as new.
        syncErrorsBefore = syncErrors(logFile, format);
    }
    // Read before the process is judged, so a quit line written just before the game went away
    // still counts.
    if (!logFile.empty() && log.read(logFile, format)) lastLine = now;
    if (!session) {
        if (!alive) {
            // Final once set: a game that shows up later is no longer followed.
            gaveUp = now - since >= appearing;
            at = now;
            return;
        }
        // Its silence counts from when it showed, not from Play.
        lastLine = now;
        session = GameSession{};
        session->start = secondsNow();
        session->buildID = buildID;
        // Recorded at first sight, still without an ending, so the session is on file even if no
        // further look comes.
        record(runtime, *session);
    }
    if (alive) {
        if (!log.step().empty()) session->lastStep = log.step();
        at = now;
        return;
    }
    // Gone: judged on what the last look that saw it alive saw, so the look's own interval
    // never makes a game hung.
    const auto stopped = stoppedAt(runtime);
    const auto found = syncErrors(logFile, format);
    const bool newSyncError = std::ranges::any_of(
        found, [&](const std::string& name) { return !syncErrorsBefore.contains(name); });
    session->lastStep = log.step();
    // A mark from before this session does not count: with a start of 1000, a mark of 990 is
    // ignored and one of 1000 is taken.
    session->ending = endingOf({.newSyncError = newSyncError,
                                .stopped = stopped && *stopped >= session->start,
                                .quit = log.quit(),
                                .silent = at - lastLine >= format.limitOf(log.step())});
    session->end = secondsNow();
    // Moved only after the ending is named. With a limit of 55 s, the last line at 50 s and looks
    // at 100 s and 160 s, the silence is 50 s; moving this first would make it 110 s, and the game
    // hung.
    at = now;
    record(runtime, *session);
}

} // namespace hollisk
