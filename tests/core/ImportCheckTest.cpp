// Resolving a build's imports against folders of DLLs made for each case, and the per-build
// result the commands keep.
#include "Core/ImportCheck.h"

#include "Core/DataFolderNames.h"
#include "Core/Runtime.h"
#include "CraftedPe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace hollisk;
using namespace testing_support;

namespace {

// A set iterates in sorted order, so the expected texts below must be sorted as well, with a
// newline after each item. An empty set gives an empty string.
std::string joined(const std::set<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += item + "\n";
    return text;
}

void writeImage(const fs::path& file, const CraftedPe& image) {
    fs::create_directories(file.parent_path());
    writeText(file, image.bytes());
}

// An engine's DLLs: kernel32 with its own functions and forwarders (one to a function its
// target lacks, one that loops), kernelbase, and a dxgi without the function the game's own
// dxgi has.
void writeEngine(const fs::path& folder) {
    // The second text of an export is its forwarder, and an empty one means the function is in
    // this DLL. Numbers count from 1 in the order listed: the nameless last entry can be imported
    // only as #6, and KERNELBASE.#2 leads to Sleep because Wait stands before it.
    writeImage(folder / "kernel32.dll", {.exports = {{"GetTickCount", ""},
                                                     {"Sleep", "kernelbase.Sleep"},
                                                     {"SleepByNumber", "KERNELBASE.#2"},
                                                     {"Vanished", "kernelbase.Vanished"},
                                                     {"Loop", "kernel32.Loop"},
                                                     {"", ""}}});
    writeImage(folder / "kernelbase.dll", {.exports = {{"Wait", ""}, {"Sleep", ""}}});
    writeImage(folder / "dxgi.dll", {.exports = {{"Other", ""}}});
}

} // namespace

// One program's imports cover each way a lookup can end: found directly, by number or through a
// forwarder, not found, not found but delay-loaded, and in a DLL that is nowhere.
TEST(ImportCheck, NamesWhatNoDllExportsAndListsTheRestApart) {
    TempDir dir;
    writeEngine(dir / "engine");
    writeImage(dir / "game/dxgi.dll", {.exports = {{"CreateDXGIFactory", ""}}});
    // The true at the end marks a delay-loaded import. KERNEL32.dll and kernel32 must lead to the
    // same file, and the findings name both as kernel32.
    writeImage(dir / "game/Game.exe",
               {.imports = {{"KERNEL32.dll",
                             {"GetTickCount", "Sleep", "SleepByNumber", "#6", "Vanished", "Loop",
                              "#99", "FindNextFileNameW"}},
                            {"dxgi.dll", {"CreateDXGIFactory"}},
                            {"xinput1_9.dll", {"XInputGetState"}},
                            {"kernel32", {"DelayedGone"}, true}}});
    // The folders are searched in order. The engine's dxgi lacks CreateDXGIFactory, so the import
    // resolves only if the game's own dxgi is taken first. The graphics folder is never created,
    // and its absence must do no harm.
    const auto findings =
        checkImports({dir / "game/Game.exe", dir / "game/dxgi.dll"},
                     {{dir / "game", dir / "graphics", dir / "engine"}, {}, {}, {}});
    // Vanished is exported by kernel32, but its forwarder leads to a function kernelbase lacks, so
    // it counts as missing. Loop forwards to itself, and the search has to end and report it too.
    EXPECT_EQ(joined(findings.missing), "kernel32.#99\n"
                                        "kernel32.FindNextFileNameW\n"
                                        "kernel32.Loop\n"
                                        "kernel32.Vanished\n");
    EXPECT_EQ(joined(findings.missingDelayed), "kernel32.DelayedGone\n");
    // A DLL that is nowhere is listed once by its file name; its function XInputGetState does not
    // appear among the missing ones.
    EXPECT_EQ(joined(findings.absentLibraries), "xinput1_9.dll\n");
    EXPECT_EQ(joined(findings.unreadable), "");
    // The warning names only functions missing outright. Delay-loaded ones and absent DLLs appear
    // only in the longer description below.
    EXPECT_EQ(importWarning(findings, "Age of Empires IV"),
              "This build of Age of Empires IV uses Windows functions this engine lacks: "
              "kernel32.#99, kernel32.FindNextFileNameW, kernel32.Loop, kernel32.Vanished. The "
              "game may stop when it needs them; Vantry will need an update.");
    EXPECT_EQ(describeImports(findings), "  missing: kernel32.#99, kernel32.FindNextFileNameW, "
                                         "kernel32.Loop, kernel32.Vanished\n"
                                         "  missing, delay-loaded: kernel32.DelayedGone\n"
                                         "  DLLs not found: xinput1_9.dll\n"
                                         "  not read: none\n");
}

