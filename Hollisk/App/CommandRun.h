#pragma once

#include "App/ActionTexts.h"
#include "App/DownloadProgress.h"
#include "App/OutputLines.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <filesystem>

namespace hollisk {

class ChildCommand;

// The window's one child command at a time: whether it works, the main button's label for it,
// its output (kept after it ends, as the details of a failure), and how far its setup download
// is.
class CommandRun : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(hollisk::OutputLines* outputLines READ outputLinesObject CONSTANT)
    Q_PROPERTY(QVariant progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

  public:
    explicit CommandRun(QObject* parent = nullptr);

    // Runs `action` as `executable` with `arguments`; the progress files in `downloads` written
    // from now on are its setup downloads'. Connect to `finished` first.
    void start(Action action, const QString& executable, const QStringList& arguments,
               std::filesystem::path downloads);

    bool busy() const { return busy_; }
    QString activity() const { return activity_; }
    QString details() const { return details_; }
    void setDetails(const QString& details);
    // The details as rows for the diagnostics sheet, which follows them as output arrives.
    const OutputLines& outputLines() const { return outputLines_; }
    OutputLines* outputLinesObject() { return &outputLines_; }
    // Puts the whole details on the clipboard.
    Q_INVOKABLE void copyDetails() const;
    // How far a setup download of the command is: 0...1 once its size is known.
    QVariant progress() const;
    QString progressText() const { return progress_.text(); }

  signals:
    void busyChanged();
    void activityChanged();
    void detailsChanged();
    void progressChanged();
    // The command ended: busy no longer, with its exit status and whole output.
    void finished(hollisk::Action action, int status, const QString& output);

  private:
    void setBusy(bool busy);
    void setActivity(const QString& activity);
    void readProgress();

    bool busy_ = false;
    QString activity_;
    QString details_;
    OutputLines outputLines_;
    DownloadProgress progress_;
    std::filesystem::path downloads_;
    // When the command started: older progress files are a killed command's.
    std::filesystem::file_time_type started_{};
    QTimer progressTimer_;
};

} // namespace hollisk
