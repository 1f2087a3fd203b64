#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace hollisk {

// One release as an appcast (RSS 2.0 with the Sparkle namespace) describes it.
struct AppcastItem {
    QString version;         // the build version compared against ours ("sparkle:version")
    QString displayVersion;  // "sparkle:shortVersionString", or the version without one
    QString url;             // the enclosure's address
    std::int64_t length = 0; // the enclosure's length in bytes
    QString signature;       // "sparkle:edSignature": base64 of the archive's Ed25519 signature
};

// The largest appcast Vantry reads; a feed is a few kilobytes.
inline constexpr std::uintmax_t largestFeed = 1 << 20;

// The appcast downloaded to `file`, refused (with the platform's "file too large") when it
// holds more than `largestFeed` bytes: the download's own limit may let a little more through
// when the server announces no length.
QByteArray readAppcastFile(const std::filesystem::path& file);

// The items of an appcast that name a version and an enclosure address, in feed order.
// Throws Failure when the document is not an RSS feed.
std::vector<AppcastItem> parseAppcast(const QByteArray& document);

// Orders two version texts as Sparkle does: runs of digits compare as numbers, words as text;
// "1.0" < "1.0.1", but "1.0b1" < "1.0". Negative, zero or positive.
int compareVersions(const QString& a, const QString& b);

// The newest item newer than `current`, or none. Throws Failure when that item cannot be
// downloaded safely (an address other than https, a missing or absurd length, no signature).
std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items,
                                        const QString& current);

} // namespace hollisk
