/*
 * Turns an RSS update feed into a list of releases and picks the one to offer. Parsing is lenient
 * about single items, dropping those without a version or address, but refuses a document that is
 * not well-formed XML. Versions are cut into runs of digits, letters and other characters, then
 * compared run by run. The address, length and signature are checked only for the release finally
 * chosen, so a bad older entry does not block an update.
 */
#include "Updates/Appcast.h"

#include "Core/Failure.h"
#include "Core/Files.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace hollisk {

namespace {

const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Updates are archives of the whole application: far below this, but never unbounded.
constexpr std::int64_t largestArchive = std::int64_t(4) << 30;

// Expects the reader on the item's start tag and leaves it on the matching end tag. Each branch
// must consume its element whole, or the loop would take a nested end tag for the end of the item.
AppcastItem readItem(QXmlStreamReader& xml) {
    AppcastItem item;
    QString elementVersion, elementDisplay;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (xml.namespaceUri() == sparkle && name == u"version") {
            elementVersion = xml.readElementText().trimmed();
        } else if (xml.namespaceUri() == sparkle && name == u"shortVersionString") {
            elementDisplay = xml.readElementText().trimmed();
        } else if (xml.namespaceUri().isEmpty() && name == u"enclosure") {
            const auto attributes = xml.attributes();
            item.url = attributes.value(QStringLiteral("url")).toString().trimmed();
            bool ok = false;
            item.length = attributes.value(QStringLiteral("length")).toLongLong(&ok);
            // A missing or malformed length becomes 0, which newestUpdate refuses if this item is
            // chosen.
            if (!ok) item.length = 0;
            item.signature = attributes.value(sparkle, QStringLiteral("edSignature")).toString();
            item.version =
                attributes.value(sparkle, QStringLiteral("version")).toString().trimmed();
            item.displayVersion = attributes.value(sparkle, QStringLiteral("shortVersionString"))
                                      .toString()
                                      .trimmed();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Elements of the item win over the older attributes of the enclosure.
    if (!elementVersion.isEmpty()) item.version = elementVersion;
    if (!elementDisplay.isEmpty()) item.displayVersion = elementDisplay;
    if (item.displayVersion.isEmpty()) item.displayVersion = item.version;
    return item;
}

[[noreturn]] void notAFeed() {
    throw Failure("The update feed could not be read.");
}

int characterClass(QChar c) {
    return c.isDigit() ? 0 : c.isLetter() ? 1 : 2;
}

// Splits "1.10b2" into "1", ".", "10", "b", "2".
std::vector<QString> versionParts(const QString& version) {
    std::vector<QString> parts;
    for (const QChar c : version) {
        // A part holds characters of one class only, so its first character speaks for all of it.
        if (!parts.empty() && characterClass(parts.back().front()) == characterClass(c))
            parts.back().append(c);
        else
            parts.emplace_back(c);
    }
    return parts;
}

int compareNumbers(QString a, QString b) {
    while (a.size() > 1 && a.front() == u'0')
        a.remove(0, 1);
    while (b.size() > 1 && b.front() == u'0')
        b.remove(0, 1);
    // Without leading zeros the longer number is the larger: "010" becomes "10" and beats "9".
    // Comparing text instead of converting it means a very long run of digits cannot overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool secureAddress(const QString& text) {
    if (text.size() > 2048) return false;
    // Spaces, control characters and DEL are refused before QUrl sees the text.
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f) return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

} // namespace

QByteArray readAppcastFile(const std::filesystem::path& file) {
    return QByteArray::fromStdString(readFile(file, largestFeed));
}

std::vector<AppcastItem> parseAppcast(const QByteArray& document) {
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != u"rss") notAFeed();
    std::vector<AppcastItem> items;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"channel") {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != u"item") {
                xml.skipCurrentElement();
                continue;
            }
            auto item = readItem(xml);
            if (!item.version.isEmpty() && !item.url.isEmpty()) items.push_back(std::move(item));
        }
    }
    // readNextStartElement also returns false on a parse error, so a truncated feed ends the loops
    // just as a complete one does. Only this check tells them apart, and it discards the items
    // already read.
    if (xml.hasError()) notAFeed();
    return items;
}

int compareVersions(const QString& a, const QString& b) {
    const auto left = versionParts(a), right = versionParts(b);
    // Numbers outrank separators, which outrank words: "1.0.1" > "1.0.b" and "1.1" > "1b".
    const auto rank = [](const QString& part) {
        const int kind = characterClass(part.front());
        return kind == 0 ? 2 : kind == 1 ? 0 : 1;
    };
    for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
        int order = rank(left[i]) - rank(right[i]);
        if (order == 0)
            order = characterClass(left[i].front()) == 0 ? compareNumbers(left[i], right[i])
                                                         : left[i].compare(right[i]);
        if (order != 0) return order < 0 ? -1 : 1;
    }
    if (left.size() == right.size()) return 0;
    // The longer one is newer ("1.0.1" > "1.0"), unless it goes on with a word: "1.0" > "1.0b1".
    const bool leftLonger = left.size() > right.size();
    // The first part that only the longer version has. For "1.0b1" against "1.0" it is "b", a
    // word, so the longer one is older and the result is -1.
    const auto& next = leftLonger ? left[right.size()] : right[left.size()];
    const bool longerIsNewer = characterClass(next.front()) != 1;
    return leftLonger == longerIsNewer ? 1 : -1;
}

std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items,
                                        const QString& current) {
    const AppcastItem* newest = nullptr;
    // A later item must be strictly newer to replace the candidate, so among equal versions the
    // first in the feed is kept.
    for (const auto& item : items)
        if (compareVersions(item.version, current) > 0 &&
            (!newest || compareVersions(item.version, newest->version) > 0))
            newest = &item;
    if (!newest) return std::nullopt;
    // A newest item that fails one of these checks raises an error; there is no fallback to an
    // older release that would pass.
    if (!secureAddress(newest->url))
        throw Failure("The update's download address is not a secure one. Vantry didn't "
                      "download it.");
    if (newest->length <= 0 || newest->length > largestArchive)
        throw Failure("The update feed gives no usable size for the update.");
    if (newest->signature.isEmpty())
        throw Failure("The update is not signed. Vantry didn't download it.");
    return *newest;
}

} // namespace hollisk
