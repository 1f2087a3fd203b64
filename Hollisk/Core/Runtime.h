#pragma once

#include "Core/DataFolderNames.h"
#include "Core/EngineManifest.h"
#include "Core/Failure.h"
#include "Core/GameLogFormat.h"
#include "Core/GameProfile.h"
#include "Core/ImportCheck.h"
#include "Core/Process.h"
#include "Core/SessionTracking.h"
#include "Core/Sources.h"
#include "Core/TimeLimits.h"
#include "Platform/Host.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hollisk {

struct GameSettings;
struct ResetJournal;
struct SteamWatchLimits;

// How Steam is started: what it opens, the overlay, the optimizations, and the switches of the
// remedy in force.
struct SteamStart {
    enum class Open { library, install, play };
    Open open = Open::library;
    bool hud = false;
    std::vector<std::string> switches; // see SteamRemedy.h
    // Off: no optimization variable and no launch bridge, for a game build they were not
    // validated for; a launch then skips the digest comparison, and a session started with
    // them on is restarted first.
    bool optimized = true;
};

// One game's private environment: its data root, the application's resources and the profile.
// Holds nothing mutable; every location is derived anew from the disk on each use.
class Runtime {
  public:
    using path = std::filesystem::path;

    // With no root, the game's default data root; with no resources, the bundle's own.
    explicit Runtime(std::optional<path> root = std::nullopt,
                     std::optional<path> resources = std::nullopt,
                     GameProfile profile = GameProfile::aoeIV(), Host host = Host::current(),
                     Sources sources = Sources::compiledIn());

    const path& root() const { return root_; }
    const path& resources() const { return resources_; }
    const GameProfile& profile() const { return profile_; }
    const Host& host() const { return host_; }
    const Sources& sources() const { return sources_; }

    path engine() const { return selectedEngine(); }
    path prefix() const { return root_ / names::prefix; }
    path frameworks() const { return root_ / names::deps / "Frameworks"; }
    path renderer() const { return frameworks() / "renderer/d3dmetal"; }
    path wine() const { return engine() / "bin/wine"; }
    path server() const { return engine() / "bin/wineserver"; }
    path steam() const { return prefix() / "drive_c/Program Files (x86)/Steam/steam.exe"; }
    path game() const {
        return steam().parent_path() / "steamapps/common" / profile_.installFolder /
               profile_.executable;
    }
    // Where the runner keeps its children's logs: the data root's "logs", unless the report
    // moved them (see report).
    path logs() const { return logs_ ? *logs_ : root_ / names::logs; }
    // Present only while a reset of Windows and Steam is under way (see ResetJournal).
    path resetJournal() const { return root_ / names::resetJournal; }

    path engineSelectionFile() const { return root_ / names::engineSelection; }
    // root/"engine-" + the selected version when the selection names a safe one, else
    // root/"engine".
    path selectedEngine() const;

    // True for a file, folder or link whose target exists; a dangling link is absent.
    static bool exists(const path& location);

    // The whole environment of every Wine process: the caller's, without any variable that
    // could redirect Wine, the loader, Metal, GStreamer or our helpers, plus fixed settings for
    // this game's prefix and engine; the optimization variables only when `optimized` is asked
    // and the profile is the validated game.
    Environment environment(bool hud = false, bool optimized = true) const;

    // Fails unless this Mac can run the environment: macOS version, Rosetta, and the
    // optimization helper's probe. Prints one line on success.
    void hostCheck() const;
    // The "check" action: the host check, then what is installed for the game.
    void check() const;

    // Whether the installed game's imports resolve against this engine (see ImportCheck.h):
    // checked once per build (the executable's size and modification time, and the engine),
    // the result kept in "import-check.json". `knownImports` only reads that result, when it is
    // for the build on disk now; `checkImports` checks when it is not. The game must be there.
    std::optional<ImportFindings> knownImports() const;
    ImportFindings checkImports() const;
    // The sentence warning of the installed build's missing functions, or none (checkImports).
    std::optional<std::string> importWarning() const;

    // Writes "Vantry Report <date> <time>.zip" (or .tar.gz) to the user's Downloads folder, to
    // attach to a support request: the check's output or failure, versions, the engine
    // selection, the stage, the data folder's top level with sizes, the ten newest logs of
    // earlier commands and the end of Steam's session log, with the user's folders hidden
    // (redactHome). Only reads the data folder, so it works when that folder is broken
    // (read-only, a full disk, a file where a folder belongs): it is put together in the user's
    // temporary folder, takes the operation lock only when it is free, reads only regular files
    // and never through a link, and says in its summary what it could not read. Never takes any
    // of Steam's own files. Its command takes no lock for it (see Actions.h).
    void report() const;

