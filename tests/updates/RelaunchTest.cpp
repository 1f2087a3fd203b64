// "Install and Relaunch" with real windows on a real X server (Xvfb): a test bundle whose program
// is the window with a feed of the test's own (tests/helpers/update_window.cpp) updates itself
// from a local HTTPS server, and afterwards exactly one window runs, the new bundle's.
#include "Eventually.h"
#include "HttpsServer.h"
#include "UpdateFixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// How long a window may take to start or end on a loaded machine.
constexpr std::chrono::seconds windowLimit = 60s;

// The lines the windows logged, as (pid, what).
std::vector<std::pair<pid_t, std::string>> logged(const fs::path& log) {
    std::vector<std::pair<pid_t, std::string>> lines;
    if (!fs::exists(log)) return lines;
    std::istringstream text(readText(log));
    for (std::string line; std::getline(text, line);) {
        const auto space = line.find(' ');
        lines.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    return lines;
}

std::optional<pid_t> pidThat(const fs::path& log, const std::string& what) {
    for (const auto& [pid, line] : logged(log))
        if (line == what) return pid;
    return std::nullopt;
}

class RelaunchTest : public ::testing::Test {
  protected:
    TempDir dir;
    PrivateHome home = privateHome(dir.path());
    std::unique_ptr<Background> xvfb;
    std::string display;
    std::vector<pid_t> started; // every window program, ended at the end of the test

    fs::path bundle() const { return dir / "Applications/Vantry.app"; }
    fs::path log() const { return dir / "windows.log"; }

    void SetUp() override {
        xvfb = std::make_unique<Background>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                                      "1280x1024x24", "-nolisten", "tcp"});
        const auto number = xvfb->readLine(30s);
        ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
        display = ":" + *number;
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
    }

    void TearDown() override {
        for (const pid_t pid : started)
            ::kill(pid, SIGKILL);
    }

    // A bundle whose program is the test's window, with the built resources but the engine.
    static void makeBundle(const fs::path& bundle, const std::string& version) {
        fs::create_directories(bundle / "Contents/MacOS");
        fs::create_directories(bundle / "Contents/Resources");
        fs::copy_file(VANTRY_UPDATE_WINDOW, bundle / "Contents/MacOS/Hollisk");
        for (const auto& entry : fs::directory_iterator(builtResources()))
            if (entry.path().filename() != "Engine")
                fs::copy(entry.path(), bundle / "Contents/Resources" / entry.path().filename(),
                         fs::copy_options::recursive);
        writeText(bundle / "Contents/Info.plist", infoPlist(version));
    }

    std::map<std::string, std::string> environment(const HttpsServer& server,
                                                   const SigningKey& key) const {
        auto variables = home.environment();
        variables["DISPLAY"] = display;
        variables["QT_QPA_PLATFORM"] = "xcb";
        variables["XDG_RUNTIME_DIR"] = (dir / "run").string();
        variables["VANTRY_TEST_FEED"] = server.url("appcast.xml");
        variables["VANTRY_TEST_KEY"] = key.publicKey();
        variables["VANTRY_TEST_LOG"] = log().string();
        return variables;
    }

    std::string xdotool(const std::vector<std::string>& arguments) const {
        return runProgram("/usr/bin/xdotool", arguments, {{"DISPLAY", display}}).out;
    }

    // The visible windows titled "Vantry", each as the process that shows it.
    std::vector<pid_t> windows() const {
        std::vector<pid_t> owners;
        std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "^Vantry$"}));
        for (std::string id; ids >> id;) {
            const auto pid = xdotool({"getwindowpid", id});
            owners.push_back(pid.empty() ? 0 : std::stoi(pid));
        }
        return owners;
    }
};

TEST_F(RelaunchTest, afterInstallAndRelaunchOneWindowRunsFromTheNewBundle) {
    HttpsServer server;
    const SigningKey key;
    makeBundle(bundle(), "1.0.0");
    const auto build = dir / "build";
    makeBundle(build / "Vantry.app", "1.1");
    const auto archive = server.files() / "Vantry-1.1.tar.xz";
    packBundle(build, archive);
    writeText(server.files() / "appcast.xml",
              appcast({{"1.1", "1.1", server.url(archive.filename().string()),
                        std::to_string(fs::file_size(archive)), key.sign(archive)}}));
    const auto root = dir / "a data root";
    const auto variables = environment(server, key);

    Background first(bundle() / "Contents/MacOS/Hollisk", {"--data-root", root.string()},
                     variables);
    started.push_back(first.pid());
    ASSERT_TRUE(
        eventually([&] { return pidThat(log(), "started 1.0.0").has_value(); }, windowLimit))
        << readText(log());

    // It finds 1.1, installs it when told, starts it and quits.
    ASSERT_TRUE(eventually([&] { return pidThat(log(), "started 1.1").has_value(); }, windowLimit))
        << readText(log());
    const pid_t second = *pidThat(log(), "started 1.1");
    started.push_back(second);
    EXPECT_NE(second, first.pid());
    EXPECT_TRUE(pidThat(log(), "prompt Vantry 1.1 is ready to install."));
    EXPECT_EQ(first.wait(), 0);

    // Exactly one window, the new copy's, from the bundle's path, which now holds 1.1; it
    // stays alone, and takes the old copy away.
    ASSERT_TRUE(eventually([&] { return windows() == std::vector<pid_t>{second}; }, windowLimit))
        << readText(log());
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(second) + "/exe"),
              bundle() / "Contents/MacOS/Hollisk");
    EXPECT_EQ(readText(bundle() / "Contents/Info.plist"), infoPlist("1.1"));
    EXPECT_TRUE(eventually(
        [&] {
            return listFolder(dir / "Applications") ==
                   std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"};
        },
        windowLimit))
        << testing::PrintToString(listFolder(dir / "Applications"));
    EXPECT_TRUE(processAlive(second));

    // The new copy holds the one-window claim: a further start hands over to it and ends.
    const auto third = runProgram(bundle() / "Contents/MacOS/Hollisk", {}, variables);
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(windows(), std::vector<pid_t>{second});
    const auto lines = logged(log());
    EXPECT_EQ(std::ranges::count_if(
                  lines, [](const auto& line) { return line.second.starts_with("started"); }),
              2)
        << readText(log());
}

} // namespace
