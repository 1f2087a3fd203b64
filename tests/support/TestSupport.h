#pragma once

#include "Core/GameProfile.h"
#include "Platform/Host.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

// How many trials a fault-injection loop runs: the number in `variable` when set, else
// `everyday`, a few, so that `make test` stays short (CI asks for the full count).
int trialCount(const char* variable, int everyday);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& name) const { return path_ / name; }

  private:
    fs::path path_;
};

void writeText(const fs::path& file, const std::string& text);
std::string readText(const fs::path& file);
// Names of the entries of a folder, sorted; empty when it does not exist.
std::vector<std::string> listFolder(const fs::path& folder);
// Every entry under a folder (or the folder itself when it is a link or a file), links as links,
// files with their content: what must stay as it was.
std::map<std::string, std::string> treeContents(const fs::path& folder);

// Sets variables of this process for one scope and restores them afterwards.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(
        std::initializer_list<std::pair<std::string, std::string>> variables);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// This machine's host facts with the bundle, home and data folders under `base`.
hollisk::Host testHost(const fs::path& base);

// A test's stand-ins for the user's folders, made under `base`. macOS reads neither HOME nor
// XDG_*: NSHomeDirectory() follows CFFIXED_USER_HOME, which CoreFoundation reads once, when a
// process starts, and Application Support lies below the home. So a test gives its child
// programs environment() (both variables), gives the code it runs in its own process host(),
// and points QSettings at `config` with usePrivateSettings (PrivateSettings.h): nothing ever
// reaches the real home, Library or preferences of the machine that runs the tests.
struct PrivateHome {
    fs::path home;               // <base>/home
    fs::path applicationSupport; // macOS: <home>/Library/Application Support; else <base>/data
    fs::path config;             // <base>/config
    // HOME, CFFIXED_USER_HOME, XDG_DATA_HOME and XDG_CONFIG_HOME for a child program.
    std::map<std::string, std::string> environment() const;
    // This machine's host facts with these folders.
    hollisk::Host host() const;
};
PrivateHome privateHome(const fs::path& base);

// Copies the built helpers (Ostrel, Brevane) into the host's Helpers folder.
void installBuiltHelpers(const hollisk::Host& host);

// The test child program (tests/helpers/child.cpp) and the built Hollisk.
fs::path childProgram();
fs::path engineSwitchProgram();
fs::path builtHollisk();
fs::path builtResources();

struct Outcome {
    int status = -1; // exit code, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program to its end with extra environment variables on top of ours.
Outcome runProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {});

// A program left running in the background; its standard output is readable line by line.
// Killed and reaped when the object ends.
class Background {
  public:
    Background(const fs::path& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment = {});
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background();

    // The next line of its output, without the line feed; none at end or after the time limit.
    std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for it to end and returns its status (as Outcome::status).
    int wait();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

// Standard output of an operation and the text of its failure ("" when it succeeded).
struct Attempt {
    std::string out;
    std::string failure;
};
Attempt attempt(const std::function<void()>& operation);

// A catalog entry for a profile, as "games.json" holds it.
nlohmann::json profileJSON(const hollisk::GameProfile& profile);

// Another process holding a flock ("sh" or "ex") on the file until the object ends.
std::unique_ptr<Background> holdLock(const fs::path& file, const char* mode);

// A process whose executable lies at `program` (a copy of the test child), as every process of
// a Wine session runs an executable of the engine inside the data root. It sleeps a minute and
// is killed when the object ends.
std::unique_ptr<Background> liveProcessAt(const fs::path& program);

// What /proc says of a process (Linux only: the Wine tests): its name, state letter, parent
// and session.
struct ProcessStatus {
    std::string name;
    char state = 0;
    pid_t parent = 0;
    pid_t session = 0;
};
std::optional<ProcessStatus> processStatus(pid_t pid);
// Alive and not a zombie waiting for its parent (kill and ps: Linux and macOS alike).
bool processAlive(pid_t pid);

// pipe() with both ends close-on-exec; 0, or -1 with errno. macOS has no pipe2, so the flag
// comes a moment later: fine for tests, whose children name the descriptors they get.
int closeOnExecPipe(int fds[2]);

// A copy of the built application in a temporary folder, run as a user would: its own bundle,
// resources copied from the build (or written by the test), and a home and data folder of its
// own (PrivateHome).
class TestBundle {
  public:
    TestBundle();
    fs::path executable() const { return contents() / "MacOS/Hollisk"; }
    fs::path contents() const { return dir_ / "Vantry.app/Contents"; }
    fs::path resources() const { return contents() / "Resources"; }
    fs::path home() const { return folders_.home; }
    // Where the program keeps its data (Application Support).
    fs::path data() const { return folders_.applicationSupport; }
    fs::path defaultRoot(const std::string& id = "aoe4") const {
        return data() / "Hollisk/Games" / id;
    }
    fs::path leaseFile() const { return data() / "Hollisk/update-session.lock"; }
    fs::path scratch() const { return dir_ / "scratch"; }
    std::map<std::string, std::string> environment() const;

    Outcome run(const std::vector<std::string>& arguments) const;
    // Puts the built Wine engine into the bundle's resources.
    void installEngine() const;

  private:
    TempDir dir_;
    PrivateHome folders_;
};

} // namespace testing_support
