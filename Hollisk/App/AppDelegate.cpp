#include "AppDelegate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace hollisk {

AppDelegate::AppDelegate(const Entry& entry, std::optional<QString> preview, Host host,
                         QString executable, Updates::Factory updater, QObject* parent)
    : QObject(parent), profiles_(entry.profiles), preview_(preview.has_value()),
      model_(entry, std::move(preview),
             LibraryModel::Seams{
                 std::move(host), std::move(executable),
                 [this](const Question& q, std::function<void(bool)> reply) {
                     ask(q, std::move(reply));
                 },
                 [](const QString& folder) {
                     QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                 }},
             this),
      updates_(&model_, std::move(updater)) {
    model_.setUpdates(&updates_);
    connect(&updates_, &Updates::alertRequested, this,
            [this](const QString& message, const QString& informative) {
                tell(message, informative, QStringLiteral("OK"));
            });
}

QVariantList AppDelegate::games() const {
    QVariantList list;
    for (const auto& profile : profiles_)
        list.push_back(QVariantMap{{"id", QString::fromStdString(profile.id)},
                                   {"title", QString::fromStdString(profile.title)}});
    return list;
}

QString AppDelegate::footer() const {
    return preview_ ? QStringLiteral("DESIGN PREVIEW")
                    : QStringLiteral("VERSION ") + QCoreApplication::applicationVersion();
}

bool AppDelegate::windowShouldClose() {
    if (model_.busy()) {
        tell(QStringLiteral("Setup is still working"),
             QStringLiteral("Let this step finish before closing. You can minimize the window "
                            "while you wait."),
             QStringLiteral("OK"));
        return false;
    }
    // Closing the window ends the program, and there is no Dock icon to bring a window back.
    return permitTermination();
}

void AppDelegate::quit() {
    if (!permitTermination()) return;
    if (model_.busy()) {
        tell(QStringLiteral("Setup is still working"),
             QStringLiteral("Let this step finish before closing Vantry. You can minimize this "
                            "window while you wait."),
             QStringLiteral("Keep working"));
        return;
    }
    QCoreApplication::quit();
}

bool AppDelegate::permitTermination() {
    if (updates_.permitTermination()) return true;
    tell(QStringLiteral("Finish playing before updating"),
         QStringLiteral("Save and close your game and Steam. Vantry will keep the update ready "
                        "for you."),
         QStringLiteral("OK"));
    return false;
}

void AppDelegate::about() {
    tell(QStringLiteral("Vantry"),
         QStringLiteral("Version ") + QCoreApplication::applicationVersion(), QStringLiteral("OK"));
}

void AppDelegate::answer(bool confirmed) {
    auto reply = std::exchange(pendingReply_, nullptr);
    if (reply) reply(confirmed);
}

void AppDelegate::ask(const Question& question, std::function<void(bool)> reply) {
    pendingReply_ = std::move(reply);
    emit alertRequested(question.message, question.informative, question.confirm, question.cancel,
                        question.confirmIsDefault);
}

void AppDelegate::tell(const QString& message, const QString& informative,
                       const QString& button) {
    pendingReply_ = nullptr;
    emit alertRequested(message, informative, button, QString(), true);
}

} // namespace hollisk
