// The import check against the real engine from Debian's Wine: it finds no fault in the engine's
// own DLLs, names exactly the function a stand-in game lacks, and agrees with what Wine does
// when it runs that game.
#include "Core/ImportCheck.h"

#include "Core/DataFolderNames.h"
#include "Core/Runtime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <set>

using namespace hollisk;
using namespace testing_support;

namespace {

const fs::path fakeGames = VANTRY_FAKE_GAMES;

std::string joined(const std::set<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += item + "\n";
    return text;
}

} // namespace

TEST(ImportCheckWine, EngineDllsHaveNoMissingExport) {
    const auto folder = builtResources() / "Engine/lib/wine/x86_64-windows";
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) programs.push_back(entry.path());
    ASSERT_GT(programs.size(), 500u);

    const auto findings = checkImports(programs, {{folder}, folder / "apisetschema.dll", {}, {}});
    EXPECT_EQ(joined(findings.missing), "");
    EXPECT_EQ(joined(findings.missingDelayed), "");
    EXPECT_EQ(joined(findings.unreadable), "");
    // DLLs that Debian's engine simply leaves out (Mac-only or optional parts) are no finding.
    std::cout << findings.absentLibraries.size() << " DLLs imported but absent:\n"
              << joined(findings.absentLibraries);
}

// The engine installed into a data root, and a stand-in game installed where Steam puts the
// game: the check as `play` runs it, and the game run by the engine.
TEST(ImportCheckWine, NamesTheFunctionThatStopsTheGame) {
    TempDir dir;
    for (const char* folder : {"home", "tmp"})
        fs::create_directories(dir / folder);
    const ScopedEnvironment isolated({{"HOME", (dir / "home").string()},
                                      {"TMPDIR", (dir / "tmp").string()},
                                      {"USER", "vantry-test"}});
    const Runtime runtime(dir / "root", builtResources(), GameProfile::aoeIV(),
                          testHost(dir.path()));
    ::testing::internal::CaptureStdout();
    runtime.ensureCurrentEngine();
    ::testing::internal::GetCapturedStdout();
    fs::create_directories(runtime.game().parent_path());

    struct Case {
        const char* variant;
        std::set<std::string> missing;
        std::optional<std::string> warning;
        const char* wineSays; // "" when the game ends by itself
    };
    const Case cases[] = {
        {"missing",
         {"kernel32.FindNextFileNameW"},
         "This build of Age of Empires IV uses Windows functions this engine lacks: "
         "kernel32.FindNextFileNameW. The game may stop when it needs them; Vantry will need an "
         "update.",
         "unimplemented function kernel32.dll.FindNextFileNameW"},
        {"clean", {}, std::nullopt, ""},
    };
    std::set<int> anyStatus;
    for (int status = 0; status < 256; ++status)
        anyStatus.insert(status);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.variant);
        fs::copy_file(fakeGames / each.variant / "Game.exe", runtime.game(),
                      fs::copy_options::overwrite_existing);
        const auto findings = runtime.checkImports();
        EXPECT_EQ(joined(findings.missing), joined(each.missing));
        EXPECT_EQ(joined(findings.absentLibraries), ""); // the API set resolved as Wine does
        EXPECT_EQ(runtime.importWarning(), each.warning);
        ASSERT_TRUE(runtime.knownImports());

        const auto output =
            runtime.run(runtime.wine(), {runtime.game().string()},
                        runtime.environment(false, false), std::chrono::seconds(180), anyStatus);
        EXPECT_NE(output.find("fake game started"), std::string::npos) << output;
        EXPECT_EQ(output.find("went past the missing function"), std::string::npos) << output;
        if (*each.wineSays)
            EXPECT_NE(output.find(each.wineSays), std::string::npos) << output;
        else
            EXPECT_EQ(output.find("unimplemented function"), std::string::npos) << output;
    }
    runtime.run(runtime.server(), {"-k"}, runtime.environment(false, false),
                std::chrono::seconds(60), anyStatus);
}