TEST(ImportCheck, A32BitProgramResolvesAgainstThe32BitDlls) {
    TempDir dir;
    // This 64-bit kernel32 lacks GetTickCount, so resolving the 32-bit program against it would
    // report that function as well as Gone.
    writeImage(dir / "x86_64/kernel32.dll", {.exports = {{"Other", ""}}});
    writeImage(dir / "i386/kernel32.dll",
               {.wide = false, .machine = 0x14c, .exports = {{"GetTickCount", ""}}});
    writeImage(
        dir / "game/Game.exe",
        {.wide = false, .machine = 0x14c, .imports = {{"KERNEL32.dll", {"GetTickCount", "Gone"}}}});
    // The first list serves 64-bit programs and the third 32-bit ones.
    const auto findings =
        checkImports({dir / "game/Game.exe"}, {{dir / "x86_64"}, {}, {dir / "i386"}, {}});
    EXPECT_EQ(joined(findings.missing), "kernel32.Gone\n");
}

TEST(ImportCheck, ADamagedOrForeignFileIsNamedNotFatal) {
    TempDir dir;
    writeEngine(dir / "engine");
    // This DLL is found but cannot be read. It is therefore listed both as absent and as
    // unreadable, and what the game imports from it is not reported as a missing function.
    writeText(dir / "engine/broken.dll", "MZ but nothing more");
    writeImage(dir / "game/Game.exe",
               {.imports = {{"broken.dll", {"Anything"}}, {"kernel32.dll", {"GetTickCount"}}}});
    writeImage(dir / "game/arm.dll", {.machine = 0xaa64});
    writeText(dir / "game/notes.dll", "not a program");
    const auto findings =
        checkImports({dir / "game/Game.exe", dir / "game/arm.dll", dir / "game/notes.dll"},
                     {{dir / "game", dir / "engine"}, {}, {}, {}});
    EXPECT_EQ(joined(findings.missing), "");
    EXPECT_EQ(joined(findings.absentLibraries), "broken.dll\n");
    EXPECT_EQ(joined(findings.unreadable), "arm.dll: it is made for another processor\n"
                                           "broken.dll: it is not a program\n"
                                           "notes.dll: it is not a program\n");
    // Trouble with files alone raises no warning; that takes a missing function.
    EXPECT_EQ(importWarning(findings, "Age of Empires IV"), std::nullopt);
}

TEST(ImportCheck, RunsOncePerBuildAndEngine) {
    TempDir dir;
    const Runtime runtime(dir / "root", dir / "resources", GameProfile::aoeIV(),
                          testHost(dir.path()));
    writeEngine(runtime.engine() / "lib/wine/x86_64-windows");
    writeImage(runtime.game(), {.imports = {{"kernel32.dll", {"FindNextFileNameW"}}}});
    // Asking for the known result does not start a check: before the first checkImports there is
    // none.
    EXPECT_EQ(runtime.knownImports(), std::nullopt);
    const auto first = runtime.checkImports();
    EXPECT_EQ(joined(first.missing), "kernel32.FindNextFileNameW\n");
    EXPECT_EQ(runtime.knownImports(), first);

    // The kept result is for that build only: a patched game is checked again.
    writeImage(runtime.game(), {.imports = {{"kernel32.dll", {"GetTickCount", "Sleep"}}}});
    // Rewriting the game's executable is enough to make the kept result stale, with no call to
    // discard it.
    EXPECT_EQ(runtime.knownImports(), std::nullopt);
    EXPECT_EQ(joined(runtime.checkImports().missing), "");
    EXPECT_EQ(runtime.importWarning(), std::nullopt);
    // The result lies directly in the data root beside the engine and the prefix, and the two
    // checks have left no temporary file there.
    EXPECT_EQ(listFolder(runtime.root()),
              (std::vector<std::string>{"engine", names::importCheck, "prefix"}));

    // A damaged or foreign result, or a link, is no result; the check runs again and replaces
    // it.
    for (const char* kept : {"{", "[]", R"({"build": 3})", "\xff\xfe", "link"}) {
        // Each pass ends with a fresh check, so the next one starts from a valid file again.
        SCOPED_TRACE(kept);
        const auto file = runtime.root() / names::importCheck;
        if (std::string(kept) == "link") {
            const auto elsewhere = dir / "elsewhere.json";
            // The link leads to a copy of a valid result, so only its being a link can be the
            // reason it is refused.
            fs::copy_file(file, elsewhere);
            fs::remove(file);
            fs::create_symlink(elsewhere, file);
        } else {
            writeText(file, kept);
        }
        EXPECT_EQ(runtime.knownImports(), std::nullopt);
        EXPECT_EQ(joined(runtime.checkImports().missing), "");
        // A result is known again, so the check has replaced the damaged file or the link with one
        // it accepts.
        EXPECT_TRUE(runtime.knownImports());
    }
}
