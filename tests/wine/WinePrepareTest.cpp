// One full preparation with the real engine from Debian's Wine and locally served downloads.
#include "Core/Digest.h"
#include "Core/Runtime.h"
#include "FakeEngine.h"
#include "HttpsServer.h"

#include <gtest/gtest.h>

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
