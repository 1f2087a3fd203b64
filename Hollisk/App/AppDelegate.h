#pragma once

#include "App/AlertQueue.h"
#include "App/LaterStarts.h"
#include "App/LibraryModel.h"
#include "App/SingleInstance.h"
#include "App/UpdateCoordinator.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace hollisk {

// Owns the model and the update coordinator, and decides, for the window, whether it may close
// and the program may quit: never while a child command works or an update waits for a game.
// Messages and questions reach the modal alert through the alert queue, one at a time: the
// window's own, which answers through answer(), or the platform's (presentAlertsWith); the
// updater's wait until no sheet is open either.
class AppDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window is given its delegate.")
    Q_PROPERTY(hollisk::LibraryModel* model READ modelObject CONSTANT)
    Q_PROPERTY(QVariantList games READ games CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(hollisk::AlertQueue* alerts READ alertsObject CONSTANT)
    // Whether the window shows the alerts itself (Alert.qml) rather than the platform's.
    Q_PROPERTY(bool windowAlerts READ windowAlerts CONSTANT)

  public:
    // `updater` makes the software-update framework's updater (a test passes its own).
    AppDelegate(const Entry& entry, std::optional<QString> preview, Host host, QString executable,
                UpdateCoordinator::Factory updater = makeStandardUpdater,
                QObject* parent = nullptr);

    LibraryModel& model() { return model_; }
    UpdateCoordinator& updates() { return updates_; }
    LibraryModel* modelObject() { return &model_; }
    AlertQueue* alertsObject() { return &alerts_; }
    QVariantList games() const;
    QString footer() const;
    bool windowAlerts() const { return !alertRunner_; }

    // The answer to the alert on screen, from a modal alert of the platform's own.
    using AlertRunner = std::function<bool(const Prompt& prompt)>;
    // Shows every alert with `run` instead of the window's, before the window is made: the queue
    // hands it the alert once control is back in the event loop, so an alert never runs
    // inside the operation that asked for it.
    void presentAlertsWith(AlertRunner run);

    // Answers the later starts that reach this window's one-window claim (LaterStarts).
    void answerLaterStarts(SingleInstance& instance);

    Q_INVOKABLE bool windowShouldClose();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void about();
    Q_INVOKABLE void answer(bool confirmed);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // False, after telling the user, while an update waits for a game session to end.
    bool permitTermination();
    // False, after telling the user, while an update waits or a step works.
    bool mayQuit();
    void ask(Prompt question);
    void tell(const QString& message, const QString& informative, const QString& button);
    std::vector<GameProfile> profiles_;
    bool preview_;
    AlertQueue alerts_; // before the model, whose questions it shows
    AlertRunner alertRunner_;
    int questionsOpen_ = 0; // the model's questions not yet answered
    LibraryModel model_;
    UpdateCoordinator updates_;
    LaterStarts laterStarts_;
};

} // namespace hollisk
