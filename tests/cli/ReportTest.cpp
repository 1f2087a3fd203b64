// The report a user sends with a request for help, made by the real program on data roots in
// different states (broken ones too), and unpacked again with unzip.
#include "Core/Digest.h"
#include "Core/GameProfile.h"
#include "Core/Runtime.h"
#include "CraftedPe.h"
#include "FakeEngine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Every entry under a folder, links not followed: path, kind, size and modification time. Equal
// before and after a report, the report wrote nothing there.
std::string treeOf(const fs::path& root) {
    std::string tree;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error))) return "absent";
    std::vector<std::string> lines;
    for (auto entry = fs::recursive_directory_iterator(root, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        struct stat status {};
        ::lstat(entry->path().c_str(), &status);
        std::error_code ignored;
        const auto written =
            S_ISLNK(status.st_mode)
                ? std::int64_t(status.st_mtime)
                : std::int64_t(
                      fs::last_write_time(entry->path(), ignored).time_since_epoch().count());
        lines.push_back(entry->path().lexically_relative(root).string() + " " +
                        std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
                        " " + std::to_string(written));
    }
    std::ranges::sort(lines);
    for (const auto& line : lines)
        tree += line + "\n";
    return tree;
}

// A report unpacked: its files by their path inside the report's folder.
struct Unpacked {
    std::map<std::string, std::string> files;
    std::string summary() const {
        return files.contains("summary.txt") ? files.at("summary.txt") : "";
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> names;
        for (const auto& [name, content] : files)
            if (name.starts_with("logs/")) names.push_back(name.substr(5));
        return names;
    }
    bool anyHolds(const std::string& text) const {
        return std::ranges::any_of(files, [&](const auto& file) {
            return file.second.find(text) != std::string::npos ||
                   file.first.find(text) != std::string::npos;
        });
    }
};

// The one report in the bundle's Downloads folder, unpacked; then Downloads is emptied for the
// next one.
Unpacked takeReport(const TestBundle& bundle, const Outcome& outcome) {
    const auto downloads = bundle.home() / "Downloads";
    const auto reports = listFolder(downloads);
    EXPECT_EQ(reports.size(), 1u) << outcome.out;
    if (reports.size() != 1) return {};
    EXPECT_TRUE(reports[0].starts_with("Vantry Report ") && reports[0].ends_with(".zip"))
        << reports[0];
    EXPECT_EQ(outcome.out, "Collecting a report of this game's setup…\nThe report is in " +
                               (downloads / reports[0]).string() + "\n");
    const auto unpacked = bundle.scratch() / "unpacked";
    fs::remove_all(unpacked);
    const auto unzip = runProgram(
        "/usr/bin/unzip", {"-q", (downloads / reports[0]).string(), "-d", unpacked.string()});
    EXPECT_EQ(unzip.status, 0) << unzip.err;
    Unpacked report;
    const auto folder = unpacked / reports[0].substr(0, reports[0].size() - 4);
    EXPECT_EQ(listFolder(unpacked), std::vector<std::string>{folder.filename().string()});
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            report.files[entry.path().lexically_relative(folder).string()] = readText(entry.path());
    fs::remove_all(unpacked);
    fs::remove_all(downloads);
    // Put together in the temporary folder (the bundle's TMPDIR), and gone from there.
    for (const auto& name : listFolder(bundle.scratch()))
        EXPECT_FALSE(name.starts_with("vantry-report-")) << "left behind: " << name;
    return report;
}

// The home folder as Wine writes it ("Z:\home\u").
std::string wineSpelling(const fs::path& home) {
    auto text = "Z:" + home.string();
    std::ranges::replace(text, '/', '\\');
    return text;
}

void writeLogs(const fs::path& logs, int count, const std::string& text) {
    for (int i = 0; i < count; ++i) {
        const auto log = logs / ("command-" + std::to_string(100 + i) + ".log");
        writeText(log, text);
        fs::last_write_time(log, fs::file_time_type::clock::now() - std::chrono::hours(24 - i));
    }
}

const std::vector<std::string> tenNewest = {
    "command-102.log", "command-103.log", "command-104.log", "command-105.log", "command-106.log",
    "command-107.log", "command-108.log", "command-109.log", "command-110.log", "command-111.log"};