    // Whether the user's session of this environment is alive: something of the user's (Steam,
    // the game, an installer) runs an engine program of this data root. Wine's own housekeeping
    // alone is no session. Never waits. Throws ProcessTableUnreadable rather than guess.
    bool running() const;
    // Waits, bounded, for the prefix's Wine server to end after the program's own Wine steps,
    // so that they are not taken for a session by whatever comes next.
    void settle() const;
    // Fails while the environment is alive; otherwise ends Wine's leftover housekeeping, so the
    // environment is idle afterwards.
    void requireIdle() const;
    // Ends every process of this game's session (see sessionProcesses): its server asked first,
    // then by signal. Fails, naming them, when processes of the session are still alive, and
    // before anything is stopped when the process table cannot be read.
    void stop() const;

    // The digest of an engine file as the manifest's hash format calls for: plain SHA-256, or
    // for Mach-O files under "unsigned-macho-sha256-v1" the SHA-256 without the code signature.
    std::string engineDigest(const path& file, const EngineManifest& manifest) const;
    // Moves the game to the engine shipped in the resources, through a verified staging copy,
    // a startup check and an atomic switch of the selection; the previous engine is kept.
    // Without `linked` a new engine gets its dependency links later (linkDependencies): a first
    // preparation installs it while the package they lead into is still downloading.
    void ensureCurrentEngine(bool linked = true) const;

    // Makes `to` hold the file at `source` whose SHA-256 is `sha`: a correct file is kept, a
    // transfer goes to "<to>.partial" first and is moved into place only once verified. A disk
    // too full to hold it fails as the setup's space check does.
    void download(const std::string& source, const path& to, const std::string& sha) const;
    // Builds or repairs the game's Windows environment and writes "runtime-ready" last. An
    // interrupted reset is finished (or undone) first.
    void prepare() const;
    // Installs Windows Steam into the prepared prefix if needed, then opens it.
    void installSteam(bool hud = false) const;
    // Rebuilds the Windows environment and the Steam client from scratch, keeping the installed
    // games, Steam's account settings and sign-in, and the Windows users' saves: they are moved
    // (never copied) out of the prefix, and back into the new one before Steam opens. Finishes
    // an interrupted reset instead when there is one.
    void reset(bool hud = false) const;
    // Starts Steam in the background (it outlives the command), optionally to install the game
    // or, after checking the game's digest, to launch it. A launch whose optimizations differ
    // from the running session's restarts Steam first, never while the game runs.
    void openSteam(const SteamStart& start) const;
    // The start Steam gets now: the remembered remedy's switches with what to open.
    SteamStart steamStart(SteamStart::Open open, bool hud, bool optimized = true) const;

    // What the player chose for the game (see GameSettings.h), and whether the prefix's registry
    // holds something else still: a choice made while Steam was open waits for its next start.
    path gameSettingsFile() const { return root_ / names::gameSettings; }
    GameSettings gameSettings() const;
    bool gameSettingsWaiting() const;
    // Remembers the player's choice and gives it to the prefix now when no session runs and the
    // environment is prepared; otherwise Steam's next start does (see openSteam).
    void chooseGameSettings(const GameSettings& chosen) const;
    // Where D3DMetal looks for the game's compiled shaders, and where they are kept instead (see
    // ShaderCache.h).
    path lookedShaderCache() const;
    path shaderCache() const { return root_ / names::shaderCache; }

    // The remedy remembered for this data folder (see SteamRemedy.h).
    path remedyFile() const { return root_ / names::steamRemedy; }
    // What the watch saw of the last Steam sessions (see SteamObservations.h).
    path observationsFile() const { return root_ / names::steamWatch; }
    // Follows the running Steam session until its window is up (returns) or the watch names a
    // fault (throws Failure with it), at most limits::steamWatch; records what it saw. Takes no
    // lock: `stop` and a restart are never held up by it. Fails when no session runs.
    void watchSteam(const SteamWatchLimits& limits) const;
    // Follows the game until its process is gone, saying each loading step and a stall, then
    // its ending; records the session. `format` is the catalog's unless given. Fails when the
    // game never shows, or when it did not end cleanly or by `stop`. Takes no lock.
    void watchGame(const std::optional<GameLogFormat>& format = std::nullopt) const;
    // Says how the game's last recorded session ended, if there is one.
    void sayLastGameSession() const;
    // Ends the session as `stop` does, takes the next remedy (clearing Steam's browser cache
    // when the remedy says so), remembers it and starts Steam with it.
    void restartSteam(bool hud) const;
    // Forgets the remembered remedy: later starts are plain again.
    void plainSteamStart() const;

