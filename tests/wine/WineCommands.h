#pragma once

#include "Core/Runtime.h"
#include "Eventually.h"
#include "HttpsServer.h"
#include "TestSupport.h"

#include <memory>

namespace testing_support {

// Commands with the real engine, each a process of its own that runs the command code as
// "Hollisk --command" does, against a local HTTPS server that serves the graphics package and
// the stand-in Steam installer. Every command may get its own TMPDIR, as commands started from
// different shells do.
class WineCommands {
  public:
    WineCommands();

    const TempDir& dir() const { return dir_; }
    // Runs an action to its end on a data root.
    Outcome run(const fs::path& root, const std::string& action,
                const std::string& temporary = "tmp-a") const;
    // Starts an action and leaves it running.
    std::unique_ptr<Background> start(const fs::path& root, const std::string& action,
                                      const std::string& temporary = "tmp-a") const;
    // The user cache folder of every command here.
    fs::path cacheHome() const { return dir_ / "cache"; }
    // Wine's temporary folder of every command here (in a runtime folder of their own).
    fs::path wineTemporary() const;
    // The same data root seen from this process.
    hollisk::Runtime runtime(const fs::path& root) const;
    // Names of the data root's session processes (Wine's own housekeeping included).
    std::vector<std::string> processes(const fs::path& root) const;

  private:
    std::vector<std::string> arguments(const fs::path& root, const std::string& action) const;
    std::map<std::string, std::string> environment(const std::string& temporary) const;

    TempDir dir_;
    HttpsServer server_;
    hollisk::Sources sources_;
};

} // namespace testing_support