class Report : public ::testing::Test {
  protected:
    Report() {
        FakeEngine engine(bundle.resources());
        engine.setWine(fakeWine);
    }
    hollisk::Runtime runtime() const {
        return hollisk::Runtime(root, bundle.resources(), hollisk::GameProfile::aoeIV(),
                                testHost(bundle.scratch()));
    }
    Outcome report() const {
        return bundle.run({"--command", "report", "--data-root", root.string()});
    }

    TestBundle bundle;
    fs::path root = bundle.home() / "Vantry data";
};

} // namespace

namespace {

// An installed game whose build imports a function the selected engine lacks.
void lackingBuild(const hollisk::Runtime& runtime) {
    writeText(runtime.engineSelectionFile(), R"({"current":"9-2"})");
    writeScript(runtime.root() / "engine-9-2/bin/wine", "echo wine-9.2");
    writeText(runtime.root() / "engine-9-2/lib/wine/x86_64-windows/kernel32.dll",
              CraftedPe{.exports = {{"FindFirstFileW", ""}}}.bytes());
    writeText(runtime.steam(), "");
    writeText(runtime.game(),
              CraftedPe{.imports = {{"KERNEL32.dll", {"FindNextFileNameW"}}}}.bytes());
}

} // namespace

TEST_F(Report, HoldsWhatHelpNeedsAndNothingOfSteamsOwn) {
    struct Case {
        const char* name;
        std::function<void(const hollisk::Runtime&, const fs::path& home)> arrange;
        std::vector<std::string> logs; // the command logs expected in the report
        std::string summaryHas;
    };
    const Case cases[] = {
        {"no data folder yet", [](const hollisk::Runtime&, const fs::path&) {}, {}, "Stage: setup"},
        {"half prepared, a broken engine, Steam's account files and many logs",
         [](const hollisk::Runtime& runtime, const fs::path& home) {
             writeText(runtime.root() / "runtime-ready", "runtime-v1\n");
             writeText(runtime.engineSelectionFile(), R"({"current":"9-1"})");
             writeScript(runtime.root() / "engine-9-1/bin/wine", "echo broken >&2; exit 3");
             const auto steam = runtime.steam().parent_path();
             writeText(runtime.steam(), "");
             writeText(steam / "config/loginusers.vdf", "secret account");
             writeText(steam / "ssfn1234567890", "secret sentry");
             writeText(steam / "userdata/42/config/localconfig.vdf", "secret settings");
             writeLogs(runtime.logs(), 12,
                       "working in " + home.string() + "/Games\nWine: " + wineSpelling(home) +
                           "\\Games C:\\users\\someone\\AppData\n");
             writeText(runtime.logs() / "steam-session.log", "Steam said " + home.string() + "\n");
         },
         tenNewest, "ERROR: wine failed (3). broken"},
        {"what the watch saw of Steam, a damaged entry left out",
         [](const hollisk::Runtime& runtime, const fs::path& home) {
             writeText(runtime.observationsFile(),
                       R"({"sessions":[{"started":1765700000,"remedy":"browser-cache",)"
                       R"("outcome":"no-window","signals":[[0,"client-start"],[181000,)"
                       R"("no-window"]]},{"started":1,"remedy":")" +
                           home.string() + R"(","outcome":"ended","signals":[]}]})");
         },
         {},
         "Steam sessions watched:\n  2025-12-14 08:13:20 UTC, browser-cache: no-window +0s "
         "client-start +181s no-window\n\nCheck:"},
        {"a build that lacks a function, not yet checked: the report's check names it",
         [](const hollisk::Runtime& runtime, const fs::path&) { lackingBuild(runtime); },
         {},
         "Game update needs revalidation; optimized launch is blocked.\n"
         "This build of Age of Empires IV uses Windows functions this engine lacks: "
         "kernel32.FindNextFileNameW."},
        {"a build that lacks a function, checked before",
         [](const hollisk::Runtime& runtime, const fs::path&) {
             lackingBuild(runtime);
             runtime.checkImports();
         },
         {},
         "Imports of the installed build:\n  missing: kernel32.FindNextFileNameW\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        c.arrange(runtime(), bundle.home());
        const auto before = treeOf(root);

        const auto outcome = report();
        ASSERT_EQ(outcome.status, 0) << c.name << ": " << outcome.out;
        const auto report = takeReport(bundle, outcome);
        EXPECT_EQ(treeOf(root), before)
            << c.name << ": the report writes nothing into the data folder";

        EXPECT_FALSE(report.anyHolds(bundle.home().string())) << c.name;
        EXPECT_FALSE(report.anyHolds(wineSpelling(bundle.home()))) << c.name;
        EXPECT_FALSE(report.anyHolds("someone")) << c.name;
        for (const char* steamOwn : {"secret", "loginusers", "ssfn", "userdata", "config/"})
            EXPECT_FALSE(report.anyHolds(steamOwn)) << c.name << ": " << steamOwn;
        EXPECT_EQ(report.logs().size(), c.logs.size() + (c.logs.empty() ? 0 : 1)) << c.name;
        for (const auto& log : c.logs)
            EXPECT_TRUE(report.files.contains("logs/" + log)) << c.name << ": " << log;
        if (!c.logs.empty()) {
            EXPECT_EQ(report.files.at("logs/" + c.logs[0]),
                      "working in ~/Games\nWine: Z:~\\Games C:\\users\\<user>\\AppData\n");
            EXPECT_EQ(report.files.at("logs/steam-session.log"), "Steam said ~\n");
        }

        const auto summary = report.summary();
        EXPECT_NE(summary.find(c.summaryHas), std::string::npos) << c.name << ":\n" << summary;
        EXPECT_NE(summary.find("Data folder: ~/Vantry data\n"), std::string::npos) << summary;
        EXPECT_TRUE(summary.starts_with("Vantry ")) << summary;
    }
    // Every other unknown action is still unknown.
    const auto other = bundle.run({"--command", "Report", "--data-root", root.string()});
    EXPECT_EQ(other.out, "ERROR: Unknown action.\n");
    EXPECT_TRUE(other.err.starts_with("Actions:\n")) << other.err;
}

