// Brevane built with a test digest (the SHA-256 of "validated game"), with a stand-in Ostrel
// beside it that prints its arguments and WINEPREFIX.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testing_support;

namespace {

// Relative to the prefix. The leading "drive_c/" is eight characters long, which is what substr(8)
// cuts off to build the "c:/" form.
const std::string expectedGame =
    "drive_c/Program Files (x86)/Steam/steamapps/common/Age of Empires IV/RelicCardinal.exe";

class Brevane : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path helpers = dir / "Helpers";
    fs::path prefix = dir / "root/prefix";
    fs::path game = prefix / expectedGame;

    // Brevane is copied into the temporary folder so that each test can alter or remove the Ostrel
    // beside it without touching the built files.
    void SetUp() override {
        fs::create_directories(helpers);
        fs::copy_file(VANTRY_TEST_BREVANE, helpers / "Brevane");
        // "$*" joins the arguments with single spaces, and an unset WINEPREFIX prints as nothing
        // after the bar.
        writeText(helpers / "Ostrel",
                  "#!/bin/sh\nprintf 'Ostrel:%s|%s\\n' \"$*\" \"$WINEPREFIX\"\n");
        // A freshly written file is not executable, and the script could not be started without
        // this.
        fs::permissions(helpers / "Ostrel", fs::perms::owner_all);
        writeText(game, "validated game");
    }
    // Runs Brevane and returns its status and both outputs. The order of the command matters to
    // env: its options come first, then the assignment, then the program, after which everything
    // is passed on as the program's own arguments. An empty winePrefix removes the variable, which
    // is not the same as setting it to an empty text.
    Outcome bridge(const std::vector<std::string>& arguments, std::optional<fs::path> winePrefix,
                   const fs::path& workingFolder = "/") const {
        // The environment must lack WINEPREFIX entirely for one case, so go through env(1).
        std::vector<std::string> command = {"-C", workingFolder.string()};
        if (!winePrefix)
            command.push_back("--unset=WINEPREFIX");
        else
            command.push_back("WINEPREFIX=" + winePrefix->string());
        command.push_back((helpers / "Brevane").string());
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProgram("/usr/bin/env", command);
    }
};

const std::string missingContext = "Vantry: Missing launch context.\n";
const std::string otherLibrary = "Vantry: Use the default library in Vantry's own Steam client.\n";
const std::string notValidated =
    "Vantry: This game version has not been validated. Open the portable launcher for "
    "diagnostics and request an updated package. The game was not started.\n";

} // namespace

TEST_F(Brevane, VerifiedGameHandsOverWithArgumentsUnchanged) {
    fs::create_directory_symlink(prefix, dir / "linked-prefix");
    struct Case {
        const char* name;
        std::string program;
        std::optional<fs::path> winePrefix;
        fs::path workingFolder = "/";
    };
    // Each spelling leads to the same file. In the last case the working folder ends in
    // "drive_c/Program Files (x86)" and the program continues with "Steam/steamapps", which
    // together give the path of the game. The linked cases require links to be resolved before
    // program and prefix are compared.
    const Case cases[] = {
        {"Windows form with backslashes",
         "C:\\Program Files (x86)\\Steam\\steamapps\\common\\"
         "Age of Empires IV\\RelicCardinal.exe",
         prefix},
        {"lower-case drive", "c:/" + expectedGame.substr(8), prefix},
        {"absolute path", game.string(), prefix},
        {"prefix through a link", game.string(), dir / "linked-prefix"},
        {"path through the linked prefix", (dir / "linked-prefix" / expectedGame).string(), prefix},
        {"relative to the working folder",
         "Steam/steamapps/common/Age of Empires IV/RelicCardinal.exe", prefix,
         prefix / "drive_c/Program Files (x86)"},
    };
    for (const auto& c : cases) {
        const auto outcome =
            bridge({"--cooperative", "engine-arg", c.program, "-extra", "two words"}, c.winePrefix,
                   c.workingFolder);
        EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
        // The program is expected exactly as it was given, backslashes and links included, and
        // WINEPREFIX likewise: the resolved path serves the check only and is not handed on.
        EXPECT_EQ(outcome.out, "Ostrel:--cooperative engine-arg " + c.program +
                                   " -extra two words|" + c.winePrefix->string() + "\n")
            << c.name;
    }
}

