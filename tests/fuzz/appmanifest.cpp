// Steam's application manifest: the stage and the download fraction it yields.
#include "Core/LibrarySnapshot.h"
#include "FuzzCheck.h"

// Derives a snapshot from the same text twice, without and with the game on disk, and checks that
// stage and fraction agree. Nothing is caught here, so an exception counts as a finding too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    for (const bool gameExists : {false, true}) {
        const auto snapshot = hollisk::LibrarySnapshot::fromManifest(text, gameExists, false);
        fuzz::require(snapshot.download.has_value() ==
                          (snapshot.stage == hollisk::GameStage::downloading),
                      "a fraction only while downloading");
        // NaN fails both comparisons, so it is caught as well.
        if (snapshot.download)
            fuzz::require(*snapshot.download >= 0 && *snapshot.download <= 1,
                          "a fraction in 0...1");
        fuzz::require(snapshot.stage != hollisk::GameStage::ready || gameExists,
                      "ready only with the game on disk");
    }
    // The result is dropped: the lookup only has to survive arbitrary text.
    hollisk::LibrarySnapshot::value("BytesDownloaded", text);
    return 0;
}
