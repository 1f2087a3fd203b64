#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "CraftedPe.h"
#include "Eventually.h"
#include "FakeEngine.h"
#include "HttpsServer.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
const std::string steamLine =
    "Steam launch requested. Initial client updates can take a few minutes.\n";
const std::string launchLine = "AoE IV launch requested. Steam may show a confirmation dialog.\n";
const std::string checking = "Checking the installed game version…\n";
const std::string hudLine = "Steam is already open. The HUD change takes effect after exiting "
                            "Steam and reopening it.\n";

struct Call {
    std::string workingFolder, hud, arguments;
};

class Steam : public ::testing::Test {
  public:
    TempDir dir;
    FakeEngine shipped{dir / "resources"};
    Host host = testHost(dir.path());
    fs::path root = dir / "root";
    GameProfile profile = GameProfile::aoeIV();
    Sources sources = Sources::compiledIn();

    void SetUp() override {
        shipped.setWine(fakeWine);
        installBuiltHelpers(host);
        writeText(root / "runtime-ready", "runtime-v1\n");
        writeText(runtime().steam(), "");
        writeText(runtime().game(), "game build");
    }
    Runtime runtime() const { return Runtime(root, shipped.resources, profile, host, sources); }

    template <typename F> Attempt attempt(F action) const {
        return testing_support::attempt([&] { action(runtime()); });
    }
    // The calls of the loader once `expected` of them were made; Steam runs detached, so its
    // call may land after openSteam returns. Each Steam process is reaped before returning.
    std::vector<Call> calls(size_t expected) const {
        const auto lines = testing_support::steamCalls(root, expected);
        std::vector<Call> result;
        for (const auto& line : lines) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '|');)
                fields.push_back(field);
            ::waitpid(std::stoi(fields.at(0)), nullptr, 0);
            result.push_back({fields.at(1), fields.at(2), fields.at(3)});
        }
        return result;
    }
    std::string session() const { return readText(root / "steam-session.json"); }
    // A live session: a process of the installed engine, until the object ends.
    std::unique_ptr<Background> sessionRunning() const {
        return liveProcessAt(root / "engine-9-9/lib/wine/wine-preloader");
    }
};

} // namespace

TEST_F(Steam, CommandLines) {
    const std::string steamExe = runtime().steam().string();
    const std::string steamFolder = runtime().steam().parent_path().string();
    using Open = SteamStart::Open;
    struct Case {
        const char* name;
        SteamStart start;
        std::string out, arguments, hudValue;
    };
    const Case cases[] = {
        {"open", {Open::library, false, {}}, steamLine, steamExe + " -cef-disable-gpu", "0"},
        {"install",
         {Open::install, false, {}},
         steamLine,
         steamExe + " -cef-disable-gpu steam://install/1466860",
         "0"},
        {"play",
         {Open::play, true, {}},
         checking + launchLine,
         steamExe + " -cef-disable-gpu -applaunch 1466860",
         "1"},
        {"a remedy's switches after what to open",
         {Open::play, false, {"-a", "-b"}},
         checking + launchLine,
         steamExe + " -cef-disable-gpu -applaunch 1466860 -a -b",
         "0"},
    };
    profile.validatedSHA256.reset(); // a game without a validated build: no digest compared
    for (const auto& c : cases) {
        fs::remove(root / "steam-calls");
        fs::remove(root / "steam-session.json");
        const auto result = attempt([&](const Runtime& r) { r.openSteam(c.start); });
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_TRUE(result.out.starts_with(hostLine)) << c.name;
        EXPECT_TRUE(result.out.ends_with(c.out)) << c.name << ": " << result.out;
        const auto made = calls(1);
        ASSERT_EQ(made.size(), 1u) << c.name;
        EXPECT_EQ(made[0].arguments, c.arguments) << c.name;
        EXPECT_EQ(made[0].workingFolder, steamFolder) << c.name;
        EXPECT_EQ(made[0].hud, "MTL_HUD_ENABLED=" + c.hudValue) << c.name;
        EXPECT_EQ(session(), c.start.hud ? R"({"hud":true})" : R"({"hud":false})") << c.name;
    }
    EXPECT_EQ(readText(root / "logs/steam-session.log"), "steam output\n");
}

