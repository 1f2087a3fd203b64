#pragma once

#include "Core/Runtime.h"
#include "Core/UpdateLease.h"
#include "Updates/Updater.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hollisk {

class LibraryModel;

// The application's side of its own updates. It mirrors the updater's state for the settings
// page and, as the updater's delegate, lets an update be checked for or installed only while
// no game session is alive and the window is not working: replacing the application would cut
// off Wine, Steam and the game. While an update installs it holds the update lease
// exclusively, so every command fails at its start and the model starts none.
class UpdateCoordinator : public QObject, private UpdaterDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update coordinator is made by the window's delegate.")
    Q_PROPERTY(bool automatic READ automatic NOTIFY automaticChanged)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    // This build names no update feed: it can never check, and its automatic checks are off.
    Q_PROPERTY(bool feedMissing READ feedMissing CONSTANT)

  public:
    using Factory = std::function<std::unique_ptr<Updater>(UpdaterDelegate&, Presenter)>;

    // How often a postponed update looks again whether the sessions have ended.
    static constexpr int retryMilliseconds = 5000;

    // Whether a game's session is alive; it throws when it cannot tell.
    using SessionCheck = std::function<bool(const Runtime&)>;
    // Creates and starts the updater, except in design-preview mode.
    explicit UpdateCoordinator(LibraryModel* model, Factory factory = makeStandardUpdater,
                               QObject* parent = nullptr,
                               SessionCheck sessionAlive = &Runtime::running);
    ~UpdateCoordinator() override;

    bool automatic() const { return automatic_; }
    bool canCheck() const { return canCheck_; }
    QString status() const { return status_; }
    bool installing() const { return installing_; }
    bool feedMissing() const { return feedMissing_; }
    // An update is ready and waits for the sessions to end.
    bool waiting() const { return pending_.has_value(); }

    // A check the user asked for, with the updater's own user interface. Without a feed the
    // window's notice says why nothing can be checked.
    Q_INVOKABLE void check();
    Q_INVOKABLE void setAutomatic(bool automatic);
    // Whether the application may quit now; an update that is about to install takes the gate.
    bool permitTermination();

    // Whether a game session is alive or the window is working. A session that cannot be
    // checked counts as alive: replacing the application under a live one would cut it off.
    bool sessionsActive() const;

    // Where the updater's messages and questions go (the window's alert).
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

  signals:
    void automaticChanged();
    void canCheckChanged();
    void statusChanged();
    void installingChanged();

  private:
    std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheck check) override;
    bool shouldPostponeRelaunch(std::function<void()> install) override;
    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didAbort(const UpdateError& error) override;
    void didFinishUpdateCycle(UpdateCheck check, const std::optional<UpdateError>& error) override;
    void willInstallOnQuit(const UpdateItem& item) override;
    std::vector<std::string> relaunchArguments() const override;

    std::vector<Runtime> allRuntimes() const;
    bool acquireIfIdle();
    void releaseGate();
    void resumeWhenIdle();

    void setAutomaticMirror(bool automatic);
    void setCanCheckMirror(bool canCheck);
    void setStatus(const QString& status);
    void setInstalling(bool installing);

    QPointer<LibraryModel> model_;
    SessionCheck sessionAlive_;
    Presenter presenter_;
    std::unique_ptr<Updater> controller_;
    std::vector<Updater::Observation> observations_;
    std::optional<std::function<void()>> pending_;
    std::unique_ptr<UpdateLease> lease_;
    std::unique_ptr<QTimer> timer_;
    bool automatic_ = false;
    bool canCheck_ = false;
    QString status_;
    bool installing_ = false;
    bool feedMissing_ = false;
    // Failures met again at every retry, logged once.
    mutable bool sessionCheckFailed_ = false;
    bool leaseRefused_ = false;
};

} // namespace hollisk
