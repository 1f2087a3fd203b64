#include "FakeEngine.h"

#include "Core/Digest.h"
#include "Eventually.h"
#include "TestSupport.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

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

void FakeEngine::setWine(const std::string& body) {
    writeScript(engine() / "lib/wine/wine", body);
    rehash();
    writeManifest();
}

const char* const fakeWine = R"SH(root=$(dirname "$WINEPREFIX")
case "$1" in
  --version) echo "wine-9.9 (test)"; exit 0 ;;
  'C:\windows\system32\wineboot.exe')
    echo "$*" >> "$root/wine-calls"
    users="$WINEPREFIX/drive_c/users/tester"
    mkdir -p "$WINEPREFIX/drive_c/windows/system32" "$users/Documents"
    echo keep > "$users/Documents/notes.txt"
    ln -s "$root" "$users/Desktop"
    ( sleep "${FAKE_BOOT_DELAY:-0}"; echo "WINE REGISTRY Version 2" > "$WINEPREFIX/system.reg" ) &
    exit 0 ;;
  'C:\windows\system32\winecfg.exe')
    echo "$*" >> "$root/wine-calls"
    if [ -n "$FAKE_WINECFG_FAIL" ]; then echo "winecfg broke"; exit 4; fi
    echo "$3" > "$WINEPREFIX/windows-version"
    exit 0 ;;
esac
env | grep -E '^HARBEN_(SOFTFAULT_GAME|CODE_CACHE_GAME|SIDECAR_PATH)=' | cut -d= -f1 | sort | tr '\n' ' ' >> "$root/steam-environments"
echo >> "$root/steam-environments"
echo "$$|$PWD|MTL_HUD_ENABLED=$MTL_HUD_ENABLED|$*" >> "$root/steam-calls"
if [ "$2" = /S ]; then
  steam="$WINEPREFIX/drive_c/Program Files (x86)/Steam"
  [ -n "$FAKE_INSTALLER_BROKEN" ] || { mkdir -p "$steam"; : > "$steam/steam.exe"; }
  exit 0
fi
echo "steam output"
exec sleep "${FAKE_STEAM_SECONDS:-0}")SH";

fs::path buildPackage(const fs::path& folder, bool complete) {
    const auto frameworks = folder / "package/Template-1.0.15.app/Contents/Frameworks";
    const auto renderer = frameworks / "renderer/d3dmetal/wine";
    if (complete) writeText(renderer / "x86_64-unix/d3d12.so", "d3d12 unix side");
    for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
        writeText(renderer / "x86_64-windows" / (std::string(name) + ".dll"),
                  std::string("package ") + name);
    writeText(frameworks / "GStreamer.framework/Versions/1.0/lib/libgstreamer-1.0.0.dylib", "gst");
    const auto archive = folder / "Template-1.0.15.tar.xz";
    const auto outcome =
        runProgram("/usr/bin/tar", {"-cJf", archive.string(), "-C", (folder / "package").string(),
                                    "Template-1.0.15.app"});
    if (outcome.status != 0) throw std::runtime_error("tar failed: " + outcome.err);
    fs::remove_all(folder / "package");
    return archive;
}

void FakeEngine::writeManifest() const {
    nlohmann::json json = {{"version", manifest.version}, {"files", manifest.files}};
    if (manifest.hashFormat) json["hashFormat"] = *manifest.hashFormat;
    writeText(resources / "engine-manifest.json", json.dump());
}

void FakeEngine::writeLinks(const std::string& json) const {
    writeText(resources / "dependency-links.json", json);
}

std::vector<std::string> steamCalls(const fs::path& root, size_t expected) {
    std::vector<std::string> lines;
    eventually(
        [&] {
            lines.clear();
            if (fs::exists(root / "steam-calls")) {
                std::istringstream text(readText(root / "steam-calls"));
                for (std::string line; std::getline(text, line);)
                    lines.push_back(line);
            }
            return lines.size() >= expected;
        },
        std::chrono::seconds(10));
    return lines;
}

std::vector<std::string> steamOptimizations(const fs::path& root) {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(root / "steam-environments")
                                ? readText(root / "steam-environments")
                                : std::string());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testing_support
