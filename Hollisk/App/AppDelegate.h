#pragma once

#include "LibraryModel.h"
#include "Updates.h"

#include <QObject>
#include <QVariantList>
#include <deque>
#include <functional>
#include <optional>

namespace hollisk {

// Owns the model and the update coordinator, and decides, for the window, whether it may close
// and the program may quit: never while a child command works or an update waits for a game.
// Messages and questions reach the window's modal alert through alertRequested, one at a time
// (the window answers through answer()); the updater's wait until no sheet is open either.
class AppDelegate : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* model READ modelObject CONSTANT)
    Q_PROPERTY(QVariantList games READ games CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    // `updater` makes the software-update framework's updater (a test passes its own).
    AppDelegate(const Entry& entry, std::optional<QString> preview, Host host, QString executable,
                Updates::Factory updater = makeStandardUpdater, QObject* parent = nullptr);

    LibraryModel& model() { return model_; }
    Updates& updates() { return updates_; }
    QObject* modelObject() { return &model_; }
    QVariantList games() const;
    QString footer() const;

    Q_INVOKABLE bool windowShouldClose();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void about();
    Q_INVOKABLE void answer(bool confirmed);

signals:
    void alertRequested(const QString& message, const QString& informative,
                        const QString& confirmText, const QString& cancelText,
                        bool confirmIsDefault);

private:
    // False, after telling the user, while an update waits for a game session to end.
    bool permitTermination();
    void ask(const Question& question, std::function<void(bool)> reply);
    void tell(const QString& message, const QString& informative, const QString& button);
    void present(Prompt prompt, bool waitsForSheets);
    // Shows the first queued prompt that may show now, unless the alert is open.
    void showNext();

    struct Queued {
        Prompt prompt;
        bool waitsForSheets;
    };

    std::vector<GameProfile> profiles_;
    bool preview_;
    LibraryModel model_;
    Updates updates_;
    std::deque<Queued> queued_;
    bool alertOpen_ = false;
    std::function<void(bool)> pendingReply_;
};

} // namespace hollisk
