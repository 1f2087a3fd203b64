#include "UpdateFixture.h"

#include "FakeEngine.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text(4 * ((size + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, int(size));
    return text;
}

} // namespace

std::string infoPlist(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Hollisk</string>\n"
           "\t<key>CFBundleShortVersionString</key>\n\t<string>" +
           version +
           "</string>\n"
           "\t<key>CFBundleVersion</key>\n\t<string>" +
           version +
           "</string>\n"
           "</dict>\n</plist>\n";
}

SigningKey::SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("could not make an Ed25519 key");
}

std::string SigningKey::publicKey() const {
    unsigned char raw[32];
    std::size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &size);
    return base64(raw, size);
}

std::string SigningKey::sign(const fs::path& file) const {
    const auto content = readText(file);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size,
                       reinterpret_cast<const unsigned char*>(content.data()), content.size()) != 1)
        throw std::runtime_error("could not sign");
    return base64(signature, size);
}

void writeBundle(const fs::path& bundle, const std::string& version, const fs::path& startLog,
                 int files) {
    writeScript(bundle / "Contents/MacOS/Hollisk",
                "echo " + version + " \"$@\" >> '" + startLog.string() + "'");
    writeText(bundle / "Contents/Info.plist", infoPlist(version));
    writeText(bundle / "Contents/Resources/version", version);
    for (int i = 0; i < files; ++i)
        writeText(bundle / "Contents/Resources/payload" / ("file-" + std::to_string(i)),
                  version + std::string(512, '.'));
}

std::string wholeBundleVersion(const fs::path& bundle, int files) {
    std::error_code error;
    if (!fs::is_regular_file(bundle / "Contents/MacOS/Hollisk", error)) return "";
    const auto versionFile = bundle / "Contents/Resources/version";
    if (!fs::is_regular_file(versionFile, error)) return "";
    const auto version = readText(versionFile);
    for (int i = 0; i < files; ++i) {
        const auto file = bundle / "Contents/Resources/payload" / ("file-" + std::to_string(i));
        if (!fs::is_regular_file(file, error) || readText(file) != version + std::string(512, '.'))
            return "";
    }
    return version;
}

void packBundle(const fs::path& folder, const fs::path& archive) {
    const auto packed =
        runProgram("/usr/bin/tar", {"-cJf", archive.string(), "-C", folder.string(), "Vantry.app"});
    if (packed.status != 0) throw std::runtime_error("tar failed: " + packed.err);
}

std::string appcast(const std::vector<FeedEntry>& entries) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
           "<channel><title>Vantry</title>\n";
    for (const auto& entry : entries) {
        xml << "<item><title>Vantry " << entry.version << "</title>"
            << "<sparkle:version>" << entry.version << "</sparkle:version>";
        if (!entry.display.empty())
            xml << "<sparkle:shortVersionString>" << entry.display
                << "</sparkle:shortVersionString>";
        xml << "<enclosure url=\"" << entry.url << "\" length=\"" << entry.length
            << "\" type=\"application/octet-stream\"";
        if (!entry.signature.empty()) xml << " sparkle:edSignature=\"" << entry.signature << "\"";
        xml << "/></item>\n";
    }
    xml << "</channel></rss>\n";
    return xml.str();
}

} // namespace testing_support