TEST_F(Brevane, Refusals) {
    fs::create_directories(prefix / "drive_c/SteamLibrary");
    // The copy has the validated contents, so this case can be refused only for where it lies.
    writeText(prefix / "drive_c/SteamLibrary/steamapps/common/Age of Empires IV/RelicCardinal.exe",
              "validated game");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool withPrefix;
        // Runs after the game has been restored and before Brevane starts, so a case can spoil the
        // file in its own way.
        std::function<void()> arrange;
        std::string err;
    };
    // The message tells which check refused. A path outside the expected place gets the library
    // message, even when it differs only in letter case, and a game in the right place with other
    // contents gets the validation message. The FIFO case would hang if Brevane opened it in the
    // ordinary way, since opening a FIFO for reading waits for a writer.
    const Case cases[] = {
        {"three arguments, the program missing",
         {"--cooperative", "x"},
         true,
         [] {},
         missingContext},
        {"no prefix", {"--cooperative", "x", game.string()}, false, [] {}, missingContext},
        {"another library",
         {"--cooperative", "x",
          "c:\\SteamLibrary\\steamapps\\common\\Age of Empires IV\\RelicCardinal.exe"},
         true,
         [] {},
         otherLibrary},
        {"climbing out of drive_c",
         {"--cooperative", "x", "c:/../../etc/passwd"},
         true,
         [] {},
         otherLibrary},
        {"another letter case",
         {"--cooperative", "x",
          "c:/program files (x86)/Steam/steamapps/"
          "common/Age of Empires IV/RelicCardinal.exe"},
         true,
         [] {},
         otherLibrary},
        {"changed game",
         {"--cooperative", "x", game.string()},
         true,
         [&] { writeText(game, "updated game"); },
         notValidated},
        {"empty game",
         {"--cooperative", "x", game.string()},
         true,
         [&] { writeText(game, ""); },
         notValidated},
        {"missing game",
         {"--cooperative", "x", game.string()},
         true,
         [&] { fs::remove(game); },
         "Vantry: Could not verify the installed game: No such file or directory\n"},
        {"game replaced by a FIFO, never waited on",
         {"--cooperative", "x", game.string()},
         true,
         [&] { fs::remove(game), ::mkfifo(game.c_str(), 0600); },
         notValidated},
    };
    for (const auto& c : cases) {
        // Removed first, not just overwritten: a FIFO left by a case would make the write wait for
        // a reader, and a missing file is no error here.
        fs::remove(game);
        writeText(game, "validated game");
        c.arrange();
        const auto outcome =
            bridge(c.arguments, c.withPrefix ? std::optional(prefix) : std::nullopt);
        EXPECT_EQ(outcome.status, 78) << c.name;
        EXPECT_EQ(outcome.err, c.err) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name << ": Ostrel must not start";
    }
}

// Without --cooperative as the first argument neither the prefix nor the program is checked:
// "c:/anything" does not exist and WINEPREFIX is unset, yet Ostrel runs with the arguments as
// given. With no arguments the expected output is "Ostrel:|".
TEST_F(Brevane, WithoutCooperativeTheHelperStartsAtOnce) {
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"x"},
                                  std::vector<std::string>{"--probe", "c:/anything"}}) {
        const auto outcome = bridge(arguments, std::nullopt);
        std::string joined;
        for (const auto& a : arguments)
            joined += (joined.empty() ? "" : " ") + a;
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "Ostrel:" + joined + "|\n");
    }
}

TEST_F(Brevane, HelperThatCannotStart) {
    // The permissions are replaced, not added to, so the file can be read but no longer executed.
    // The game is valid here, so the failure comes after the checks have passed.
    fs::permissions(helpers / "Ostrel", fs::perms::owner_read);
    auto outcome = bridge({"--cooperative", "x", game.string()}, prefix);
    EXPECT_EQ(outcome.err, "Vantry: Could not start the optimization helper.\n");
    EXPECT_EQ(outcome.status, 78);
    // Now the file is gone altogether, and the call without --cooperative takes the direct way.
    // Both ways must end in the same message and status.
    fs::remove(helpers / "Ostrel");
    outcome = bridge({"x"}, std::nullopt);
    EXPECT_EQ(outcome.err, "Vantry: Could not start the optimization helper.\n");
    EXPECT_EQ(outcome.status, 78);
}
