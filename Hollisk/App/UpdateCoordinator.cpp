#include "App/UpdateCoordinator.h"

#include "App/LibraryModel.h"
#include "App/LogCategories.h"

#include <QCoreApplication>
#include <utility>

namespace hollisk {

namespace {

const QString noFeedText = QStringLiteral(
    "This build of Vantry has no update feed, so it can't check for updates. Get new versions "
    "where you got this one.");
const QString readyText =
    QStringLiteral("Update ready. Save and close your game and Steam; Vantry will then update.");

UpdateError sessionAliveError() {
    return {QStringLiteral("Vantry.Updates"), 1,
            QStringLiteral("Save and close your game and its Steam session before checking for "
                           "updates. Vantry will check again later.")};
}

// Runs `apply` on the main thread if the coordinator still exists then. Observers of the
// updater may be called on any thread.
Updater::Observer onMainThread(QPointer<UpdateCoordinator> self,
                               std::function<void(UpdateCoordinator&)> apply) {
    return [self, apply = std::move(apply)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, apply] {
                if (self) apply(*self);
            },
            Qt::QueuedConnection);
    };
}

} // namespace

UpdateCoordinator::UpdateCoordinator(LibraryModel* model, Factory factory, QObject* parent,
                                     SessionCheck sessionAlive)
    : QObject(parent), model_(model), sessionAlive_(std::move(sessionAlive)),
      status_(QStringLiteral("Checks securely for new versions of Vantry.")) {
    if (!model || model->isPreview()) return;
    controller_ = factory(*this, [this](Prompt prompt) {
        if (presenter_) presenter_(std::move(prompt));
    });
    if (!controller_->hasFeed()) {
        feedMissing_ = true;
        status_ = noFeedText;
    }
    const QPointer<UpdateCoordinator> self(this);
    observations_.push_back(
        controller_->observeCanCheck(onMainThread(self, [](UpdateCoordinator& u) {
            u.setCanCheckMirror(u.controller_->canCheckForUpdates());
        })));
    observations_.push_back(
        controller_->observeAutomatic(onMainThread(self, [](UpdateCoordinator& u) {
            u.setAutomaticMirror(u.controller_->automaticallyChecksForUpdates());
        })));
    controller_->start();
}

UpdateCoordinator::~UpdateCoordinator() {
    // The updater goes first: its work may still call back into this object.
    observations_.clear();
    controller_.reset();
}

void UpdateCoordinator::check() {
    if (feedMissing_) {
        if (model_) model_->setNotice(status_);
        return;
    }
    if (controller_) controller_->checkForUpdates();
}

void UpdateCoordinator::setAutomatic(bool automatic) {
    if (controller_) controller_->setAutomaticallyChecksForUpdates(automatic);
}

bool UpdateCoordinator::permitTermination() {
    const bool gateMatters =
        waiting() || installing_ || (controller_ && controller_->sessionInProgress());
    if (!gateMatters) return true;
    return acquireIfIdle();
}

std::vector<Runtime> UpdateCoordinator::allRuntimes() const {
    std::vector<Runtime> runtimes;
    if (!model_) return runtimes;
    for (const auto& profile : model_->catalog())
        runtimes.push_back(model_->runtimeFor(profile));
    return runtimes;
}

bool UpdateCoordinator::sessionsActive() const {
    if (model_ && model_->busy()) return true;
    if (model_ && model_->launching()) return true;
    for (const auto& runtime : allRuntimes()) {
        try {
            if (sessionAlive_(runtime)) return true;
        } catch (const std::exception& error) {
            // Asked again at every retry: said once.
            if (!std::exchange(sessionCheckFailed_, true))
                qCWarning(lcUpdates) << "A game session could not be checked:" << error.what();
            return true; // the update waits until the sessions can be told to be over
        }
    }
    return false;
}

bool UpdateCoordinator::acquireIfIdle() {
    if (lease_) return true;
    if (model_ && model_->busy()) return false;
    std::unique_ptr<UpdateLease> lease;
    try {
        const auto location =
            model_ ? model_->host().updateLeaseFile() : Host::current().updateLeaseFile();
        lease = std::make_unique<UpdateLease>(true, location);
    } catch (const std::exception& error) {
        // A command holds it, or another copy of Vantry: tried again later, said once.
        if (!std::exchange(leaseRefused_, true))
            qCWarning(lcUpdates) << "The update waits for its lease:" << error.what();
        return false;
    }
    if (sessionsActive()) return false;
    lease_ = std::move(lease);
    setInstalling(true);
    return true;
}

void UpdateCoordinator::releaseGate() {
    pending_.reset();
    timer_.reset();
    setInstalling(false);
    lease_.reset();
}

void UpdateCoordinator::resumeWhenIdle() {
    if (!pending_ || !acquireIfIdle()) return;
    auto install = std::move(*pending_);
    pending_.reset();
    timer_.reset();
    setStatus(QStringLiteral("Installing update…"));
    install();
}

std::optional<UpdateError> UpdateCoordinator::mayPerformUpdateCheck(UpdateCheck) {
    if (sessionsActive()) return sessionAliveError();
    return std::nullopt;
}

bool UpdateCoordinator::shouldPostponeRelaunch(std::function<void()> install) {
    if (acquireIfIdle()) return false;
    pending_ = std::move(install);
    setStatus(readyText);
    if (model_) model_->setNotice(readyText);
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(retryMilliseconds);
    // Queued: the tick may end the timer, which must not happen inside its own signal.
    connect(timer_.get(), &QTimer::timeout, this, &UpdateCoordinator::resumeWhenIdle,
            Qt::QueuedConnection);
    timer_->start();
    return true;
}

void UpdateCoordinator::didFindValidUpdate(const UpdateItem& item) {
    setStatus(QStringLiteral("Vantry ") + item.displayVersion + QStringLiteral(" is available."));
}

void UpdateCoordinator::didNotFindUpdate() {
    setStatus(QStringLiteral("You're using the latest version of Vantry."));
}

void UpdateCoordinator::didAbort(const UpdateError&) {
    setStatus(QStringLiteral("Couldn't check for updates. Please try again later."));
    releaseGate();
}

std::vector<std::string> UpdateCoordinator::relaunchArguments() const {
    if (!model_) return {};
    return {"--game", model_->runtime().profile().id, "--data-root",
            model_->runtime().root().string()};
}

void UpdateCoordinator::willInstallOnQuit(const UpdateItem& item) {
    setStatus(QStringLiteral("Vantry ") + item.displayVersion +
              QStringLiteral(" is ready and will be installed when you quit Vantry."));
}

void UpdateCoordinator::didFinishUpdateCycle(UpdateCheck, const std::optional<UpdateError>&) {
    if (!installing_) releaseGate();
}

void UpdateCoordinator::setAutomaticMirror(bool automatic) {
    if (automatic_ == automatic) return;
    automatic_ = automatic;
    emit automaticChanged();
}

void UpdateCoordinator::setCanCheckMirror(bool canCheck) {
    if (canCheck_ == canCheck) return;
    canCheck_ = canCheck;
    emit canCheckChanged();
}

void UpdateCoordinator::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit statusChanged();
}

void UpdateCoordinator::setInstalling(bool installing) {
    if (model_) model_->updateInstalling = installing;
    if (installing_ == installing) return;
    installing_ = installing;
    emit installingChanged();
}

} // namespace hollisk
