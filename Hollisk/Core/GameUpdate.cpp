/*
 * Works out from a Steam manifest whether the installed game has an update due and how far it is.
 * fromManifest picks one state from the flags, build ids and result, and fills in only the numbers
 * that state needs. fraction and notice then work from those stored values alone, so the manifest
 * is not read again.
 */
#include "Core/GameUpdate.h"

#include "Core/DisplaySize.h"
#include "Core/LibrarySnapshot.h"
#include "Core/ManifestNumbers.h"

#include <algorithm>
#include <limits>

namespace hollisk {

namespace {

enum Flag : std::int64_t {
    fullyInstalled = 4,
    updateRequired = 2,
    updateRunning = 256,
    updatePaused = 512,
    updateStarted = 1024,
    downloading = 1048576,
    staging = 2097152,
    committing = 4194304,
};

// fullyInstalled is left out on purpose: with it, an installed game with nothing to update would
// count as updating.
constexpr std::int64_t updateFlags = updateRequired | updateRunning | updatePaused | updateStarted |
                                     downloading | staging | committing;

// Steam writes "0" for a build it does not know yet.
std::string build(std::string_view key, std::string_view manifest) {
    // A missing key and "0" both become empty, so fromManifest has one form of "unknown" to
    // compare.
    auto text = LibrarySnapshot::value(key, manifest).value_or("");
    return text == "0" ? std::string() : text;
}

// A count as the manifest writes it; nothing for what is not one, and no more than the type
// holds for a number past it (converting that would be undefined).
std::uintmax_t bytes(double amount) {
    // The largest uintmax_t rounds up to 2^64 as a double, hence >= below. The negated test also
    // turns NaN into 0.
    constexpr auto most = static_cast<double>(std::numeric_limits<std::uintmax_t>::max());
    if (!(amount > 0)) return 0;
    return amount >= most ? std::numeric_limits<std::uintmax_t>::max()
                          : static_cast<std::uintmax_t>(amount);
}

} // namespace

GameUpdate GameUpdate::fromManifest(std::string_view manifest, std::int64_t flags,
                                    bool gameExists) {
    GameUpdate update{.buildID = build("buildid", manifest),
                      .targetBuildID = build("TargetBuildID", manifest)};
    const bool installed = gameExists && ((flags & fullyInstalled) != 0 || !update.buildID.empty());
    // A differing target is enough without any flag: build 100 with target 120 is waiting, while
    // target 100 is no update.
    const bool newBuild = !update.targetBuildID.empty() && update.targetBuildID != update.buildID;
    if (!installed || ((flags & updateFlags) == 0 && !newBuild)) return update;

    const auto number = [&](const char* key) {
        return manifest::decimal(LibrarySnapshot::value(key, manifest));
    };
    update.result = manifest::integer(LibrarySnapshot::value("UpdateResult", manifest));
    // The order decides when several bits are set. A failure outranks all, and staging or
    // committing outranks a pause. Flags 1048838 (4 + 2 + 256 + 1048576) give downloading; adding
    // 512 makes that paused, and adding 2097152 makes it applying, with the staged bytes.
    if (update.result != 0) {
        update.state = State::failed;
    } else if ((flags & (staging | committing)) != 0) {
        update.state = State::applying;
        update.bytesDone = number("BytesStaged");
        update.bytesTotal = number("BytesToStage");
    } else if ((flags & (updatePaused | downloading | updateRunning | updateStarted)) != 0) {
        update.state = (flags & updatePaused) != 0 ? State::paused : State::downloading;
        update.bytesDone = number("BytesDownloaded");
        update.bytesTotal = number("BytesToDownload");
    } else {
        update.state = State::waiting;
    }
    return update;
}

std::optional<double> GameUpdate::fraction() const {
    // A paused update has byte counts too but gives no fraction. The test of the total also
    // prevents a division by zero.
    if ((state != State::downloading && state != State::applying) || bytesTotal <= 0)
        return std::nullopt;
    return std::clamp(bytesDone / bytesTotal, 0.0, 1.0);
}

std::string GameUpdate::notice(const std::string& title) const {
    const auto amount = [this] {
        // Without a known total the sentence just ends. Otherwise the amount done is capped, so
        // 120 of 100 bytes reads as 100 of 100.
        if (bytesTotal <= 0) return std::string(".");
        return ": " + displaySize(bytes(std::min(bytesDone, bytesTotal))) + " of " +
               displaySize(bytes(bytesTotal)) + ".";
    };
    switch (state) {
    case State::none:
        return {};
    case State::waiting:
        return "An update of " + title +
               " is waiting in Steam. Steam downloads it when you "
               "choose Play, before the game starts.";
    case State::downloading:
        return "Steam is downloading an update of " + title + amount();
    case State::applying:
        return "Steam is applying an update of " + title + amount();
    case State::paused:
        return "The update of " + title +
               " is paused in Steam. Resume it in Steam's Downloads "
               "page; the game starts once it is done.";
    case State::failed:
        return "Steam could not update " + title + " (error " + std::to_string(result) +
               "). Open Steam's Downloads page to try again.";
    }
    // Reached only by a value outside the enumeration, since each state returns above.
    return {};
}

} // namespace hollisk
