#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>

namespace hollisk {

// An application bundle's own statement of its version, from Contents/Info.plist.
struct BundleVersion {
    QString version;        // "CFBundleVersion": the one versions are compared by
    QString displayVersion; // "CFBundleShortVersionString", or the version without one

    // The version a property list (XML) states at the top level of its dictionary, or none
    // when it is not such a list or names no "CFBundleVersion".
    static std::optional<BundleVersion> fromPropertyList(const QByteArray& document);

    // The version the bundle's Contents/Info.plist states (a regular file of at most 1 MiB),
    // or none.
    static std::optional<BundleVersion> of(const std::filesystem::path& bundle);
};

} // namespace hollisk
