/*
 * Keeps a short history of game sessions in a JSON file. Reading goes from readGameSessions
 * through parseGameSessions to entry, which checks each value strictly and drops what does not
 * fit. recordGameSession takes the lock, reads the list again, replaces or adds its session, trims
 * the list and writes it through encode. entry and encode use the same text limits, so a text that
 * was written also reads back. Readers take no lock and rely on the file being replaced
 * atomically.
 */
#include "Core/GameSessions.h"

#include "Core/Failure.h"
#include "Core/FileLock.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

namespace hollisk {

namespace {

// Serves both directions, endingName and endingNamed. A GameEnding without a row here would be
// written as an empty name, and entry would then drop that whole session at the next read.
constexpr std::array<std::pair<GameEnding, std::string_view>, 5> endingNames = {{
    {GameEnding::clean, "clean"},
    {GameEnding::crash, "crash"},
    {GameEnding::killed, "killed"},
    {GameEnding::hung, "hung"},
    {GameEnding::desync, "desync"},
}};

// Ten sessions of short texts are a few kilobytes; anything far larger is not ours.
constexpr size_t fileLimit = 64 * 1024;
// A loading step is a short phrase of the game's; a build id a number of a few digits.
constexpr size_t stepLimit = 200;
constexpr size_t buildIDLimit = 20;
// The window and a command write for a moment only: a lock held longer is not worth waiting for.
constexpr auto lockWait = std::chrono::seconds(5);
constexpr auto lockRetry = std::chrono::milliseconds(10);

// The limit counts bytes, not characters. The lambda takes unsigned char because a signed one
// would make the bytes of non-ASCII letters negative, and so less than 0x20. Empty text passes.
bool plainText(std::string_view text, size_t limit) {
    return text.size() <= limit && isValidUTF8(text) &&
           std::ranges::none_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Empty text passes, which is how an unknown build is kept.
bool digits(std::string_view text, size_t limit) {
    return text.size() <= limit &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The pointer leads into `object` and is valid only while that lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An entry as recordGameSession writes it, or none.
std::optional<GameSession> entry(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    static constexpr std::array<std::string_view, 6> keys = {"start",    "end",     "ending",
                                                             "lastStep", "buildID", "evidence"};
    // One unknown key refuses the entry, so a new field must be added to `keys` as well as to
    // encode.
    for (const auto& [key, _] : value.items())
        if (std::ranges::find(keys, key) == keys.end()) return std::nullopt;
    const auto* start = member(value, "start");
    const auto* end = member(value, "end");
    const auto* ending = member(value, "ending");
    const auto* step = member(value, "lastStep");
    const auto* build = member(value, "buildID");
    const auto* evidence = member(value, "evidence");
    // Only "end" and "ending" may be missing. The three texts must be there even when empty, as
    // encode writes them.
    if (!start || !start->is_number_integer() || (end && !end->is_number_integer()) ||
        (ending && !ending->is_string()) || !step || !step->is_string() || !build ||
        !build->is_string() || !evidence || !evidence->is_string())
        return std::nullopt;
    GameSession session;
    session.start = start->get<std::int64_t>();
    // This also catches an unsigned number too large for int64_t, which converts to a negative
    // one. The comparison with the start does the same for the end, and lets an end equal to the
    // start pass.
    if (session.start < 0) return std::nullopt;
    if (end) {
        session.end = end->get<std::int64_t>();
        if (*session.end < session.start) return std::nullopt;
    }
    if (ending) {
        session.ending = endingNamed(ending->get<std::string>());
        // An unknown name refuses the entry; only a missing "ending" reads as an unknown ending.
        if (!session.ending) return std::nullopt;
    }
    session.lastStep = step->get<std::string>();
    session.buildID = build->get<std::string>();
    session.evidence = evidence->get<std::string>();
    if (!plainText(session.lastStep, stepLimit) || !digits(session.buildID, buildIDLimit) ||
        (!session.evidence.empty() && !isEvidenceFolderName(session.evidence)))
        return std::nullopt;
    return session;
}

nlohmann::json encode(const GameSession& session) {
    nlohmann::json value = {{"start", session.start}};
    // An absent end or ending is left out rather than written as null, which entry would refuse.
    // The times are written as given, so callers must pass a start of at least 0 and an end not
    // before it.
    if (session.end) value["end"] = *session.end;
    if (session.ending) value["ending"] = std::string(endingName(*session.ending));
    // What the file would not read back is not written: a step of the game's log is its text.
    value["lastStep"] = plainText(session.lastStep, stepLimit) ? session.lastStep : std::string();
    value["buildID"] = digits(session.buildID, buildIDLimit) ? session.buildID : std::string();
    value["evidence"] = isEvidenceFolderName(session.evidence) ? session.evidence : std::string();
    return value;
}

// Sorts oldest first and cuts from the front: of 12 sessions the 2 with the earliest starts go.
// The size test is needed because counting back ten from the end of a shorter list would leave the
// vector.
void keepNewest(std::vector<GameSession>& sessions) {
    std::ranges::stable_sort(sessions, {}, &GameSession::start);
    if (sessions.size() > keptGameSessions)
        sessions.erase(sessions.begin(),
                       sessions.end() - static_cast<std::ptrdiff_t>(keptGameSessions));
}

// Waits a little for the other writer; FileLock itself never waits.
FileLock lockFor(const std::filesystem::path& file) {
    const auto lockFile = std::filesystem::path(file.string() + ".lock");
    const std::string open = "Could not open " + lockFile.string() + ".";
    const std::string held = "Another Vantry program kept " + file.filename().string() +
                             " locked; the game's session was not recorded.";
    // The steady clock keeps the wait at about five seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    while (true) {
        try {
            return FileLock(lockFile, true, open, held);
        } catch (const Failure& failure) {
            // The message is what tells a lock held by another from any other failure, so `held`
            // and `open` must differ. Only the first is retried; the rest are thrown on at once.
            if (failure.description() != held || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(lockRetry);
    }
}

} // namespace

std::string_view endingName(GameEnding ending) {
    for (const auto& [kind, name] : endingNames)
        if (kind == ending) return name;
    return {};
}

std::optional<GameEnding> endingNamed(std::string_view name) {
    for (const auto& [kind, known] : endingNames)
        if (known == name) return kind;
    return std::nullopt;
}

bool isEvidenceFolderName(std::string_view name) {
    // "YYYY-MM-DD-HHMMSS"
    constexpr std::string_view form = "0000-00-00-000000";
    // The equal length makes every index below valid. Only the form is checked, not the calendar:
    // "9999-99-99-999999" passes, but no slash or dot can, so the name is always a single folder
    // name.
    if (name.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '-' ? name[i] != '-'
                           : std::isdigit(static_cast<unsigned char>(name[i])) == 0)
            return false;
    return true;
}

std::string describe(const GameSession& session) {
    const auto utc = [](std::int64_t seconds, const char* format) {
        const auto at = static_cast<std::time_t>(seconds);
        std::tm parts{};
        char text[32] = "";
        // A time gmtime_r cannot express leaves the text empty instead of formatting unset parts.
        if (::gmtime_r(&at, &parts)) std::strftime(text, sizeof text, format, &parts);
        return std::string(text);
    };
    std::string line = utc(session.start, "%Y-%m-%d %H:%M:%S UTC");
    if (session.end) {
        // The end's day only when it is another.
        const bool sameDay = utc(*session.end, "%F") == utc(session.start, "%F");
        line += " to " + utc(*session.end, sameDay ? "%H:%M:%S UTC" : "%Y-%m-%d %H:%M:%S UTC");
    } else {
        line += ", still running";
    }
    line += session.ending ? ", " + std::string(endingName(*session.ending)) : ", ending unknown";
    if (!session.lastStep.empty()) line += ", last step \"" + session.lastStep + "\"";
    if (!session.buildID.empty()) line += ", build " + session.buildID;
    return line;
}

std::vector<GameSession> parseGameSessions(std::string_view text) {
    std::vector<GameSession> sessions;
    // With exceptions off, broken JSON gives a discarded value, which is no object and so ends as
    // an empty list.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return sessions;
    const auto list = document.find("sessions");
    if (list == document.end() || !list->is_array()) return sessions;
    for (const auto& value : *list)
        if (auto session = entry(value)) {
            // One session per start: the later entry is the newer word on it.
            std::erase_if(sessions,
                          [&](const GameSession& s) { return s.start == session->start; });
            sessions.push_back(std::move(*session));
        }
    // The file's own order is not relied on, and a file with more entries than are kept is cut
    // here as well.
    keepNewest(sessions);
    return sessions;
}

std::vector<GameSession> readGameSessions(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a link to nothing counts as present and goes on to
    // readFile. If the check itself fails, the result is an empty list without a log line.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return {};
    try {
        return parseGameSessions(readFile(file, fileLimit));
    } catch (const std::exception& failure) {
        logFailure(LogCategory::files,
                   std::string("The game's sessions were not read: ") + failure.what());
        return {};
    }
}

void recordGameSession(const std::filesystem::path& file, const GameSession& session) {
    // Must come before the read and last until the write is done. Otherwise two writers could
    // start from the same list and the later one would erase the other's session.
    const auto lock = lockFor(file);
    auto sessions = readGameSessions(file);
    std::erase_if(sessions, [&](const GameSession& s) { return s.start == session.start; });
    sessions.push_back(session);
    keepNewest(sessions);
    auto list = nlohmann::json::array();
    for (const auto& each : sessions)
        list.push_back(encode(each));
    // dump throws on invalid UTF-8; encode has already emptied such texts.
    writeFileAtomically(file, nlohmann::json{{"sessions", std::move(list)}}.dump(1));
}

} // namespace hollisk
