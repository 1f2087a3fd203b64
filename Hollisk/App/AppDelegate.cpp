#include "App/AppDelegate.h"

#include "Views/NativeWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace hollisk {

AppDelegate::AppDelegate(const Entry& entry, std::optional<QString> preview, Host host,
                         QString executable, UpdateCoordinator::Factory updater, QObject* parent)
    : QObject(parent), profiles_(entry.profiles), preview_(preview.has_value()),
      alerts_([this] { return model_.showLicense() || model_.showDiagnostics(); }),
      model_(entry, std::move(preview),
             LibraryModel::Seams{std::move(host), std::move(executable),
                                 [this](Prompt question) { ask(std::move(question)); },
                                 [](const QString& folder) {
                                     QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                                 }},
             this),
      updates_(&model_, std::move(updater)),
      laterStarts_(profiles_, {model_, updates_, [this] { return questionsOpen_ > 0; },
                               [this](const QString& message, const QString& why) {
                                   tell(message, why, QStringLiteral("OK"));
                               }}) {
    model_.setUpdates(&updates_);
    updates_.setPresenter([this](Prompt prompt) { alerts_.present(std::move(prompt), true); });
    connect(&model_, &LibraryModel::showLicenseChanged, &alerts_, &AlertQueue::showNext);
    connect(&model_, &LibraryModel::showDiagnosticsChanged, &alerts_, &AlertQueue::showNext);
    if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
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
    if (mayQuit()) QCoreApplication::quit();
}

bool AppDelegate::mayQuit() {
    if (!permitTermination()) return false;
    if (model_.busy()) {
        tell(QStringLiteral("Setup is still working"),
             QStringLiteral("Let this step finish before closing Vantry. You can minimize this "
                            "window while you wait."),
             QStringLiteral("Keep working"));
        return false;
    }
    return true;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The system's request to quit (the Dock's Quit, logging out) asks as the menu's Quit does,
    // before the application closes its windows; refused, nothing closes.
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit || mayQuit())
        return false;
    event->ignore();
    return true;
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
    if constexpr (native::available) return native::showAboutPanel();
    tell(QStringLiteral("Vantry"),
         QStringLiteral("Version ") + QCoreApplication::applicationVersion(), QStringLiteral("OK"));
}

void AppDelegate::answer(bool confirmed) {
    alerts_.answer(confirmed);
}

void AppDelegate::presentAlertsWith(AlertRunner run) {
    alertRunner_ = std::move(run);
    connect(
        &alerts_, &AlertQueue::alertRequested, this,
        [this](const Prompt& prompt) { answer(alertRunner_(prompt)); }, Qt::QueuedConnection);
}

void AppDelegate::ask(Prompt question) {
    ++questionsOpen_;
    question.reply = [this, reply = std::move(question.reply)](bool confirmed) {
        --questionsOpen_;
        if (reply) reply(confirmed);
    };
    alerts_.present(std::move(question), false);
}

void AppDelegate::answerLaterStarts(SingleInstance& instance) {
    instance.setOpenHandler(
        [this](const SingleInstance::OpenRequest& request) { return laterStarts_.open(request); });
}

void AppDelegate::tell(const QString& message, const QString& informative, const QString& button) {
    alerts_.present({.message = message, .informative = informative, .confirm = button}, false);
}

} // namespace hollisk
