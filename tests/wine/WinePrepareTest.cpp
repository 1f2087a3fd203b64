// One full preparation with the real engine from Debian's Wine and locally served downloads.
#include "Core/Digest.h"
#include "Core/Runtime.h"
#include "FakeEngine.h"
#include "HttpsServer.h"
#include "WineCommands.h"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace hollisk;
using namespace testing_support;

TEST(WinePrepare, FullPreparationThenARepeatWithoutNetworkOrWineboot) {
    HttpsServer server;
    buildPackage(server.files());
    TempDir dir;
    for (const char* folder : {"home/Desktop", "home/Documents", "tmp"})
        fs::create_directories(dir / folder);
    const ScopedEnvironment isolated({{"HOME", (dir / "home").string()},
                                      {"TMPDIR", (dir / "tmp").string()},
                                      {"USER", "vantry"}});
    const Host host = testHost(dir.path());
    installBuiltHelpers(host);
    const Sources sources{server.url("Template-1.0.15.tar.xz"),
                          digest(server.files() / "Template-1.0.15.tar.xz"),
                          server.url("SteamSetup.exe"), std::string(64, '0')};
    const Runtime runtime(dir / "root", builtResources(), GameProfile::aoeIV(), host, sources);

    // On a real X server: Wine's own steps must not show a window there. The watch sees a
    // window first, so a blind watch cannot pass.
    Background windows(VANTRY_WATCH_WINDOWS, {});
    const auto display = windows.readLine();
    ASSERT_TRUE(display && display->starts_with(":"));
    Background control("/usr/bin/xmessage", {"-display", *display, "control"});
    EXPECT_EQ(windows.readLine(), "\"xmessage\"");
    const ScopedEnvironment onScreen({{"DISPLAY", *display}});

    ::testing::internal::CaptureStdout();
    runtime.prepare();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Apple Silicon, macOS and Rosetta compatibility checks passed.\n"
              "Downloading the validated graphics and dependency package (about 87 MB)…\n"
              "Updating game components. Steam, games and saves will stay in place…\n"
              "Game components updated. The previous engine has been retained for recovery.\n"
              "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n"
              "The independent runtime is ready.\n");

    const auto prefix = runtime.prefix();
    // The registry reaches the disk when the Wine server exits.
    runtime.run(runtime.server(), {"-w"}, runtime.environment(false, false),
                std::chrono::seconds(60));
    EXPECT_NE(readText(prefix / "system.reg").find("\"ProductName\"=\"Microsoft Windows 10\""),
              std::string::npos);
    for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
        EXPECT_EQ(readText(prefix / "drive_c/windows/system32" / (std::string(name) + ".dll")),
                  std::string("package ") + name);
    size_t userFolders = 0;
    for (const auto& user : fs::directory_iterator(prefix / "drive_c/users")) {
        for (const auto& item : fs::directory_iterator(user.path())) {
            EXPECT_FALSE(item.is_symlink()) << item.path();
            ++userFolders;
        }
    }
    EXPECT_GT(userFolders, 0u);
    EXPECT_EQ(fs::file_size(dir / "root/runtime-ready"), 11u);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(windows.readLine(std::chrono::milliseconds(500)), std::nullopt)
        << "Wine showed a window during preparation";

    const auto logsBefore = listFolder(runtime.logs()).size();
    ::testing::internal::CaptureStdout();
    runtime.prepare();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Apple Silicon, macOS and Rosetta compatibility checks passed.\n"
              "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n"
              "The independent runtime is ready.\n");
    EXPECT_EQ(server.requests().size(), 1u) << "no network access";
    // The two probes, winecfg and the wait for its server to end: no wineboot.
    EXPECT_EQ(listFolder(runtime.logs()).size() - logsBefore, 4u);
    runtime.stop();
}

namespace {

// This process's child that runs a program whose command line holds `word`.
std::optional<pid_t> childRunning(const std::string& word) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto status = processStatus(pid);
        if (!status || status->parent != ::getpid()) continue;
        std::string line;
        try {
            line = readText(entry.path() / "cmdline");
        } catch (const std::exception&) {
            continue;
        }
        if (line.find(word) != std::string::npos) return pid;
    }
    return std::nullopt;
}

} // namespace

// The package downloads while the engine is installed and Windows boots. The server holds the
// download half-way; then either the download fails while wineboot runs, or Wine's step fails
// while the download waits. The failure shown is today's for that step, the other branch ends with
// it, and the next preparation completes.
TEST(WinePrepare, AFailureInEitherBranchEndsTheOtherAndTheNextPreparationCompletes) {
    HttpsServer server;
    buildPackage(server.files());
    TempDir dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "tmp");
    const ScopedEnvironment isolated({{"HOME", (dir / "home").string()},
                                      {"TMPDIR", (dir / "tmp").string()},
                                      {"USER", "vantry"}});
    const Host host = testHost(dir.path());
    installBuiltHelpers(host);
    const Sources sources{server.url("held/Template-1.0.15.tar.xz"),
                          digest(server.files() / "Template-1.0.15.tar.xz"),
                          server.url("SteamSetup.exe"), std::string(64, '0')};

    struct Case {
        const char* name;
        std::function<void()> failAtTheChosenInstant;
        std::string failureStart;
    };
    const Case cases[] = {
        {"the download hangs up while wineboot runs", [&] { server.setGate("fail"); },
         "curl failed (18). "},
        // Wine's step that runs then: wineboot, or winecfg when wineboot was quicker.
        {"Wine's step is killed while the download waits",
         [&] {
             if (const auto wine = childRunning("system32")) ::kill(*wine, SIGKILL);
         },
         "wine failed (9). "},
    };
    for (const auto& c : cases) {
        const Runtime runtime(dir / c.name, builtResources(), GameProfile::aoeIV(), host, sources);
        server.setGate("");
        const auto asked = server.requests().size();
        std::string failure;
        std::thread preparing([&] {
            ::testing::internal::CaptureStdout();
            try {
                runtime.prepare();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            ::testing::internal::GetCapturedStdout();
        });
        // The chosen instant: wineboot runs and the download waits half-way.
        const bool booting = eventually([&] { return childRunning("wineboot.exe").has_value(); },
                                        std::chrono::seconds(120));
        const bool halfWay =
            eventually([&] { return server.requests().size() > asked; }, std::chrono::seconds(30));
        if (booting && halfWay)
            c.failAtTheChosenInstant();
        else
            server.setGate("open"); // the instant never came: let the preparation end
        preparing.join();
        ASSERT_TRUE(booting && halfWay) << c.name;
        EXPECT_TRUE(failure.starts_with(c.failureStart)) << c.name << ": " << failure;
        for (const char* program : {"curl", "wineboot.exe"})
            EXPECT_EQ(childRunning(program), std::nullopt) << c.name << ": " << program;
        EXPECT_FALSE(fs::exists(runtime.root() / "runtime-ready")) << c.name;

        server.setGate("open");
        ::testing::internal::CaptureStdout();
        EXPECT_NO_THROW(runtime.prepare()) << c.name;
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(fs::exists(runtime.root() / "runtime-ready")) << c.name;
        runtime.stop();
    }
}
