#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>

namespace hollisk {

namespace {

const QByteArray activateMessage = "activate\n";

// Asks the running window to come forward. It may still be starting: it holds the lock before
// it listens, so the socket is given a few seconds to appear.
bool forward(const QString& socket) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QLocalSocket peer;
        peer.connectToServer(socket);
        if (peer.waitForConnected(500)) {
            peer.write(activateMessage);
            const bool sent = peer.waitForBytesWritten(2000);
            peer.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

SingleInstance::SingleInstance(FileDescriptor lock, QObject* parent)
    : QObject(parent), lock_(std::move(lock)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains(activateMessage.trimmed())) emit activationRequested();
            });
        }
    });
}

namespace {

// Takes the lock, waiting up to `wait` for its holder to let go.
bool lockWithin(int fd, std::chrono::milliseconds wait) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK || waited.elapsed() >= wait.count()) return false;
        QThread::msleep(50);
    }
}

} // namespace

std::pair<SingleInstance::Role, std::unique_ptr<SingleInstance>>
SingleInstance::claim(const QString& folder, std::chrono::milliseconds waitForRelease) {
    if (folder.isEmpty()) return {Role::first, nullptr}; // never a file in the working folder
    const QString lockFile = QDir(folder).filePath(QStringLiteral("Vantry.window.lock"));
    const QString socket = QDir(folder).filePath(QStringLiteral("Vantry.window.socket"));
    FileDescriptor lock(
        ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) return {Role::first, nullptr};
    if (!lockWithin(lock.get(), waitForRelease)) {
        if (errno != EWOULDBLOCK) return {Role::first, nullptr};
        if (waitForRelease.count() > 0) {
            std::fprintf(stderr, "The copy of Vantry this one replaces has not quit; this one "
                                 "opens its own window.\n");
            return {Role::first, nullptr};
        }
        if (!forward(socket))
            std::fprintf(stderr, "Vantry is already open, but its window did not answer.\n");
        return {Role::forwarded, nullptr};
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock)));
    // Holding the lock, any socket file left is a crashed window's.
    QLocalServer::removeServer(socket);
    instance->server_.setSocketOptions(QLocalServer::UserAccessOption);
    instance->server_.listen(socket);
    return {Role::first, std::move(instance)};
}

} // namespace hollisk