TEST_F(Steam, GameDigestDecidesALaunch) {
    struct Case {
        const char* name;
        std::optional<std::string> validated;
        bool gameExists;
        std::string failure;
    };
    const std::string gameDigest = digest(runtime().game());
    const Case cases[] = {
        {"matching build", gameDigest, true, ""},
        {"no validated build", std::nullopt, true, ""},
        {"changed build", std::string(64, 'e'), true,
         "This game build has not been validated for the optimizations. Please update Vantry."},
        {"game not installed", gameDigest, false,
         "Install Age of Empires IV in this Steam client's default library, then choose Play now."},
    };
    for (const auto& c : cases) {
        profile.validatedSHA256 = c.validated;
        if (!c.gameExists) fs::remove(runtime().game());
        fs::remove(root / "steam-calls");
        writeText(root / "logs/steam-session.log", "earlier session");
        const auto result = attempt([](const Runtime& r) {
            r.openSteam({SteamStart::Open::play, false, {}});
        });
        EXPECT_EQ(result.failure, c.failure) << c.name;
        if (c.failure.empty()) {
            EXPECT_EQ(calls(1).size(), 1u) << c.name;
        } else {
            EXPECT_EQ(calls(0).size(), 0u) << c.name << ": nothing is started";
            EXPECT_EQ(readText(root / "logs/steam-session.log"), "earlier session") << c.name;
        }
    }
}

TEST_F(Steam, AFunctionTheEngineLacksIsAWarningBeforeTheLaunch) {
    profile.validatedSHA256.reset();
    const auto dlls = runtime().renderer() / "wine/x86_64-windows";
    fs::create_directories(dlls);
    writeText(dlls / "kernel32.dll", CraftedPe{.exports = {{"FindFirstFileW", ""}}}.bytes());
    writeText(
        runtime().game(),
        CraftedPe{.imports = {{"KERNEL32.dll", {"FindFirstFileW", "FindNextFileNameW"}}}}.bytes());
    const auto result = attempt([](const Runtime& r) {
        r.openSteam({SteamStart::Open::play, false, {}});
    });
    EXPECT_EQ(result.failure, "");
    // Said before the launch, which goes ahead.
    EXPECT_TRUE(
        result.out.ends_with("This build of Age of Empires IV uses Windows functions this engine "
                             "lacks: kernel32.FindNextFileNameW. The game may stop when it needs "
                             "them; Vantry will need an update.\n" +
                             checking + launchLine))
        << result.out;
    EXPECT_EQ(calls(1).size(), 1u);
}

TEST_F(Steam, NotSetUp) {
    for (const auto& missing : {root / "runtime-ready", runtime().steam()}) {
        fs::rename(missing, dir / "aside");
        const auto result = attempt([](const Runtime& r) { r.openSteam({}); });
        EXPECT_EQ(result.failure, "Click Set up Steam before opening the library.");
        EXPECT_EQ(result.out, hostLine);
        fs::rename(dir / "aside", missing);
    }
    EXPECT_EQ(calls(0).size(), 0u);
}

TEST_F(Steam, RunningSessionKeepsItsRecordedSettings) {
    ASSERT_EQ(attempt([](const Runtime& r) { r.openSteam({}); }).failure, "");
    calls(1);
    const auto client = sessionRunning();
    const auto sessionLog = root / "logs/steam-session.log";
    writeText(sessionLog, "the running client's output\n");

    auto result = attempt([](const Runtime& r) {
        r.openSteam({SteamStart::Open::library, true, {}});
    });
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, hostLine + hudLine + steamLine);
    EXPECT_EQ(calls(2).back().hud, "MTL_HUD_ENABLED=1");
    EXPECT_EQ(session(), R"({"hud":false})");
    EXPECT_TRUE(readText(sessionLog).starts_with("the running client's output\n"))
        << "the running client's log is added to, not cut";

    result = attempt([](const Runtime& r) { r.openSteam({}); });
    EXPECT_EQ(result.out, hostLine + steamLine) << "same setting: no HUD line";
    calls(3);

    profile.validatedSHA256.reset();
    fs::remove(root / "steam-session.json");
    result = attempt([](const Runtime& r) { r.openSteam({SteamStart::Open::play, true, {}}); });
    EXPECT_EQ(result.out, hostLine + checking + launchLine) << "no record, no HUD line";
    EXPECT_FALSE(fs::exists(root / "steam-session.json")) << "a running session is not re-recorded";
    calls(4);

    writeText(root / "steam-session.json", R"({"hud":"yes"})");
    result = attempt([](const Runtime& r) { r.openSteam({SteamStart::Open::library, true, {}}); });
    EXPECT_EQ(result.out, hostLine + steamLine) << "unreadable record, no HUD line";
    calls(5);
}

