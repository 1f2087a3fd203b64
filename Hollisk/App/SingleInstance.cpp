#include "App/SingleInstance.h"

#include "App/LogCategories.h"
#include "Core/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>

namespace hollisk {

namespace {

const QByteArray activateMessage = "activate";
const QByteArray openMessage = "open ";
// Far above any real request: a path is at most a few kilobytes.
constexpr qint64 largestLine = 64 * 1024;

// Connects to the running window. It may still be starting: it holds the lock before it
// listens, so the socket is given a few seconds to appear.
bool connectTo(QLocalSocket& peer, const QString& socket) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        peer.connectToServer(socket);
        if (peer.waitForConnected(500)) return true;
        peer.abort();
        QThread::msleep(100);
    }
    return false;
}

// Sends one line to the running window; with `awaitReply`, returns its answer line.
std::optional<QByteArray> send(const QString& socket, const QByteArray& line, bool awaitReply) {
    QLocalSocket peer;
    if (!connectTo(peer, socket)) return std::nullopt;
    peer.write(line + '\n');
    if (!peer.waitForBytesWritten(2000)) return std::nullopt;
    if (!awaitReply) {
        peer.disconnectFromServer();
        return QByteArray();
    }
    QElapsedTimer waited;
    waited.start();
    while (!peer.canReadLine() && waited.elapsed() < 20000)
        if (!peer.waitForReadyRead(1000) && peer.state() != QLocalSocket::ConnectedState) break;
    if (!peer.canReadLine()) return std::nullopt;
    return peer.readLine(largestLine).trimmed();
}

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

QByteArray encode(const SingleInstance::OpenRequest& request) {
    QJsonObject object{{QStringLiteral("game"), request.game}};
    if (request.dataRoot) object.insert(QStringLiteral("dataRoot"), *request.dataRoot);
    return openMessage + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text a command line could carry: no control characters (a NUL would cut the path that the
// system sees short of the one the window checked).
bool plainText(const QString& text) {
    return std::ranges::none_of(text,
                                [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A request as the peer wrote it: no more is taken on trust than its shape; what it names is
// the window's to check.
std::optional<SingleInstance::OpenRequest> decode(const QByteArray& json) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const auto object = document.object();
    if (!object.value(QStringLiteral("game")).isString()) return std::nullopt;
    SingleInstance::OpenRequest request{object.value(QStringLiteral("game")).toString(), {}};
    if (object.contains(QStringLiteral("dataRoot"))) {
        if (!object.value(QStringLiteral("dataRoot")).isString()) return std::nullopt;
        request.dataRoot = object.value(QStringLiteral("dataRoot")).toString();
    }
    if (!plainText(request.game) || (request.dataRoot && !plainText(*request.dataRoot)))
        return std::nullopt;
    return request;
}

} // namespace

SingleInstance::SingleInstance(FileDescriptor lock, QObject* parent)
    : QObject(parent), lock_(std::move(lock)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // A peer that never finishes its line is not waited for.
            QTimer::singleShot(10000, peer, [peer] { peer->abort(); });
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > largestLine) peer->abort();
                    return;
                }
                const QByteArray line = peer->readLine(largestLine + 1).trimmed();
                const QPointer<QLocalSocket> alive(peer);
                const auto answer = handle(line);
                if (!alive) return;
                if (answer) {
                    peer->write(*answer + '\n');
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
        }
    });
}

std::optional<QByteArray> SingleInstance::handle(const QByteArray& line) {
    if (line == activateMessage) {
        emit activationRequested();
        return std::nullopt;
    }
    if (!line.startsWith(openMessage)) return std::nullopt;
    emit activationRequested();
    const auto request = decode(line.mid(openMessage.size()));
    QString refusal = QStringLiteral("Vantry could not read what to open.");
    if (request) refusal = openHandler_ ? openHandler_(*request) : QString();
    if (refusal.isEmpty()) return QByteArray("ok");
    return "refused " + refusal.simplified().toUtf8();
}

SingleInstance::Place SingleInstance::placeIn(const QString& folder, const QString& shortFolder,
                                              std::size_t longest) {
    if (folder.isEmpty()) return {};
    const QDir inside(folder);
    Place place{inside.filePath(QStringLiteral("Vantry.window.lock")),
                inside.filePath(QStringLiteral("Vantry.window.socket"))};
    if (std::size_t(QFile::encodeName(place.socket).size()) <= longest) return place;
    const QByteArray name =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    place.socket = QDir(shortFolder)
                       .filePath(QStringLiteral("Vantry-%1.socket").arg(QString::fromLatin1(name)));
    return place;
}

std::pair<SingleInstance::Role, std::unique_ptr<SingleInstance>>
SingleInstance::claim(const Place& place, std::chrono::milliseconds waitForRelease,
                      const std::optional<OpenRequest>& request) {
    // Never a file in the working folder.
    if (place.lockFile.isEmpty() || place.socket.isEmpty()) return {Role::first, nullptr};
    const QByteArray lockFile = QFile::encodeName(place.lockFile);
    std::error_code ignored; // a folder that cannot be made fails the open below
    std::filesystem::create_directories(std::filesystem::path(lockFile.constData()).parent_path(),
                                        ignored);
    FileDescriptor lock(::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) return {Role::first, nullptr};
    if (!lockWithin(lock.get(), waitForRelease)) {
        if (errno != EWOULDBLOCK) return {Role::first, nullptr};
        if (waitForRelease.count() > 0) {
            std::fprintf(stderr, "The copy of Vantry this one replaces has not quit; this one "
                                 "opens its own window.\n");
            return {Role::first, nullptr};
        }
        const auto answer =
            send(place.socket, request ? encode(*request) : activateMessage, request.has_value());
        if (!answer) {
            std::fprintf(stderr, "Vantry is already open, but its window did not answer. Quit "
                                 "it (or end it in Activity Monitor), then open Vantry again.\n");
            return {Role::refused, nullptr};
        }
        if (answer->startsWith("refused ")) {
            std::fprintf(stderr, "%s\n", answer->mid(8).constData());
            return {Role::refused, nullptr};
        }
        return {Role::forwarded, nullptr};
    }
    // Unreachable, the window must not keep the lock: every later start would wait for it in
    // vain. It goes on alone, and so will they.
    const auto alone = [&](const QString& why) {
        qCWarning(lcSingleWindow).noquote()
            << "Vantry could not listen for later starts at" << place.socket << "(" + why + ");"
            << "this window goes on alone.";
        return std::pair{Role::first, std::unique_ptr<SingleInstance>()};
    };
    const QString socketFolder = QFileInfo(place.socket).path();
    if (socketFolder != QFileInfo(place.lockFile).path()) {
        // A short folder outside the program's own: the user's alone, or not used.
        try {
            claimPrivateFolder(QFile::encodeName(socketFolder).toStdString());
        } catch (const std::exception& error) {
            return alone(QString::fromLocal8Bit(error.what()));
        }
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock)));
    // Holding the lock, any socket file left is a crashed window's.
    QLocalServer::removeServer(place.socket);
    instance->server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!instance->server_.listen(place.socket)) return alone(instance->server_.errorString());
    return {Role::first, std::move(instance)};
}

} // namespace hollisk
