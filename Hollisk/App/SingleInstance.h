#pragma once

#include "FileDescriptor.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace hollisk {

// One window per user, as Mac apps behave: the first start holds a lock and listens on a local
// socket in the user's private runtime folder; a later start finds the lock held, asks the
// first to come forward, and ends. The lock is the kernel's, so a crashed window leaves none.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // This start's role, after `claim`.
    enum class Role { first, forwarded };

    // Takes the first start's role, or hands over to the running one. A folder that cannot
    // hold the lock or the socket leaves this start alone: a second window is better than none.
    // With `waitForRelease`, a held lock is waited for that long instead (the copy started
    // after an update waits for the one it replaces to quit); still held then, this start goes
    // on alone rather than hand over to a window that should be gone.
    static std::pair<Role, std::unique_ptr<SingleInstance>>
    claim(const QString& folder,
          std::chrono::milliseconds waitForRelease = std::chrono::milliseconds::zero());

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    SingleInstance(FileDescriptor lock, QObject* parent = nullptr);

    FileDescriptor lock_;
    QLocalServer server_;
};

} // namespace hollisk