TEST_F(Steam, InstallSteam) {
    HttpsServer server;
    writeText(server.files() / "SteamSetup.exe", "the official installer");
    sources.steamURL = server.url("SteamSetup.exe");
    sources.steamSHA = digest(server.files() / "SteamSetup.exe");
    const std::string installed = "Steam is installed. Sign in with your own account and install "
                                  "Age of Empires IV in the default Steam library.\n";
    const std::string downloadingLine = "Downloading the official Windows Steam installer…\n";

    // Installed already: no download, no installer.
    auto result = attempt([](const Runtime& r) { r.installSteam(false); });
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(result.out.starts_with(installed + hostLine)) << result.out;
    EXPECT_EQ(server.requests().size(), 0u);
    calls(1);

    // Not installed: download, silent install, open.
    fs::remove(runtime().steam());
    fs::remove(root / "steam-calls");
    result = attempt([](const Runtime& r) { r.installSteam(true); });
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(result.out.starts_with(downloadingLine + installed + hostLine)) << result.out;
    EXPECT_TRUE(result.out.ends_with(steamLine));
    auto made = calls(2);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].arguments, (root / "downloads/SteamSetup.exe").string() + " /S");
    EXPECT_EQ(made[0].hud, "MTL_HUD_ENABLED=1");
    EXPECT_EQ(made[1].arguments, runtime().steam().string() + " -cef-disable-gpu");

    // An installer that ends without installing; the verified installer is reused next time.
    fs::remove(runtime().steam());
    {
        const ScopedEnvironment broken({{"FAKE_INSTALLER_BROKEN", "1"}});
        result = attempt([](const Runtime& r) { r.installSteam(false); });
    }
    EXPECT_EQ(result.failure,
              "Steam installation did not finish. Retry setup; your existing files will be kept.");
    EXPECT_EQ(server.requests().size(), 1u);
    calls(3);

    // Not prepared, even with Steam in place.
    writeText(runtime().steam(), "");
    fs::remove(root / "runtime-ready");
    result = attempt([](const Runtime& r) { r.installSteam(false); });
    EXPECT_EQ(result.failure, "Run Set up Steam first.");
    EXPECT_EQ(result.out, "");
}

namespace {

// A process of the session that Wine shows running a Windows program, until the object ends.
std::unique_ptr<Background> windowsProcess(const fs::path& root, const std::string& program) {
    const auto executable = root / "engine-9-9/lib/wine/wine-preloader";
    if (!fs::exists(executable)) {
        fs::create_directories(executable.parent_path());
        fs::copy_file(childProgram(), executable);
    }
    auto process = std::make_unique<Background>(
        executable, std::vector<std::string>{"as", program, "println", "up", "sleep", "60"});
    if (process->readLine() != "up") throw std::runtime_error("the process did not start");
    return process;
}

const std::string steamClient = R"(C:\Program Files (x86)\Steam\steam.exe)";
const std::string browserHelper =
    R"(C:\Program Files (x86)\Steam\bin\cef\cef.win7x64\steamwebhelper.exe)";

} // namespace

TEST_F(Steam, RestartTakesTheNextRemedyAndKeepsTheUsersFiles) {
    const auto steamFolder = runtime().steam().parent_path();
    const auto user = runtime().prefix() / "drive_c/users/player";
    writeText(steamFolder / "userdata/123/config/localconfig.vdf", "user settings");
    writeText(steamFolder / "config/loginusers.vdf", "accounts");
    writeText(steamFolder / "config/config.vdf", "sign-in");
    writeText(steamFolder / "ssfn0123456789", "sentry");
    writeText(user / "Documents/My Games/save.dat", "save");
    const auto kept = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(runtime().prefix()))
            if (entry.is_regular_file() &&
                entry.path().string().find("htmlcache") == std::string::npos)
                files[entry.path().string()] = readText(entry.path());
        return files;
    };
    const auto before = kept();
    profile.validatedSHA256.reset();

    const std::string plain = runtime().steam().string() + " -cef-disable-gpu";
    struct Step {
        std::string said, arguments, remembered;
        bool cacheCleared;
    };
    const Step steps[] = {
        {"Restarting Steam with its browser cache cleared.", plain, R"({"remedy":"browser-cache"})",
         true},
        {"Restarting Steam with its browser in one process.", plain + " -cef-single-process",
         R"({"remedy":"single-process"})", false},
        {"Restarting Steam with its browser in one process.", plain + " -cef-single-process",
         R"({"remedy":"single-process"})", false},
    };
    size_t made = 0;
    for (const auto& step : steps) {
        writeText(steamFolder / "config/htmlcache/Cache/data_0", "cache");
        writeText(user / "AppData/Local/Steam/htmlcache/Cache/index", "cache");
        const auto result = attempt([](const Runtime& r) { r.restartSteam(false); });
        EXPECT_EQ(result.failure, "") << step.said;
        EXPECT_NE(result.out.find(step.said + "\n" + hostLine), std::string::npos) << result.out;
        EXPECT_TRUE(result.out.ends_with(steamLine)) << result.out;
        const auto calls = this->calls(++made);
        ASSERT_EQ(calls.size(), made);
        EXPECT_EQ(calls.back().arguments, step.arguments) << step.said;
        EXPECT_EQ(readText(runtime().remedyFile()), step.remembered);
        EXPECT_EQ(!fs::exists(steamFolder / "config/htmlcache"), step.cacheCleared) << step.said;
        EXPECT_EQ(!fs::exists(user / "AppData/Local/Steam/htmlcache"), step.cacheCleared)
            << step.said;
        EXPECT_EQ(kept(), before) << "after " << step.said;
    }

    // Later starts keep the remedy in force until the plain start is chosen again.
    ASSERT_EQ(attempt([](const Runtime& r) {
                  r.openSteam(r.steamStart(SteamStart::Open::play, false));
              }).failure,
              "");
    EXPECT_EQ(calls(++made).back().arguments, plain + " -applaunch 1466860 -cef-single-process");
    const auto back = attempt([](const Runtime& r) { r.plainSteamStart(); });
    EXPECT_EQ(back.failure, "");
    EXPECT_FALSE(fs::exists(runtime().remedyFile()));
    ASSERT_EQ(attempt([](const Runtime& r) {
                  r.openSteam(r.steamStart(SteamStart::Open::library, false));
              }).failure,
              "");
    EXPECT_EQ(calls(++made).back().arguments, plain);
}

