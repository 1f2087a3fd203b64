// The update feed: its items, the version order and the choice of the newest update.
#include "Updates/Appcast.h"

#include "Core/Failure.h"
#include "FuzzCheck.h"

// Parses the input as a feed, then compares the versions of every ordered pair of items and tests
// the update chosen over 1.0.0. A Failure ends the run quietly, since refusing a malformed feed is
// an accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto items = hollisk::parseAppcast(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        // Each item also meets itself, where the result must equal its own negation, so it can
        // only be 0.
        for (const auto& item : items)
            for (const auto& other : items)
                fuzz::require(hollisk::compareVersions(item.version, other.version) ==
                                  -hollisk::compareVersions(other.version, item.version),
                              "the version order is antisymmetric");
        if (const auto newest = hollisk::newestUpdate(items, QStringLiteral("1.0.0")))
            fuzz::require(hollisk::compareVersions(newest->version, QStringLiteral("1.0.0")) > 0,
                          "the update is newer");
    } catch (const hollisk::Failure&) {
    }
    return 0;
}
