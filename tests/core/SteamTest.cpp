#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"
#include "CraftedPe.h"
#include "Eventually.h"
#include "FakeEngine.h"
#include "HttpsServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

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
        EXPECT_EQ(session(), c.start.hud ? R"({"hud":true,"optimized":true})"
                                         : R"({"hud":false,"optimized":true})")
            << c.name;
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
    EXPECT_EQ(session(), R"({"hud":false,"optimized":true})");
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
const std::string gameFolder =
    R"(C:\Program Files (x86)\Steam\steamapps\common\Age of Empires IV\)";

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

TEST_F(Steam, RestartNeverInterruptsTheGameOrItsDownload) {
    const auto manifest = runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf";
    const auto processLog = runtime().steam().parent_path() / "logs/gameprocess_log.txt";
    const auto flags = [&](const char* value) {
        writeText(manifest,
                  std::string("\"AppState\"\n{\n\t\"StateFlags\"\t\t\"") + value +
                      "\"\n\t\"BytesDownloaded\"\t\t\"10\"\n\t\"BytesToDownload\"\t\t\"100\"\n}\n");
    };
    const std::string quit = "Age of Empires IV is running. Quit the game before restarting Steam.";
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Background>()> arrange; // the session's process
        std::string failure;
    };
    const Case cases[] = {
        {"Steam downloads the game",
         [&] {
             flags("1026");
             return windowsProcess(root, steamClient);
         },
         "Steam is downloading Age of Empires IV. Pause the download in Steam, or let it finish, "
         "before restarting Steam."},
        {"Steam's log names the game",
         [&] {
             writeText(processLog, "AppID 1466860 adding PID 4242 as a tracked process \"" +
                                       gameFolder + "RelicCardinal.exe\"\n");
             return windowsProcess(root, steamClient);
         },
         quit},
        // A client started again, or a log Steam rotated, names the game no longer.
        {"the game runs, Steam's log rotated",
         [&] {
             writeText(processLog, "");
             return windowsProcess(root, gameFolder + "RelicCardinal.exe");
         },
         quit},
    };
    for (const auto& c : cases) {
        fs::remove(manifest);
        fs::remove(processLog);
        const auto process = c.arrange();
        const auto result = attempt([](const Runtime& r) { r.restartSteam(false); });
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_TRUE(processAlive(process->pid())) << c.name << ": nothing stopped";
        EXPECT_FALSE(fs::exists(runtime().remedyFile())) << c.name << ": no remedy taken";
        EXPECT_EQ(calls(0).size(), 0u) << c.name;
    }

    flags("1538"); // paused: the restart may go ahead
    profile.validatedSHA256.reset();
    const auto result = attempt([](const Runtime& r) { r.restartSteam(false); });
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(calls(1).size(), 1u);
}

namespace {

// Keeps a file from being removed until the object ends: made immutable for root, whom
// permissions do not stop, else its folder closed to writing.
class Undeletable {
  public:
    explicit Undeletable(fs::path file) : file_(std::move(file)) { hold(true); }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    ~Undeletable() { hold(false); }

  private:
    void hold(bool held) const {
        if (::geteuid() != 0) {
            fs::permissions(file_.parent_path(), held
                                                     ? fs::perms::owner_read | fs::perms::owner_exec
                                                     : fs::perms::owner_all);
            return;
        }
        const auto outcome = runProgram("/usr/bin/chattr", {held ? "+i" : "-i", file_.string()});
        if (outcome.status != 0) throw std::runtime_error("chattr failed: " + outcome.err);
    }
    fs::path file_;
};

} // namespace

TEST_F(Steam, RestartRemembersTheRemedyFirstAndAlwaysOpensSteamAgain) {
    profile.validatedSHA256.reset();
    const auto cache = runtime().steam().parent_path() / "config/htmlcache";
    const auto userCache =
        runtime().prefix() / "drive_c/users/player/AppData/Local/Steam/htmlcache";
    const auto stuck = cache / "Cache/locked/data_0"; // in a folder of its own: see Undeletable
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arrange; // what it holds until the case ends
        std::string failure;
        std::string said; // the restart's line; empty when Steam is left as it was
    };
    const Case cases[] = {
        {"a cache file that cannot be removed",
         [&] { return std::make_shared<Undeletable>(stuck); }, "",
         "Restarting Steam with its browser cache partly cleared: some of its files could not be "
         "removed.\n"},
        {"steam-remedy.json is a folder",
         [&] {
             fs::create_directories(runtime().remedyFile());
             return std::shared_ptr<void>(windowsProcess(root, steamClient));
         },
         "Vantry can't use the data folder " + root.string() +
             ": it could not keep how Steam starts next in " + runtime().remedyFile().string() +
             " (Is a directory). Move that out of the data folder, then choose Restart Steam "
             "again. Steam was left as it was.",
         ""},
    };
    for (const auto& c : cases) {
        fs::remove(root / "steam-calls");
        fs::remove_all(runtime().remedyFile());
        writeText(stuck, "cache");
        writeText(cache / "Cache/data_1", "cache");
        writeText(userCache / "Cache/index", "cache");
        Attempt result;
        std::string logged;
        {
            const auto held = c.arrange();
            ::testing::internal::CaptureStderr();
            result = attempt([](const Runtime& r) { r.restartSteam(false); });
            logged = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(result.failure, c.failure) << c.name;
            EXPECT_TRUE(fs::exists(stuck)) << c.name;
            EXPECT_EQ(fs::exists(cache / "Cache/data_1"), c.said.empty()) << c.name;
            EXPECT_EQ(fs::exists(userCache), c.said.empty()) << c.name;
            if (c.said.empty()) {
                EXPECT_TRUE(runtime().running()) << c.name << ": nothing stopped";
            }
        }
        if (c.said.empty()) {
            EXPECT_EQ(calls(0).size(), 0u) << c.name << ": Steam was left as it was";
            continue;
        }
        EXPECT_NE(result.out.find(c.said + hostLine), std::string::npos) << c.name << result.out;
        EXPECT_EQ(calls(1).size(), 1u) << c.name << ": Steam opened again";
        EXPECT_EQ(readRemedy(runtime().remedyFile()), 0u) << c.name << ": the remedy taken";
        EXPECT_NE(logged.find("files: Steam's browser cache: could not remove " + stuck.string()),
                  std::string::npos)
            << c.name << ": " << logged;
    }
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

