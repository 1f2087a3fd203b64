#pragma once

#include "Updates/Prompt.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// What the application reads of an update the updater found.
struct UpdateItem {
    QString displayVersion; // the version as people read it, e.g. "1.2"
};

// An error as the software-update framework reports and accepts it.
struct UpdateError {
    QString domain;
    int code = 0;
    QString description;
};

// Whether the user asked for a check or the updater checks on its own schedule.
enum class UpdateCheck { userInitiated, background };

// The six decisions the application answers for its updater, always on the main thread.
class UpdaterDelegate {
  public:
    virtual ~UpdaterDelegate() = default;
    // None allows the check; an error refuses it.
    virtual std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheck check) = 0;
    // True keeps `install` (which installs the ready update and relaunches) for later.
    virtual bool shouldPostponeRelaunch(std::function<void()> install) = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbort(const UpdateError& error) = 0;
    virtual void didFinishUpdateCycle(UpdateCheck check,
                                      const std::optional<UpdateError>& error) = 0;
    // The user chose to install the ready update when Vantry quits.
    virtual void willInstallOnQuit(const UpdateItem& item) { (void)item; }
    // What the window shows now, as arguments for the copy started after an update ("--game",
    // its id, "--data-root", its folder): a later start may have switched it since this program
    // started. None keeps this program's own arguments.
    virtual std::vector<std::string> relaunchArguments() const { return {}; }
};

// The standard updater controller of a software-update framework, reduced to what the
// application uses of it. Created without starting.
class Updater {
  public:
    // Keeps a change observer registered for as long as it lives.
    using Observation = std::shared_ptr<void>;
    // Called once at once and then after every change, possibly on another thread.
    using Observer = std::function<void()>;

    virtual ~Updater() = default;
    virtual void start() = 0;
    // A user-initiated check, with the updater's own user interface.
    virtual void checkForUpdates() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatic) = 0;
    virtual bool sessionInProgress() const = 0;
    // Whether this build names an update feed at all; without one it never can check.
    virtual bool hasFeed() const { return true; }
    virtual Observation observeCanCheck(Observer observer) = 0;
    virtual Observation observeAutomatic(Observer observer) = 0;
};

// Where an updater without a user interface of its own shows its prompts.
using Presenter = std::function<void(Prompt prompt)>;

// The platform's standard updater: Sparkle on macOS, the feed updater elsewhere.
std::unique_ptr<Updater> makeStandardUpdater(UpdaterDelegate& delegate, Presenter present);

} // namespace hollisk
