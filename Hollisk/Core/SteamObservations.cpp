/*
 * Keeps a short history of watched Steam sessions in a JSON file and turns each entry into a line
 * of text. A finished or ongoing watch becomes an observation through observationOf, and
 * recordObservation adds it by reading the file, appending, trimming and replacing it under a
 * lock. Reading is strict per entry: whatever does not match the form that encode writes is
 * dropped, and the other entries stay. Reading failures are logged and give an empty list, while
 * failures to lock or write reach the caller.
 */
#include "Core/SteamObservations.h"

#include "Base/FileDescriptor.h"
#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/SteamRemedy.h"
#include "Core/TimeLimits.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <thread>

namespace hollisk {

namespace {

// Eight sessions of at most 64 signals are a few kilobytes; anything far larger is not ours.
constexpr size_t fileLimit = 64 * 1024;
constexpr size_t kept = 8;
constexpr size_t signalLimit = 64;
// A watch lasts at most half an hour; a day leaves room and keeps any count in range.
constexpr std::uint64_t signalTimeLimit = 24ULL * 60 * 60 * 1000;

constexpr std::array<std::string_view, 9> signalNames = {
    "client-start", "client-exit", "helper-start", "helper-exit", "update-start",
    "update-done",  "busy",        "window-up",    "ended"};

bool knownSignal(std::string_view name) {
    return std::ranges::find(signalNames, name) != signalNames.end() || faultNamed(name);
}

bool knownOutcome(std::string_view outcome) {
    return outcome == "window-up" || outcome == "ended" || outcome == "watching" ||
           outcome == gameRunningOutcome || faultNamed(outcome);
}

// The lock on the lock file beside `file`, held until the descriptor closes. Waits a moment for
// another writer, which holds it only for one read and one write of a few kilobytes.
FileDescriptor lockBeside(const std::filesystem::path& file) {
    // The lock has a file of its own because the observations file is replaced on every write: a
    // lock held on it would stay with the old file, and the next writer would lock the new one.
    const auto lockFile = file.parent_path() / names::steamWatchLock;
    FileDescriptor fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) throw fileError("Could not lock the file", lockFile, errno);
    const auto deadline = std::chrono::steady_clock::now() + limits::steamWatchLock;
    // Tries without blocking, so that the deadline holds. Only EWOULDBLOCK, another holder, is
    // worth another try; other errors end the wait at once.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            throw fileError("Could not lock the file", lockFile, errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fd;
}

// An entry exactly as recordObservation writes it, or none.
std::optional<SteamObservation> entry(const nlohmann::json& value) {
    // Exactly four members, together with the four lookups below, means that no unknown key gets
    // through.
    if (!value.is_object() || value.size() != 4) return std::nullopt;
    const auto started = value.find("started");
    const auto remedy = value.find("remedy");
    const auto outcome = value.find("outcome");
    const auto signals = value.find("signals");
    if (started == value.end() || !started->is_number_integer() || remedy == value.end() ||
        !remedy->is_string() || outcome == value.end() || !outcome->is_string() ||
        signals == value.end() || !signals->is_array() || signals->size() > signalLimit)
        return std::nullopt;
    SteamObservation observation;
    observation.started = started->get<std::int64_t>();
    observation.remedy = remedy->get<std::string>();
    observation.outcome = outcome->get<std::string>();
    // An unsigned number too large for 64 signed bits turns negative in the conversion above, so
    // this refuses it too. An empty remedy is valid and stands for the plain start.
    if (observation.started < 0 ||
        (!observation.remedy.empty() && !remedyNamed(observation.remedy)) ||
        !knownOutcome(observation.outcome))
        return std::nullopt;
    for (const auto& signal : *signals) {
        // A signal is a pair such as [12000, "helper-start"], in milliseconds. The parser types
        // whole numbers from zero up as unsigned, so negative and fractional times fail here. One
        // bad signal drops the whole entry.
        if (!signal.is_array() || signal.size() != 2 || !signal[0].is_number_unsigned() ||
            !signal[1].is_string())
            return std::nullopt;
        const auto at = signal[0].get<std::uint64_t>();
        const auto what = signal[1].get<std::string>();
        if (at > signalTimeLimit || !knownSignal(what)) return std::nullopt;
        observation.seen.push_back({std::chrono::milliseconds(at), what});
    }
    return observation;
}

// The counterpart of entry: a key added or renamed here must change there as well, or the written
// sessions are dropped at the next read.
nlohmann::json encode(const SteamObservation& observation) {
    auto signals = nlohmann::json::array();
    for (const auto& signal : observation.seen)
        signals.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(signal.at).count(),
                           signal.what});
    return {{"started", observation.started},
            {"remedy", observation.remedy},
            {"outcome", observation.outcome},
            {"signals", std::move(signals)}};
}

} // namespace