TEST_F(Report, TakesTheTenNewestLogsOfEarlierCommandsNotItsOwn) {
    // The report's own check runs programs (the host check's probes, the engine's version) and
    // its archiver: their logs stay out of the data folder, so a second report, or one after
    // many, still holds the earlier commands' logs.
    writeLogs(runtime().logs(), 12, "an earlier command\n");
    writeScript(runtime().root() / "engine/bin/wine", "echo wine-9.0");
    for (int round = 0; round < 2; ++round) {
        const auto outcome = report();
        ASSERT_EQ(outcome.status, 0) << outcome.out;
        const auto report = takeReport(bundle, outcome);
        EXPECT_EQ(report.logs(), tenNewest) << "round " << round;
        EXPECT_NE(report.summary().find("\nwine-9.0\n"), std::string::npos) << report.summary();
        EXPECT_EQ(listFolder(root / "logs").size(), 12u) << "round " << round;
    }
}

TEST_F(Report, ReadsOnlyRegularFilesAndNeverThroughALink) {
    // Whoever can write into the data folder could plant a link to the user's key there; what is
    // no regular file is named in the summary and never read.
    const auto key = bundle.home() / ".ssh/id_rsa";
    writeText(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const auto elsewhere = bundle.scratch() / "elsewhere";
    writeText(elsewhere / "command-999.log", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string notRead;
    };
    const Case cases[] = {
        {"a command log linked to the key",
         [&] { fs::create_symlink(key, root / "logs/command-999.log"); },
         "logs/command-999.log: a link"},
        {"Steam's session log linked to the key",
         [&] { fs::create_symlink(key, root / "logs/steam-session.log"); },
         "logs/steam-session.log: a link"},
        {"the engine selection linked to the key",
         [&] { fs::create_symlink(key, root / "engine-selection.json"); },
         "engine-selection.json: a link"},
        {"the logs folder linked elsewhere",
         [&] {
             fs::remove_all(root / "logs");
             fs::create_directory_symlink(elsewhere, root / "logs");
         },
         "logs: a link"},
        {"a named pipe as a log (read, it would block for good)",
         [&] { ASSERT_EQ(::mkfifo((root / "logs/command-999.log").c_str(), 0600), 0); },
         "logs/command-999.log: a named pipe"},
        {"a command log hard-linked to the key",
         [&] { fs::create_hard_link(key, root / "logs/command-999.log"); },
         "logs/command-999.log: a file with another name elsewhere (a hard link)"},
        {"a folder as a log", [&] { fs::create_directories(root / "logs/command-999.log/inner"); },
         "logs/command-999.log: a folder"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        writeLogs(root / "logs", 1, "a real log\n");
        c.arrange();
        const auto outcome = report();
        ASSERT_EQ(outcome.status, 0) << c.name << ": " << outcome.out;
        const auto report = takeReport(bundle, outcome);
        EXPECT_FALSE(report.anyHolds("PRIVATE KEY")) << c.name;
        const auto summary = report.summary();
        const auto notRead = summary.find("\nNot read:\n");
        ASSERT_NE(notRead, std::string::npos) << c.name << ":\n" << summary;
        EXPECT_NE(summary.find("\n" + c.notRead, notRead), std::string::npos) << c.name << ":\n"
                                                                              << summary;
        if (std::string(c.name) != "the logs folder linked elsewhere") {
            EXPECT_EQ(report.logs(), std::vector<std::string>{"command-100.log"}) << c.name;
        }
    }
}

TEST_F(Report, ABrokenOrBusyDataFolderStillGetsItsReport) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string summaryHas;
    };
    std::unique_ptr<Background> holder;
    const Case cases[] = {
        {"a file where the logs folder belongs", [&] { writeText(root / "logs", "not a folder"); },
         "\nNot read:\nlogs: a file, not a folder\n"},
        {"the operation lock held by another process",
         [&] {
             writeLogs(root / "logs", 1, "a real log\n");
             holder = holdLock(root / "operation.lock", "ex");
         },
         "\nOperation lock: held by another process\n"},
        {"an application update under way (it holds the update lease)",
         [&] {
             writeLogs(root / "logs", 1, "a real log\n");
             holder = holdLock(bundle.leaseFile(), "ex");
         },
         "\nOperation lock: none (no command has taken it yet)\nUpdate lock: held by another "
         "process\n"},
        {"a data folder nothing can be read in",
         [&] {
             fs::create_directories(root);
             fs::permissions(root, fs::perms::none);
         },
         "\nNot read:\nthe data folder: Permission denied\n"},
    };
    for (const auto& c : cases) {
        // Root reads through permission bits: the unreadable folder shows nothing then.
        if (::geteuid() == 0 && std::string(c.name) == "a data folder nothing can be read in")
            continue;
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, ignored);
        fs::remove_all(root);
        c.arrange();
        const auto before = treeOf(root);
        const auto outcome = report();
        holder.reset();
        ASSERT_EQ(outcome.status, 0) << c.name << ": " << outcome.out;
        const auto report = takeReport(bundle, outcome);
        EXPECT_NE(report.summary().find(c.summaryHas), std::string::npos) << c.name << ":\n"
                                                                          << report.summary();
        fs::permissions(root, fs::perms::owner_all, ignored);
        EXPECT_EQ(treeOf(root), before) << c.name;
    }
}

