// Steam's application manifest: the stage and the download fraction it yields, and the update of
// the installed game with its words.
#include "Core/LibrarySnapshot.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    // Both answers to whether the game is on disk are tried on the same text, as the ready stage
    // and a pending update depend on it.
    for (const bool gameExists : {false, true}) {
        const auto snapshot = hollisk::LibrarySnapshot::fromManifest(text, gameExists, false);
        fuzz::require(snapshot.download.has_value() ==
                          (snapshot.stage == hollisk::GameStage::downloading),
                      "a fraction only while downloading");
        // A fraction that is not a number fails both comparisons and so stops the run as well.
        if (snapshot.download)
            fuzz::require(*snapshot.download >= 0 && *snapshot.download <= 1,
                          "a fraction in 0...1");
        fuzz::require(snapshot.stage != hollisk::GameStage::ready || gameExists,
                      "ready only with the game on disk");
        const auto& update = snapshot.update;
        fuzz::require(!update.pending() || gameExists, "an update only of an installed game");
        if (const auto fraction = update.fraction())
            fuzz::require(*fraction >= 0 && *fraction <= 1, "an update's fraction in 0...1");
        // Comparing the two as booleans catches words without an update and an update without
        // words.
        fuzz::require(update.notice("Game").empty() == !update.pending(),
                      "words exactly while an update is due");
    }
    // The result is dropped; this call only has to get through the text without a crash.
    hollisk::LibrarySnapshot::value("BytesDownloaded", text);
    return 0;
}