std::vector<SteamObservation> parseObservations(std::string_view text) {
    std::vector<SteamObservation> observations;
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
    // in the empty list.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return observations;
    const auto sessions = document.find("sessions");
    if (sessions == document.end() || !sessions->is_array()) return observations;
    for (const auto& value : *sessions)
        if (auto observation = entry(value)) observations.push_back(std::move(*observation));
    // The oldest come first, so the front goes: of 10 valid entries the first 2 are erased.
    if (observations.size() > kept)
        observations.erase(observations.begin(),
                           observations.end() - static_cast<std::ptrdiff_t>(kept));
    return observations;
}

std::string outcomeOf(const SteamWatch& watch) {
    switch (watch.state()) {
    case SteamState::windowUp:
        return "window-up";
    case SteamState::fault:
        // Relies on the watch holding a fault whenever its state is fault.
        return std::string(faultName(*watch.fault()));
    case SteamState::ended:
        return "ended";
    case SteamState::watching:
        break;
    }
    return "watching";
}

SteamObservation observationOf(const SteamWatch& watch,
                               std::chrono::system_clock::time_point started,
                               const std::filesystem::path& remedyFile) {
    const auto remedy = readRemedy(remedyFile);
    // readRemedy gives a position in steamRemedies(); the name is stored instead, which is what
    // entry checks on reading.
    return {std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count(),
            remedy ? std::string(steamRemedies()[*remedy].name) : std::string(), outcomeOf(watch),
            watch.seen()};
}

std::vector<SteamObservation> readObservations(const std::filesystem::path& file) {
    try {
        // This handler must stand before the general one, since filesystem_error is itself a
        // std::exception; only here can a missing file be told apart and pass without a log line.
        return parseObservations(readFile(file, fileLimit));
    } catch (const std::filesystem::filesystem_error& error) {
        // None before the first watch.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
        return {};
    } catch (const std::exception& error) {
        logFailure(LogCategory::files, file.string() + ": " + error.what());
        return {};
    }
}

void recordObservation(const std::filesystem::path& file, const SteamObservation& observation) {
    // Held until the function returns, so reading and replacing are one step for other writers.
    // Without it, two writers could read the same list and the later one would lose the other's
    // entry.
    const auto lock = lockBeside(file);
    auto observations = readObservations(file);
    observations.push_back(observation);
    // Reading gives at most 8, so there are at most 9 now and erasing one is enough.
    if (observations.size() > kept) observations.erase(observations.begin());
    auto sessions = nlohmann::json::array();
    for (const auto& each : observations)
        sessions.push_back(encode(each));
    writeFileAtomically(file, nlohmann::json{{"sessions", std::move(sessions)}}.dump());
}

std::string describe(const SteamObservation& observation) {
    const auto started = static_cast<std::time_t>(observation.started);
    std::tm utc{};
    char when[32] = "";
    // A time that cannot be converted leaves the text empty, and the line then starts with the
    // comma.
    if (::gmtime_r(&started, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    std::string line = std::string(when) + ", " +
                       (observation.remedy.empty() ? "plain start" : observation.remedy) + ": " +
                       observation.outcome;
    // Times are cut to whole seconds, not rounded: a signal at 12900 ms shows as "+12s".
    for (const auto& signal : observation.seen)
        line +=
            " +" +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(signal.at).count()) +
            "s " + signal.what;
    return line;
}

} // namespace hollisk
