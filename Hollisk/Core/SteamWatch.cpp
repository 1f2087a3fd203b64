#include "Core/SteamWatch.h"

#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hollisk {

namespace {

constexpr std::array<std::pair<SteamFault, std::string_view>, 4> faultNames = {{
    {SteamFault::helperCrashLoop, "helper-crash-loop"},
    {SteamFault::noWindow, "no-window"},
    {SteamFault::clientExits, "client-exits"},
    {SteamFault::updateStopped, "update-stopped"},
}};

// Enough for a few minutes of a crash loop; older signals say nothing the newer do not.
constexpr size_t signalLimit = 64;

bool sharesAny(const std::vector<int>& now, const std::vector<int>& before) {
    return std::ranges::any_of(
        now, [&](int pid) { return std::ranges::find(before, pid) != before.end(); });
}

} // namespace

std::string_view faultName(SteamFault fault) {
    for (const auto& [kind, name] : faultNames)
        if (kind == fault) return name;
    return {};
}

std::optional<SteamFault> faultNamed(std::string_view name) {
    for (const auto& [kind, known] : faultNames)
        if (known == name) return kind;
    return std::nullopt;
}

std::string_view faultText(SteamFault fault) {
    switch (fault) {
    case SteamFault::helperCrashLoop:
        return "Steam's window keeps crashing: its browser part (steamwebhelper) was started "
               "again and again.";
    case SteamFault::noWindow:
        return "Steam is running, but its window never opened.";
    case SteamFault::clientExits:
        return "Steam keeps closing within seconds of opening.";
    case SteamFault::updateStopped:
        return "Steam's update stopped: nothing has moved for ten minutes and its window never "
               "opened.";
    }
    return {};
}

SteamLook steamLook(std::span<const SessionProcess> processes, SteamUpdateLog& log,
                    const std::filesystem::path& logFile, bool busy,
                    SteamLook::Clock::time_point at) {
    SteamLook look;
    look.at = at;
    look.busy = busy;
    for (const auto& process : processes) {
        // Windows names are case-blind: Wine shows the program as it was started.
        std::string name = process.name;
        std::ranges::transform(name, name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "steam.exe") look.clients.push_back(process.handle.pid());
        if (name == "steamwebhelper.exe") look.helpers.push_back(process.handle.pid());
    }
    look.newLines = log.read(logFile);
    look.updateDone = log.done();
    look.updating = log.progress() && !log.done() && !log.failed();
    return look;
}

std::filesystem::path steamUpdateLogFile(const Runtime& runtime) {
    return runtime.steam().parent_path() / "logs/bootstrap_log.txt";
}

SteamLook steamLook(const Runtime& runtime, SteamUpdateLog& log, SteamLook::Clock::time_point at) {
    const auto snapshot = LibrarySnapshot::inspect(runtime);
    const bool downloading = snapshot.stage == GameStage::downloading && !snapshot.paused;
    const auto processes = sessionProcesses(runtime.root());
    const bool game = isGameRunning(runtime, processes);
    auto look = steamLook(processes, log, steamUpdateLogFile(runtime), downloading || game, at);
    look.gameRunning = game;
    return look;
}

void SteamWatch::signal(Clock::time_point at, std::string what) {
    if (signals_.size() == signalLimit) signals_.erase(signals_.begin());
    signals_.push_back({at - *first_, std::move(what)});
}

SteamState SteamWatch::look(const SteamLook& look) {
    if (!first_) {
        first_ = look.at;
        waitingSince_ = lastLine_ = look.at;
    }
    if (over_) return state_;

    // The client: a start is a client of no process seen before; its exit, none left.
    const bool clientStarted = !look.clients.empty() && !sharesAny(look.clients, clients_);
    if (!clients_.empty() && (look.clients.empty() || clientStarted)) {
        const bool brief = look.at - *clientSince_ < limits_.clientShortLife;
        shortLives_ = brief ? shortLives_ + 1 : 0;
        lastLifeShort_ = brief;
        clientLeft_ = look.at;
        signal(look.at, "client-exit");
    }
    if (clientStarted) {
        clientSince_ = waitingSince_ = look.at;
        clientLeft_.reset();
        signal(look.at, "client-start");
    }
    clients_ = look.clients;

    // The browser helper: Steam runs several of its processes at once; all new ones are a start.
    const bool helperStarted = !look.helpers.empty() && !sharesAny(look.helpers, helpers_);
    if (!helpers_.empty() && (look.helpers.empty() || helperStarted)) {
        helperSince_.reset();
        waitingSince_ = look.at;
        signal(look.at, "helper-exit");
    }
    if (helperStarted) {
        helperSince_ = look.at;
        helperStarts_.push_back(look.at);
        signal(look.at, "helper-start");
    }
    helpers_ = look.helpers;
    std::erase_if(helperStarts_, [&](Clock::time_point start) {
        return look.at - start > limits_.helperStartsWithin;
    });

    if (look.newLines) {
        if (!updateSeen_) signal(look.at, "update-start");
        updateSeen_ = true;
        lastLine_ = waitingSince_ = look.at;
    }
    if (look.updateDone && !updateDone_) {
        updateDone_ = true;
        waitingSince_ = look.at;
        signal(look.at, "update-done");
    }

    if (look.busy) {
        // The game runs or Steam downloads it: nothing is judged, and every wait starts over.
        if (!busy_) signal(look.at, "busy");
        busy_ = true;
        waitingSince_ = lastLine_ = look.at;
        helperStarts_.clear();
        shortLives_ = 0;
        return state_;
    }
    busy_ = false;
    judge(look);
    return state_;
}

void SteamWatch::judge(const SteamLook& look) {
    const auto say = [&](SteamFault fault) {
        if (state_ == SteamState::fault && fault_ == fault) return;
        state_ = SteamState::fault;
        fault_ = fault;
        signal(look.at, std::string(faultName(fault)));
    };

    // Steam is gone: after a client that died young, that is the fault; otherwise it ended.
    const bool gone = clients_.empty() && helpers_.empty();
    const auto goneSince = clientLeft_ ? *clientLeft_ : *first_;
    if (gone && (clientLeft_ || !clientSince_) && look.at - goneSince >= limits_.clientGone) {
        over_ = true;
        if (lastLifeShort_ && !windowSeen_)
            say(SteamFault::clientExits);
        else if (state_ != SteamState::fault) {
            state_ = SteamState::ended;
            signal(look.at, "ended");
        }
        return;
    }

    if (helperSince_ && look.at - *helperSince_ >= limits_.windowSettled) {
        if (state_ != SteamState::windowUp) signal(look.at, "window-up");
        state_ = SteamState::windowUp;
        fault_.reset();
        windowSeen_ = true;
        return;
    }

    if (static_cast<int>(helperStarts_.size()) >= limits_.helperStarts)
        return say(SteamFault::helperCrashLoop);
    if (shortLives_ >= limits_.clientShortLives) return say(SteamFault::clientExits);
    // Without a helper after the window was up, the user closed it: Steam keeps running.
    if (!helpers_.empty() || windowSeen_) return;
    if (look.updating) {
        if (look.at - *lastLine_ >= limits_.updateStopped) say(SteamFault::updateStopped);
        return;
    }
    if (!clients_.empty() && look.at - *waitingSince_ >= limits_.noWindow)
        say(SteamFault::noWindow);
}

} // namespace hollisk
