#include "App/SteamWatchdog.h"

#include "App/LogCategories.h"
#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"

#include <atomic>

namespace hollisk {

void SteamWatchdog::Reading::look(const Runtime& runtime, bool busy) {
    try {
        watch.look(steamLook(sessionProcesses(runtime.root()), log, logFile, busy,
                             SteamLook::Clock::now()));
    } catch (const ProcessTableUnreadable& error) {
        // No look this time rather than a session taken for gone: the next refresh looks again.
        static std::atomic<bool> said = false;
        if (!said.exchange(true)) qCWarning(lcWindow) << error.what();
        return;
    }
    const auto outcome = outcomeOf(watch);
    if (outcome == "watching" || outcome == kept) return;
    kept = outcome; // once, kept or not: a look comes every few seconds
    try {
        recordObservation(runtime.observationsFile(),
                          observationOf(watch, started, runtime.remedyFile()));
    } catch (const std::exception& error) {
        qCWarning(lcWindow) << "What the watch saw of Steam could not be kept:" << error.what();
    }
}

void SteamWatchdog::follow(const std::filesystem::path& logFile) {
    std::error_code missing; // no log yet: Steam writes it from its start
    const auto size = std::filesystem::file_size(logFile, missing);
    reading_ = Reading{logFile,      SteamUpdateLog(missing ? 0 : size), SteamWatch(limits_),
                       ++following_, std::chrono::system_clock::now(),   {}};
    emit changed();
}

void SteamWatchdog::stop() {
    if (!reading_) return;
    reading_.reset();
    emit changed();
}

std::optional<SteamWatchdog::Reading> SteamWatchdog::reading() const {
    if (!reading_ || reading_->watch.state() == SteamState::ended) return std::nullopt;
    return reading_;
}

void SteamWatchdog::take(const Reading& reading) {
    if (!reading_ || reading.following != reading_->following) return;
    const auto before = fault();
    reading_ = reading;
    if (fault() != before) emit changed();
}

void SteamWatchdog::setRemedy(std::optional<std::size_t> remedy) {
    if (remedy == remedy_) return;
    remedy_ = remedy;
    emit changed();
}

QString SteamWatchdog::fault() const {
    if (!reading_ || reading_->watch.state() != SteamState::fault) return {};
    return QString::fromUtf8(faultText(*reading_->watch.fault()));
}

QString SteamWatchdog::remedy() const {
    if (!remedy_ || *remedy_ >= steamRemedies().size()) return {};
    return QString::fromUtf8(steamRemedies()[*remedy_].said);
}

} // namespace hollisk
