#include "FakeEngine.h"

#include "Digest.h"

#include <nlohmann/json.hpp>

namespace testing_support {

void writeScript(const fs::path& file, const std::string& body) {
    writeText(file, "#!/bin/sh\n" + body + "\n");
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

FakeEngine::FakeEngine(const fs::path& folder, size_t dataFiles, size_t dataSize)
    : resources(folder) {
    const auto lib = engine() / "lib/wine";
    writeScript(lib / "wine", "[ \"$1\" = --version ] && echo 'wine-9.9 (test)'\nexit 0");
    writeScript(lib / "wineserver", "[ \"$1\" = --version ] && echo 'Wine 9.9'\nexit 0");
    for (size_t i = 0; i < dataFiles; ++i)
        writeText(lib / ("data-" + std::to_string(i) + ".bin"),
                  std::string(dataSize, static_cast<char>('a' + i % 26)));
    fs::create_directories(engine() / "bin");
    fs::create_symlink("../lib/wine/wine", engine() / "bin/wine");
    fs::create_symlink("../lib/wine/wineserver", engine() / "bin/wineserver");
    manifest.version = "9-9";
    rehash();
    writeManifest();
    writeLinks("{}");
}

void FakeEngine::rehash() {
    manifest.files.clear();
    for (const auto& entry : fs::recursive_directory_iterator(engine())) {
        if (entry.is_directory() && !entry.is_symlink()) continue;
        manifest.files[entry.path().lexically_relative(engine()).string()] =
            hollisk::digest(entry.path());
    }
}

void FakeEngine::writeManifest() const {
    nlohmann::json json = {{"version", manifest.version}, {"files", manifest.files}};
    if (manifest.hashFormat) json["hashFormat"] = *manifest.hashFormat;
    writeText(resources / "engine-manifest.json", json.dump());
}

void FakeEngine::writeLinks(const std::string& json) const {
    writeText(resources / "dependency-links.json", json);
}

} // namespace testing_support