TEST_F(Report, AReadOnlyDataFolderOrAFullDiskStillGetsItsReport) {
    // Root writes through permission bits, so the data folder is made read-only for real: a
    // read-only bind mount, or a tmpfs filled up, in a mount namespace of the command's own.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const auto disk = bundle.scratch() / "disk";
    fs::create_directories(disk);
    struct Case {
        const char* name;
        const char* mount;
    };
    const Case cases[] = {
        {"a read-only data folder",
         "mkdir -p \"$1/root/logs\" && echo 'a real log' > \"$1/root/logs/command-1.log\" && "
         ": > \"$1/root/operation.lock\" && "
         "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 9\n"
         "touch \"$1/root/x\" 2>/dev/null && exit 9\n"},
        {"a full disk",
         "mount -t tmpfs -o size=1m,nr_inodes=32 vantry-test \"$1\" || exit 9\n"
         "mkdir -p \"$1/root/logs\" && echo 'a real log' > \"$1/root/logs/command-1.log\"\n"
         "mkdir \"$1/fill\"; head -c 2M /dev/zero > \"$1/fill/big\" 2>/dev/null; i=0\n"
         "while printf '' 2>/dev/null > \"$1/fill/$i\"; do i=$((i+1)); done\n"
         "mkdir \"$1/root/x\" 2>/dev/null && exit 9\n"},
    };
    for (const auto& c : cases) {
        const auto outcome = runProgram(
            "/usr/bin/unshare",
            {"-m", "/bin/sh", "-c",
             std::string(c.mount) +
                 "before=$(ls -lAR --full-time \"$1/root\")\n"
                 "\"$2\" --command report --data-root \"$1/root\" > \"$3\"; echo \"status $?\"\n"
                 "[ \"$before\" = \"$(ls -lAR --full-time \"$1/root\")\" ] && echo unchanged\n",
             "sh", disk.string(), bundle.executable().string(),
             (bundle.scratch() / "out").string()},
            bundle.environment());
        ASSERT_EQ(outcome.out, "status 0\nunchanged\n")
            << c.name << ": " << outcome.err << readText(bundle.scratch() / "out");
        const auto report = takeReport(bundle, Outcome{0, readText(bundle.scratch() / "out"), ""});
        EXPECT_EQ(report.logs(), std::vector<std::string>{"command-1.log"}) << c.name;
        EXPECT_EQ(report.files.at("logs/command-1.log"), "a real log\n") << c.name;
        fs::remove(bundle.scratch() / "out");
    }
}

