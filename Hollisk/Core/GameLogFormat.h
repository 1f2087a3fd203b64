#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace hollisk {

// Where a game writes its log and what its lines look like, as the catalog's optional "gameLog"
// object of a game says it. It is data, not code: another game, or another build of this one
// that words its lines differently, needs a new catalog, not a new Vantry.
//   "file":        the log, under the Windows user's folder in the prefix
//   "stepLine":    what begins a loading step's line; the step's name follows up to the next "]"
//   "quitLine":    a text the log's last lines hold when the game ended normally
//   "syncErrors":  how the files of a match gone out of sync begin, in the log's folder
//   "stepLimit":   seconds a step may stay silent before it is called stalled
//   "stepLimits":  the same for named steps, { "<step>": seconds }
//   "dialogSteps": steps at which a stall is most likely a dialog behind the full screen
struct GameLogFormat {
    std::filesystem::path file;
    std::string stepLine;
    std::string quitLine;
    std::string syncErrors;
    std::chrono::seconds stepLimit{180};
    std::map<std::string, std::chrono::seconds, std::less<>> stepLimits = {};
    std::set<std::string, std::less<>> dialogSteps = {};

    // How long `step` ("" before the first) may stay silent.
    std::chrono::seconds limitOf(std::string_view step) const;
    // Whether a stall at `step` is most likely a dialog waiting for the user.
    bool dialogAt(std::string_view step) const { return dialogSteps.contains(step); }

    bool operator==(const GameLogFormat&) const = default;
};

// The "gameLog" of the game `id` in the catalog's text; none when the game has none or the
// object is not one (then the game is simply not followed). Throws nlohmann's parse error for
// a catalog that is no JSON at all.
std::optional<GameLogFormat> gameLogFormatIn(std::string_view catalog, std::string_view id);
// The same from "games.json" in a resources folder; none when it cannot be read.
std::optional<GameLogFormat> loadGameLogFormat(const std::filesystem::path& resources,
                                               std::string_view id);

} // namespace hollisk