TEST_F(Steam, RestartNeverInterruptsTheGamesDownload) {
    const auto manifest = runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf";
    const auto flags = [&](const char* value) {
        writeText(manifest,
                  std::string("\"AppState\"\n{\n\t\"StateFlags\"\t\t\"") + value +
                      "\"\n\t\"BytesDownloaded\"\t\t\"10\"\n\t\"BytesToDownload\"\t\t\"100\"\n}\n");
    };
    flags("1026");
    auto result = attempt([](const Runtime& r) { r.restartSteam(false); });
    EXPECT_EQ(result.failure, "Steam is downloading Age of Empires IV. Pause the download in "
                              "Steam, or let it finish, before restarting Steam.");
    EXPECT_FALSE(fs::exists(runtime().remedyFile())) << "no remedy taken";
    EXPECT_EQ(calls(0).size(), 0u);

    flags("1538"); // paused: the restart may go ahead
    profile.validatedSHA256.reset();
    result = attempt([](const Runtime& r) { r.restartSteam(false); });
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(calls(1).size(), 1u);
}

TEST_F(Steam, RestartNeedsSteamSetUp) {
    fs::remove(runtime().steam());
    const auto result = attempt([](const Runtime& r) { r.restartSteam(false); });
    EXPECT_EQ(result.failure, "Click Set up Steam before opening the library.");
    EXPECT_FALSE(fs::exists(runtime().remedyFile())) << "no remedy taken";
}

TEST_F(Steam, WatchFollowsTheSessionAndRemembersWhatItSaw) {
    auto result = attempt([](const Runtime& r) { r.watchSteam({}); });
    EXPECT_EQ(result.failure, "Steam is not running. Open Steam first (the command \"steam\").");

    // Steam's window: a helper that stays.
    {
        const auto client = windowsProcess(root, steamClient);
        const auto helper = windowsProcess(root, browserHelper);
        result = attempt([](const Runtime& r) { r.watchSteam({.windowSettled = 2s}); });
        EXPECT_EQ(result.failure, "");
        EXPECT_TRUE(result.out.ends_with("Steam's window is open.\n")) << result.out;
    }
    // No window: the client runs, and no helper comes.
    {
        const auto client = windowsProcess(root, steamClient);
        result = attempt([](const Runtime& r) { r.watchSteam({.noWindow = 2s}); });
        EXPECT_EQ(result.failure, "Steam is running, but its window never opened. Choose Restart "
                                  "Steam in Vantry (or the command \"restart-steam\").");
        EXPECT_NE(result.out.find("Steam fault: no-window\n"), std::string::npos) << result.out;
    }
    const auto seen = readObservations(runtime().observationsFile());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].outcome, "window-up");
    EXPECT_EQ(seen[1].outcome, "no-window");
    EXPECT_EQ(seen[1].remedy, "");
    EXPECT_EQ(seen[1].seen.front().what, "client-start");

    result = attempt([](const Runtime& r) { r.check(); });
    EXPECT_NE(result.out.find("Steam's last session ended in a fault: Steam is running, but its "
                              "window never opened.\n"),
              std::string::npos)
        << result.out;
}
