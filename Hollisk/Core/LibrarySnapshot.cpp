#include "Core/LibrarySnapshot.h"

#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/ManifestNumbers.h"
#include "Core/Runtime.h"
#include "Core/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace hollisk {

namespace {

constexpr std::array<std::string_view, 6> rawValues = {"setup",       "signIn", "install",
                                                       "downloading", "ready",  "running"};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string_view rawValue(GameStage stage) {
    return rawValues[static_cast<size_t>(stage)];
}

std::optional<GameStage> gameStage(std::string_view raw) {
    const auto found = std::ranges::find(rawValues, raw);
    if (found == rawValues.end()) return std::nullopt;
    return static_cast<GameStage>(found - rawValues.begin());
}

// Same meaning as searching for the pattern "<key>"\s+"([^"]*)" (key escaped, first match in
// the whole text), written by hand: a regular-expression engine recurses per character of
// [^"]* and can exhaust the stack on a huge, garbled manifest.
std::optional<std::string> LibrarySnapshot::value(std::string_view key, std::string_view in) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    for (size_t start = in.find(quoted); start != std::string_view::npos;
         start = in.find(quoted, start + 1)) {
        size_t position = start + quoted.size();
        const size_t spaces = position;
        while (position < in.size() && isSpace(in[position]))
            ++position;
        if (position == spaces || position >= in.size() || in[position] != '"') continue;
        const size_t closing = in.find('"', position + 1);
        if (closing == std::string_view::npos) continue;
        return std::string(in.substr(position + 1, closing - position - 1));
    }
    return std::nullopt;
}

LibrarySnapshot LibrarySnapshot::inspect(const Runtime& runtime) {
    // A reset under way, or one that did not finish, is set up again before anything else:
    // Steam opened now would start without the library and the sign-in kept aside.
    if (!Runtime::exists(runtime.root() / names::runtimeReady) ||
        !Runtime::exists(runtime.steam()) || Runtime::exists(runtime.resetJournal()))
        return {.stage = GameStage::setup};

    const auto manifest = runtime.steam().parent_path() / "steamapps" /
                          ("appmanifest_" + runtime.profile().steamID + ".acf");
    std::string text;
    try {
        // A real manifest is a few kilobytes; anything far larger is not one.
        text = readFile(manifest, 1 << 20);
    } catch (const std::filesystem::filesystem_error& error) {
        // None until Steam starts installing the game.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
    }
    return fromManifest(text, Runtime::exists(runtime.game()),
                        Runtime::exists(runtime.root() / names::steamSignInConfirmed));
}

LibrarySnapshot LibrarySnapshot::fromManifest(std::string_view text, bool gameExists,
                                              bool signInConfirmed) {
    if (!isValidUTF8(text)) text = {};
    const int64_t flags = manifest::integer(value("StateFlags", text));
    const double downloaded = manifest::decimal(value("BytesDownloaded", text));
    const double total = manifest::decimal(value("BytesToDownload", text));
    const auto update = GameUpdate::fromManifest(text, flags, gameExists);

    if (flags == 4 && gameExists) return {.stage = GameStage::ready, .update = update};
    if (flags != 4 && total > 0)
        return {.stage = GameStage::downloading,
                .download = std::clamp(downloaded / total, 0.0, 1.0),
                .bytesLeft = std::max(total - downloaded, 0.0),
                .paused = (flags & 512) != 0,
                .update = update};
    // An installed game that waits for its update is still the player's: Steam updates it
    // before it starts, no installation or sign-in is asked for.
    if ((flags & 4) != 0 && gameExists) return {.stage = GameStage::ready, .update = update};
    if (signInConfirmed) return {.stage = GameStage::install, .update = update};
    return {.stage = GameStage::signIn, .update = update};
}

} // namespace hollisk
