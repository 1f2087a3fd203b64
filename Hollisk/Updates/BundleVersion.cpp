#include "Updates/BundleVersion.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <QXmlStreamReader>

namespace hollisk {

std::optional<BundleVersion> BundleVersion::fromPropertyList(const QByteArray& document) {
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement() ||
        xml.name() != u"dict")
        return std::nullopt;
    BundleVersion found;
    QString key;
    // Keys and values alternate; only string values of the top-level dictionary count.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            key = xml.readElementText();
            continue;
        }
        if (xml.name() == u"string" && key == u"CFBundleVersion")
            found.version = xml.readElementText().trimmed();
        else if (xml.name() == u"string" && key == u"CFBundleShortVersionString")
            found.displayVersion = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
        key.clear();
    }
    if (xml.hasError() || found.version.isEmpty()) return std::nullopt;
    if (found.displayVersion.isEmpty()) found.displayVersion = found.version;
    return found;
}

std::optional<BundleVersion> BundleVersion::of(const std::filesystem::path& bundle) {
    try {
        return fromPropertyList(
            QByteArray::fromStdString(readFile(bundle / "Contents/Info.plist", 1 << 20)));
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::updates, error.what());
        return std::nullopt;
    }
}

} // namespace hollisk