TEST_F(Steam, PlayWithoutOptimizationsAndBackWithThem) {
    const std::string optimizations = "HARBEN_CODE_CACHE_GAME HARBEN_SIDECAR_PATH "
                                      "HARBEN_SOFTFAULT_GAME ";
    const auto play = [](bool optimized) {
        return [optimized](const Runtime& r) {
            r.openSteam(r.steamStart(SteamStart::Open::play, false, optimized));
        };
    };
    profile.validatedSHA256 = std::string(64, 'e'); // the installed build is another
    EXPECT_EQ(
        attempt(play(true)).failure,
        "This game build has not been validated for the optimizations. Please update Vantry.");

    // No session: Steam starts without them and the record says so.
    auto result = attempt(play(false));
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, hostLine + checking + launchLine);
    EXPECT_TRUE(calls(1).back().arguments.ends_with(" -applaunch 1466860"));
    EXPECT_EQ(steamOptimizations(root).back(), "") << "none of the optimization variables";
    EXPECT_EQ(session(), R"({"hud":false,"optimized":false})");

    // The session runs without them: the validated build's launch restarts Steam with them.
    profile.validatedSHA256 = digest(runtime().game());
    {
        const auto client = sessionRunning();
        result = attempt(play(true));
        EXPECT_EQ(result.failure, "");
        EXPECT_NE(result.out.find("Restarting Steam with the optimizations…\n"), std::string::npos)
            << result.out;
        EXPECT_TRUE(result.out.ends_with(launchLine)) << result.out;
        EXPECT_EQ(calls(2).size(), 2u);
        EXPECT_EQ(steamOptimizations(root).back(), optimizations);
        EXPECT_EQ(session(), R"({"hud":false,"optimized":true})");
    }

    // A session with them on (or one an earlier version started, recording none) is restarted
    // for a launch without them, but never while the game runs or Steam downloads it.
    writeText(root / "steam-session.json", R"({"hud":false})");
    profile.validatedSHA256 = std::string(64, 'e');
    const auto gameLog = runtime().steam().parent_path() / "logs/gameprocess_log.txt";
    const auto manifest = runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf";
    const std::string downloading = "\"StateFlags\" \"1030\" \"BytesDownloaded\" \"10\" "
                                    "\"BytesToDownload\" \"100\"";
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string failure;
    } refusals[] = {
        {"the game runs",
         [&] {
             writeText(gameLog, "[2026-01-01 10:00:00] AppID 1466860 adding PID 4242 as a "
                                "tracked process \"C:\\Age of Empires IV\\RelicCardinal.exe\"\n");
         },
         "Age of Empires IV is running. Quit the game before Steam restarts without the "
         "optimizations."},
        {"Steam downloads it", [&] { writeText(manifest, downloading); },
         "Steam is downloading Age of Empires IV. Pause the download in Steam, or let it finish, "
         "before Steam restarts without the optimizations."},
    };
    for (const auto& refusal : refusals) {
        const auto client = sessionRunning();
        refusal.arrange();
        EXPECT_EQ(attempt(play(false)).failure, refusal.failure) << refusal.name;
        EXPECT_EQ(calls(2).size(), 2u) << refusal.name << ": nothing started";
        fs::remove(gameLog);
        fs::remove(manifest);
    }
    {
        const auto client = sessionRunning();
        result = attempt(play(false));
        EXPECT_EQ(result.failure, "");
        EXPECT_NE(result.out.find("Restarting Steam without the optimizations…\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(calls(3).size(), 3u);
        EXPECT_EQ(steamOptimizations(root).back(), "");
        EXPECT_EQ(session(), R"({"hud":false,"optimized":false})");
    }
    // The same choice as the running session's: the launch goes to it, no restart.
    {
        const auto client = sessionRunning();
        result = attempt(play(false));
        EXPECT_EQ(result.out, hostLine + checking + launchLine);
        EXPECT_EQ(calls(4).size(), 4u);
    }
}
