// The report a user sends with a request for help, made by the real program on data roots in
// different states, and read back with Python's zipfile.
#include "FakeEngine.h"
#include "GameProfile.h"
#include "Runtime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace testing_support;

namespace {

// The archive's members, then one line per member holding the home folder's path.
std::string readArchive(const fs::path& archive, const fs::path& home) {
    return runProgram("/usr/bin/python3",
                      {"-c",
                       "import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "for n in z.namelist(): print(n.split('/', 1)[1])\n"
                       "for n in z.namelist():\n"
                       "  if sys.argv[2].encode() in z.read(n) or sys.argv[2] in n: print('HOME IN', n)\n",
                       archive.string(), home.string()})
        .out;
}

} // namespace

TEST(Report, HoldsWhatHelpNeedsAndNothingOfSteamsOwn) {
    struct Case {
        const char* name;
        std::function<void(const hollisk::Runtime&, const fs::path& home)> arrange;
        std::vector<std::string> logs; // the command logs expected in the report
        std::string summaryHas;
    };
    const Case cases[] = {
        {"an empty data root", [](const hollisk::Runtime&, const fs::path&) {}, {}, "Stage: setup"},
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
             for (int i = 0; i < 12; ++i) {
                 const auto log = runtime.logs() / ("command-" + std::to_string(100 + i) + ".log");
                 writeText(log, "working in " + home.string() + "/Games\n");
                 fs::last_write_time(log, fs::file_time_type::clock::now() - std::chrono::hours(24 - i));
             }
             writeText(runtime.logs() / "steam-session.log", "Steam said " + home.string() + "\n");
         },
         {"command-102.log", "command-103.log", "command-104.log", "command-105.log",
          "command-106.log", "command-107.log", "command-108.log", "command-109.log",
          "command-110.log", "command-111.log"},
         "ERROR: wine failed (3). broken"},
    };
    for (const auto& c : cases) {
        TestBundle bundle;
        FakeEngine engine(bundle.resources());
        engine.setWine(fakeWine);
        const auto root = bundle.home() / "Vantry data";
        const hollisk::Runtime runtime(root, bundle.resources(), hollisk::GameProfile::aoeIV(),
                                       testHost(bundle.scratch()));
        c.arrange(runtime, bundle.home());

        const auto outcome = bundle.run({"--command", "report", "--data-root", root.string()});
        ASSERT_EQ(outcome.status, 0) << c.name << ": " << outcome.out;
        const auto downloads = bundle.home() / "Downloads";
        const auto reports = listFolder(downloads);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_TRUE(reports[0].starts_with("Vantry Report ") && reports[0].ends_with(".zip")) << reports[0];
        EXPECT_EQ(outcome.out, "Collecting a report of this game's setup…\nThe report is in " +
                                   (downloads / reports[0]).string() + "\n");

        const auto members = readArchive(downloads / reports[0], bundle.home());
        EXPECT_EQ(members.find("HOME IN"), std::string::npos) << c.name << ":\n" << members;
        for (const char* steamOwn : {"loginusers", "ssfn", "userdata", "config/"})
            EXPECT_EQ(members.find(steamOwn), std::string::npos) << c.name << ": " << steamOwn;
        EXPECT_NE(members.find("summary.txt"), std::string::npos) << c.name;
        for (const auto& log : c.logs) EXPECT_NE(members.find("logs/" + log), std::string::npos) << c.name << ": " << log;
        for (const char* old : {"command-100.log", "command-101.log"})
            EXPECT_EQ(members.find(old), std::string::npos) << c.name << ": only the newest ten";

        const auto summary = runProgram("/usr/bin/unzip", {"-p", (downloads / reports[0]).string(), "*/summary.txt"}).out;
        EXPECT_NE(summary.find(c.summaryHas), std::string::npos) << c.name << ":\n" << summary;
        EXPECT_NE(summary.find("Data folder: ~/Vantry data"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Vantry "), std::string::npos);
        for (const auto& name : listFolder(root))
            EXPECT_FALSE(name.starts_with("report-staging-")) << c.name << ": the staging folder is gone";
        // Every other unknown action is still unknown.
        EXPECT_EQ(bundle.run({"--command", "Report", "--data-root", root.string()}).out, "ERROR: Unknown action.\n");
    }
}
