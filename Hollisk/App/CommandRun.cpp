#include "App/CommandRun.h"

#include "App/ChildCommand.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hollisk {

CommandRun::CommandRun(QObject* parent) : QObject(parent) {
    progressTimer_.setInterval(250);
    connect(&progressTimer_, &QTimer::timeout, this, &CommandRun::readProgress);
}

void CommandRun::start(Action action, const QString& executable, const QStringList& arguments,
                       std::filesystem::path downloads) {
    setBusy(true);
    setActivity(textsOf(action)->working);
    downloads_ = std::move(downloads);
    // Whole seconds: some file systems keep times no finer, and the command writes its first
    // progress well after it starts, never before.
    started_ =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
    auto* child = new ChildCommand(this);
    connect(child, &ChildCommand::printed, this, [this](const QString& text) {
        // Appended, not replaced: the sheet's rows grow with the chunk alone.
        details_ += text;
        outputLines_.append(text);
        setActivity(ChildCommand::activityAfter(text, activity_));
    });
    connect(child, &ChildCommand::finished, this, [this, action, child](int status) {
        setBusy(false);
        setActivity({});
        emit finished(action, status, child->output()); // it deletes itself
    });
    child->start(executable, arguments);
}

void CommandRun::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    // A command's setup downloads are watched while it works.
    if (busy)
        progressTimer_.start();
    else
        progressTimer_.stop();
    progress_.reset();
    emit progressChanged();
    emit busyChanged();
}

void CommandRun::setActivity(const QString& activity) {
    if (activity == activity_) return;
    activity_ = activity;
    emit activityChanged();
}

void CommandRun::setDetails(const QString& details) {
    if (details == details_) return;
    details_ = details;
    outputLines_.reset(details);
    emit detailsChanged();
}

void CommandRun::copyDetails() const {
    QGuiApplication::clipboard()->setText(details_);
}

void CommandRun::readProgress() {
    const auto fraction = progress_.fraction();
    const auto text = progress_.text();
    progress_.observe(downloads_, DownloadProgress::Clock::now(), started_);
    if (progress_.fraction() != fraction || progress_.text() != text) emit progressChanged();
}

QVariant CommandRun::progress() const {
    const auto fraction = progress_.fraction();
    return fraction ? QVariant(*fraction) : QVariant();
}

} // namespace hollisk
