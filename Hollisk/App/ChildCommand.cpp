#include "App/ChildCommand.h"

#include "Core/ProgressLines.h"
#include "Core/Utf8.h"

#include <utility>

namespace hollisk {

ChildCommand::ChildCommand(QObject* parent) : QObject(parent) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process_, &QProcess::readyRead, this, &ChildCommand::read);
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus how) {
        read(); // whatever arrived with the exit
        // A character the exit cut short shows as a replacement character.
        decode(std::exchange(pending_, {}));
        end(how == QProcess::CrashExit ? -1 : code);
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError what) {
        if (what != QProcess::FailedToStart) return;
        output_ = process_.errorString();
        end(1);
    });
}

void ChildCommand::start(const QString& executable, const QStringList& arguments) {
    process_.start(executable, arguments);
}

QString ChildCommand::activityAfter(const QString& chunk, const QString& current) {
    static const std::pair<const char*, const char*> markers[] = {
        {progress::downloadingPackage, "Downloading game components…"},
        {progress::preparingWindows, "Preparing your Mac for play…"},
        {progress::downloadingSteam, "Installing Steam…"},
        {progress::checkingGame, "Checking your game…"},
        {progress::keepingGame, "Keeping your game and saves…"},
        {progress::reinstallingWindows, "Reinstalling Windows and Steam…"},
        {progress::puttingGameBack, "Putting your game and saves back…"},
    };
    for (const auto& [marker, activity] : markers)
        if (chunk.contains(QString::fromUtf8(marker))) return QString::fromUtf8(activity);
    return current;
}

void ChildCommand::read() {
    QByteArray bytes = pending_ + process_.readAll();
    const auto complete = static_cast<qsizetype>(
        completeLength(std::string_view(bytes.constData(), size_t(bytes.size()))));
    pending_ = bytes.sliced(complete);
    bytes.truncate(complete);
    decode(bytes);
}

void ChildCommand::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    const QString text = QString::fromUtf8(bytes);
    output_ += text;
    emit printed(text);
}

void ChildCommand::end(int status) {
    if (ended_) return;
    ended_ = true;
    emit finished(status);
    deleteLater();
}

} // namespace hollisk
