#pragma once

#include "Base/FileDescriptor.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace hollisk {

// One window per user, as Mac apps behave: the first start holds a lock and listens on a local
// socket; a later start finds the lock held, asks the first to come forward (and, when its
// command line names a game or data folder, to open that), and ends. The lock is the kernel's,
// so a crashed window leaves none.
//
// On the socket, one line from the later start: "activate", or "open " and a JSON object
// {"game": id, "dataRoot": folder (absolute, optional)}; an open request gets one line back,
// "ok" or "refused " and why.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    // This start's role, after `claim`.
    enum class Role { first, forwarded, refused };

    // What a later start's command line named: the game, and its data folder as a full path.
    struct OpenRequest {
        QString game;
        std::optional<QString> dataRoot;
    };
    // Answers an open request: empty once the window shows it, else why it cannot.
    using OpenHandler = std::function<QString(const OpenRequest&)>;

    // Where a user's window keeps its lock and its socket.
    struct Place {
        QString lockFile;
        QString socket;
    };
    // Both in `folder` (the program's own), unless the socket's path is longer than `longest`
    // (the host's longestSocketPath: 103 bytes on macOS, 106 on Linux; a home folder can be
    // longer): then the socket has a short name made from `folder` in `shortFolder`, a private
    // folder of the user's with a short path. Every start that names the same folders finds
    // the same place.
    static Place placeIn(const QString& folder, const QString& shortFolder, std::size_t longest);

    // Takes the first start's role, or hands over to the running one. A place that cannot
    // hold the lock or the socket leaves this start alone, with the lock released and the
    // reason on standard error: a second window is better than none, and a later start must
    // not find a lock whose window it cannot reach. With `waitForRelease`, a held lock is
    // waited for that long instead (the copy started after an update waits for the one it
    // replaces to quit); still held then, this start goes on alone rather than hand over to a
    // window that should be gone. With `request`, the running window is asked to open it; a
    // refusal is printed on standard error (role `refused`), and so is a window that holds
    // the lock but does not answer.
    static std::pair<Role, std::unique_ptr<SingleInstance>>
    claim(const Place& place,
          std::chrono::milliseconds waitForRelease = std::chrono::milliseconds::zero(),
          const std::optional<OpenRequest>& request = std::nullopt);

    // Who answers open requests; without one they only bring the window forward.
    void setOpenHandler(OpenHandler handler) { openHandler_ = std::move(handler); }

  signals:
    // A later start asked for the window.
    void activationRequested();

  private:
    SingleInstance(FileDescriptor lock, QObject* parent = nullptr);
    // One whole line from a later start; the answer to write back, if any.
    std::optional<QByteArray> handle(const QByteArray& line);

    FileDescriptor lock_;
    QLocalServer server_;
    OpenHandler openHandler_;
};

} // namespace hollisk
