// Prints the wall time of "setup" from an empty data root to "Steam is installed", with the real
// engine, the stand-in Steam installer and a local HTTPS server whose package download is slowed
// to last about as long as installing the engine and booting Windows. The package downloads
// beside those steps, so the setup should take little more than its critical path:
//   max(download, engine + boot + Windows version) + the rest,
// where each part is measured on its own: the download by curl alone at the same rate, the
// engine and Wine's steps run by hand, and the rest as a setup with an instant download minus
// those steps. Steps run one after another would take their sum, which is printed too.
// Usage: setup_bench <path to Hollisk> <command_with_sources> <stand-in SteamSetup.exe>
#include "Core/Digest.h"
#include "Core/Files.h"
#include "Core/Runtime.h"
#include "Core/TimeLimits.h"
#include "HttpsServer.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The package of the shipped layout, padded with 24 MB that do not compress, as a plain tar
// under the package's name (tar finds out by itself that it is not compressed).
void writePackage(const fs::path& folder) {
    const auto frameworks = folder / "package/Template-1.0.15.app/Contents/Frameworks";
    const auto renderer = frameworks / "renderer/d3dmetal/wine";
    writeText(renderer / "x86_64-unix/d3d12.so", "d3d12");
    for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
        writeText(renderer / "x86_64-windows" / (std::string(name) + ".dll"), name);
    writeText(frameworks / "GStreamer.framework/Versions/1.0/lib/libgstreamer-1.0.0.dylib", "gst");
    runProgram("/bin/sh",
               {"-c", "head -c 24000000 /dev/urandom > \"$0\"", (frameworks / "padding").string()});
    runProgram("/usr/bin/tar", {"-cf", (folder / "Template-1.0.15.tar.xz").string(), "-C",
                                (folder / "package").string(), "Template-1.0.15.app"});
    fs::remove_all(folder / "package");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: setup_bench <Hollisk> <command_with_sources> <SteamSetup>\n");
        return 2;
    }
    const fs::path hollisk = argv[1], command = argv[2], installer = argv[3];
    const auto resources = hollisk.parent_path().parent_path() / "Resources";
    HttpsServer server;
    TempDir dir;
    writePackage(server.files());
    fs::copy_file(installer, server.files() / "SteamSetup.exe");
    const auto package = server.files() / "Template-1.0.15.tar.xz";
    const auto size = fs::file_size(package);
    const auto packageSHA = digest(package);
    const auto steamSHA = digest(server.files() / "SteamSetup.exe");
    for (const char* folder : {"home", "data", "tmp", "runtime"})
        fs::create_directories(dir / folder);
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const std::map<std::string, std::string> environment = {
        {"HOME", (dir / "home").string()},
        {"XDG_DATA_HOME", (dir / "data").string()},
        {"TMPDIR", (dir / "tmp").string()},
        {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
        {"USER", "vantry-bench"}};
    const ScopedEnvironment same({{"HOME", (dir / "home").string()},
                                  {"XDG_DATA_HOME", (dir / "data").string()},
                                  {"TMPDIR", (dir / "tmp").string()},
                                  {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                                  {"USER", "vantry-bench"}});

    // A whole setup on a fresh data root, and "stop" after it. Its wall time, or -1.
    const auto setup = [&](const std::string& name, const std::string& packagePath) {
        const auto root = dir / name;
        writeText(root / "license-accepted", "bench");
        const auto start = Clock::now();
        const auto outcome =
            runProgram(command,
                       {hollisk.string(), root.string(), "setup", server.url(packagePath),
                        packageSHA, server.url("SteamSetup.exe"), steamSHA},
                       environment);
        const double seconds = since(start);
        runProgram(command, {hollisk.string(), root.string(), "stop", "", "", "", ""}, environment);
        if (outcome.status != 0) {
            std::printf("setup %s failed: %s\n", name.c_str(), outcome.out.c_str());
            return -1.0;
        }
        return seconds;
    };

    // The engine and Wine's steps by hand, on a data root of their own.
    Host host = Host::current();
    host.executable = hollisk;
    host.wineTemporary = dir / "runtime/vantry";
    const Runtime byHand(dir / "by-hand", resources, GameProfile::aoeIV(), host);
    createFolderAndParents(byHand.root());
    auto start = Clock::now();
    {
        const int saved = dup(1), quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        byHand.ensureCurrentEngine();
        std::fflush(stdout);
        dup2(saved, 1);
        close(quiet);
        close(saved);
    }
    auto env = byHand.environment(false, false);
    env["WINEDLLOVERRIDES"] += ";winemac.drv,winex11.drv,winewayland.drv=d";
    byHand.run(byHand.wine(), {"C:\\windows\\system32\\wineboot.exe", "--init"}, env,
               limits::prefixCreation);
    byHand.run(byHand.server(), {"-w"}, env, limits::registryWritten);
    byHand.run(byHand.wine(), {"C:\\windows\\system32\\winecfg.exe", "-v", "win10"}, env,
               limits::windowsVersion);
    const double engineAndBoot = since(start);
    byHand.run(byHand.server(), {"-w"}, env, limits::registryWritten);

    const double instant = setup("instant", "Template-1.0.15.tar.xz");
    const double rest = instant - engineAndBoot;

    const auto rate = static_cast<std::uintmax_t>(static_cast<double>(size) / engineAndBoot);
    const auto slowed = "rate/" + std::to_string(rate) + "/Template-1.0.15.tar.xz";
    start = Clock::now();
    runProgram("/usr/bin/curl",
               {"--fail", "--silent", "--output", "/dev/null", server.url(slowed)});
    const double download = since(start);

    const double wall = setup("slowed", slowed);
    const double critical = std::max(download, engineAndBoot) + rest;
    std::printf("setup to \"Steam is installed\": %.1f s with the package (%.1f MB) at %.2f MB/s; "
                "download alone %.1f s, engine + boot + Windows version %.1f s, the rest %.1f s; "
                "critical path %.1f s, ratio %.2f (goal <= 1.15); the steps one after another "
                "%.1f s\n",
                wall, double(size) / 1e6, double(rate) / 1e6, download, engineAndBoot, rest,
                critical, wall / critical, download + engineAndBoot + rest);
    byHand.stop();
    return 0;
}