TEST_F(Report, NeverWritesIntoAnEarlierReportOfTheSameName) {
    // Reports are named by the second they are made in; whatever already bears the name (one
    // made the same second) stays as it is, and the new one gets a number.
    const auto downloads = bundle.home() / "Downloads";
    const auto now = std::chrono::system_clock::now();
    std::vector<std::string> earlier;
    for (int second = -1; second < 30; ++second) {
        const auto when = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(second));
        std::tm local{};
        ::localtime_r(&when, &local);
        char name[64];
        std::strftime(name, sizeof name, "Vantry Report %Y-%m-%d %H.%M.%S.zip", &local);
        writeText(downloads / name, "an earlier report");
        earlier.push_back(name);
    }
    const auto outcome = report();
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    for (const auto& name : earlier) {
        EXPECT_EQ(readText(downloads / name), "an earlier report") << name;
        fs::remove(downloads / name);
    }
    const auto reports = listFolder(downloads);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].ends_with(" 2.zip")) << reports[0];
    EXPECT_FALSE(takeReport(bundle, outcome).summary().empty());
}

TEST_F(Report, ALogCutToItsTailStartsAtAWholeLine) {
    // Steam's session log outgrows the megabyte the report takes; cut anywhere, its first line
    // could begin inside the home path, which would then pass unredacted.
    const auto home = bundle.home().string();
    const std::string said = "Steam said ";
    const std::string cutLine = said + home + "/Library/steam.cfg\n";
    const size_t cutAt = said.size() + 3; // inside the home path
    std::string after;
    while (after.size() + (cutLine.size() - cutAt) < (1u << 20) - 64)
        after += "Steam went on.\n";
    after.append((1u << 20) - (cutLine.size() - cutAt) - after.size() - 1, '.');
    after += "\n";
    writeText(runtime().logs() / "steam-session.log", "Earlier.\n" + cutLine + after);

    const auto outcome = report();
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const auto taken = takeReport(bundle, outcome).files.at("logs/steam-session.log");
    EXPECT_EQ(taken, after);
    EXPECT_EQ(taken.find(home.substr(3)), std::string::npos);
}

TEST_F(Report, NamesTheInstalledBuildAndKeepsNoDigestInTheDataFolder) {
    writeText(runtime().game(), "a build of the next patch");
    writeText(runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf",
              "\"AppState\" { \"StateFlags\" \"6\" \"buildid\" \"15290111\" }\n");
    const auto before = treeOf(root);
    const auto outcome = report();
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const auto summary = takeReport(bundle, outcome).summary();
    EXPECT_NE(summary.find("Game build: 15290111, SHA-256 " + hollisk::digest(runtime().game()) +
                           " (not the validated build).\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(treeOf(root), before) << "the digest is kept only by commands that change the folder";
}
