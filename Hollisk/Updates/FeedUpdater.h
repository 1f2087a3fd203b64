#pragma once

#include "Core/FileLock.h"
#include "Updates/Appcast.h"
#include "Updates/Updater.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace hollisk {

// What the feed updater needs to know of this copy of Vantry.
struct FeedSettings {
    QString feedURL;              // the appcast's https address; empty when updates are not set up
    QString publicKey;            // base64 of the Ed25519 key the archives are signed with
    QString version;              // this build's version, compared with the update's own
    std::filesystem::path bundle; // the installed application bundle
    std::vector<std::string> arguments; // this program's, for the copy started after an update

    // The release settings of this build, the bundle this program runs from (and the version
    // its Info.plist states) and this program's arguments.
    static FeedSettings compiledIn();
};

// The updater where Sparkle does not exist: it reads an appcast over https, takes only a
// newer version, downloads its archive to a side file, checks its Ed25519 signature, unpacks
// it beside the bundle, checks the unpacked tree and that the version inside is newer than
// ours, asks the user, and, when the delegate lets the relaunch go ahead, exchanges the two
// bundles in one step and starts the new one with our arguments; the new copy removes the old
// one when it starts. "Later" puts it in place when Vantry quits. Network and disk work runs on a
// worker thread; everything the delegate sees happens on the main thread.
class FeedUpdater : public QObject, public Updater {
    Q_OBJECT

  public:
    // `terminate` ends this program once the new one runs.
    FeedUpdater(UpdaterDelegate& delegate, Presenter present, FeedSettings settings,
                std::function<void()> terminate);
    ~FeedUpdater() override;

    void start() override;
    void checkForUpdates() override;
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool automatic) override;
    bool sessionInProgress() const override { return session_; }
    bool hasFeed() const override { return configured(); }
    Observation observeCanCheck(Observer observer) override;
    Observation observeAutomatic(Observer observer) override;

    // Where an update is downloaded and unpacked: a hidden folder beside the bundle.
    std::filesystem::path staging() const;

  private:
    using Observers = std::vector<std::weak_ptr<Observer>>;
    static Observation observe(Observers& observers, Observer observer);
    static void notify(Observers& observers);

    // Held by the copy of Vantry that is updating; beside the staging folder, not in it.
    std::filesystem::path stagingLockFile() const;
    bool configured() const;
    void checkIfDue();
    void begin(UpdateCheck kind);
    void lookUp();
    void found(const AppcastItem& item);
    // Removes a staging folder that we made (a real folder of ours that no one else may write
    // to); false, touching nothing, when something else is in its place.
    bool removeOwnStaging() const;
    // Creates the staging folder afresh, ours alone: one we left is removed, anything else
    // (another user's, open to others, a link) is refused.
    void makeStaging() const;
    void prepare(const AppcastItem& item);
    void ready(const std::filesystem::path& staged, const QString& displayVersion);
    void relaunchWhenAllowed(const std::filesystem::path& staged);
    void install(const std::filesystem::path& staged);
    // The new copy is in place but did not start: the user must open it.
    void installedWithoutRelaunch(const QString& reason);
    void abort(const QString& description);
    void finish(const std::optional<UpdateError>& error);
    // Runs `work` on the worker thread; its failure aborts the update on the main thread.
    void inBackground(std::function<void()> work);
    void setSession(bool session);

    UpdaterDelegate& delegate_;
    Presenter present_;
    FeedSettings settings_;
    std::function<void()> terminate_;
    bool started_ = false;
    bool session_ = false;
    UpdateCheck kind_ = UpdateCheck::background;
    std::unique_ptr<FileLock> stagingLock_;
    bool keepStaging_ = false; // the old copy, swapped out, stays for the new copy to remove
    std::optional<std::filesystem::path> waiting_; // the staged bundle of a postponed update
    Observers canCheckObservers_;
    Observers automaticObservers_;
    QTimer schedule_;
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
};

} // namespace hollisk