    // Says importWarning before a launch; a check that fails is logged, never in the way.
    void warnOfMissingImports() const;

    // Runs a program to completion with its joined output in a fresh "logs/command-<UUID>.log",
    // and returns that output. Throws TimedOut past the time limit (after ending the child),
    // ProgramFailed for a status outside `allow`, or the platform's error when it cannot start.
    // `whileWaiting` is called about four times a second while the program runs.
    std::string run(const path& executable, const std::vector<std::string>& arguments,
                    const std::optional<Environment>& env = std::nullopt,
                    std::chrono::milliseconds timeout = limits::program,
                    const std::set<int>& allow = {0},
                    const std::function<void()>& whileWaiting = {}) const;

  private:
    // Ends every process of the session, the server asked first when there is one, then
    // SIGTERM and SIGKILL, for at most 30 s. Returns the processes still alive.
    std::vector<SessionProcess> endSession() const;
    // Fails when the session's server runs but cannot be reached (Wine's temporary folder was
    // removed): a new client would start a second server on the same prefix.
    void requireReachableSession() const;

    // Fails, saying how much is free, unless the data root's disk has room for a first
    // preparation.
    void requireSpaceForSetup() const;
    // What a first preparation says when its disk has too little room, `available` bytes.
    static Failure noSpaceForSetup(std::uintmax_t available);
    // Creates the data root (private), and removes what killed commands left in it.
    void openDataRoot() const;
    // The preparation's own steps, from the package to the "runtime-ready" marker.
    void buildEnvironment() const;
    // The prefix created and set to Windows 10.
    void bootWindows() const;
    // Unpacks the verified package archive into a staging folder and moves its frameworks into
    // place; the staging folder goes on every way out.
    void unpackPackage(const path& archive) const;
    // Writes the chosen game settings into the prefix's registry through the engine's `reg`,
    // when it was given something else last. Only while no session runs: the Mac driver reads
    // them when a program starts.
    void giveGameSettings() const;
    // The Steam installer, when steam.exe is missing; Steam is not opened.
    void installSteamClient(bool hud) const;

    // A reset that a killed or failed command left: undone while its items were still being
    // set aside (none is returned), otherwise finished. Returns what came back of a finished one.
    std::optional<std::vector<std::string>> resumeReset(bool hud) const;
    // Adds to the journal, and returns, what a reset keeps that is still in the prefix and the
    // journal does not name: items of the kept kinds, the Steam libraries Steam's list names
    // and what links in the kept items lead to, inside the prefix. Throws Failure, before
    // anything moves, for what it cannot keep.
    std::vector<std::string> gatherKept(ResetJournal& journal) const;
    // Rebuilds (from the "rebuilding" step) and puts everything back; returns what came back.
    // Any failure names the keep folder and what to do.
    std::vector<std::string> finishReset(ResetJournal& journal, bool hud) const;
    // Sets aside what is still in the prefix, puts the prefix aside and builds it again with
    // Steam; then clears where kept items go back.
    void rebuildForReset(ResetJournal& journal, bool hud) const;
    // Moves every item still in the keep folder back into the prefix; returns every item that is
    // back. Throws Failure naming the keep folder when one cannot go back or is in neither place.
    std::vector<std::string> putBack(const ResetJournal& journal) const;
    // Forgets a reset whose items are all back: the journal, then the empty keep folders.
    void closeReset(const ResetJournal& journal) const;

    // Removes what killed commands left in the data root: every "*-staging-*" entry. Only under
    // the exclusive operation lock, where no live command can own one.
    void sweepLeftovers() const;
    // Whether every file of an installed engine has the manifest's digest (a missing file or a
    // code signature that does not verify is a no).
    bool intact(const path& engineFolder, const EngineManifest& manifest) const;
    // Copies the resources' engine into a fresh staging folder, verifies it, adds the dependency
    // links (when `linked`) and moves it to `target` in one step. The staging folder goes on
    // every way out.
    void buildEngine(const path& target, const EngineManifest& manifest, bool linked) const;
    // Gives `engineFolder` the links of "dependency-links.json" into the frameworks; links an
    // earlier run made are kept. Fails, naming it, when a dependency is missing.
    void linkDependencies(const path& engineFolder) const;
    // The environment with `engineFolder` as the engine, so a new engine can be started before
    // the selection names it.
    Environment environmentFor(const path& engineFolder, bool hud, bool optimized) const;

    // This runtime with the runner's logs in `folder`: the report's own check leaves nothing in
    // the data folder.
    Runtime loggingTo(path folder) const;

    path root_;
    path resources_;
    GameProfile profile_;
    Host host_;
    Sources sources_;
    std::optional<path> logs_;
};

} // namespace hollisk
