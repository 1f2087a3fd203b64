#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace hollisk {

// A message or a question for the user: the model's (closing a session, reusing an earlier
// setup), the delegate's, or an updater's without a user interface of its own. The window
// shows it as its one modal alert and answers through `reply`; it travels whole, to the
// window's alert or the platform's.
struct Prompt {
    Q_GADGET
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString informative MEMBER informative)
    Q_PROPERTY(QString confirm MEMBER confirm)
    Q_PROPERTY(QString cancel MEMBER cancel)
    Q_PROPERTY(bool confirmIsDefault MEMBER confirmIsDefault)
    Q_PROPERTY(bool destructive MEMBER destructive)

  public:
    QString message{};
    QString informative{};
    QString confirm = QStringLiteral("OK"); // the button that goes on
    QString cancel{};                       // the button that does nothing; empty: a message
    bool confirmIsDefault = true;           // which of the two is the default button
    bool destructive = false;               // going on ends something the user may lose
    std::function<void(bool)> reply{};      // called with the answer, if set

    // A message with one button, "OK".
    static Prompt note(QString message, QString informative) {
        return {.message = std::move(message), .informative = std::move(informative)};
    }
};

} // namespace hollisk
