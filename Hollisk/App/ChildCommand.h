#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace hollisk {

// One child command of the window: the process, its merged output decoded as it arrives, and
// the progress markers it prints. It deletes itself after `finished`.
class ChildCommand : public QObject {
    Q_OBJECT

  public:
    explicit ChildCommand(QObject* parent);
    // Connect to the signals first: a program that cannot start finishes at once.
    void start(const QString& executable, const QStringList& arguments);

    // Everything the command printed so far.
    const QString& output() const { return output_; }

    // What the window's working label says after a chunk holding one of the command's markers
    // (the opening words of its progress lines, Core/ProgressLines.h); `current` when the chunk
    // holds none. Markers are looked for in each chunk on its own.
    static QString activityAfter(const QString& chunk, const QString& current);

  signals:
    // Text decoded from a read. The output is decoded as one text, so a character split between
    // two reads arrives whole with the later one.
    void printed(const QString& text);
    // The exit status, -1 for a crash; the output of a program that could not start is the
    // reason.
    void finished(int status);

  private:
    void read();
    void decode(const QByteArray& bytes);
    void end(int status);

    QProcess process_;
    QByteArray pending_; // the start of a character the next read completes
    QString output_;
    bool ended_ = false;
};

} // namespace hollisk
