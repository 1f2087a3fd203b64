#include "Updates/FeedUpdater.h"

#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/ReleaseSettings.h"
#include "Platform/Host.h"
#include "Updates/BundleReplacement.h"
#include "Updates/BundleVersion.h"
#include "Updates/HelperRun.h"
#include "Updates/Signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The keys Sparkle keeps in the user defaults, so both updaters read the same preferences.
const QString automaticKey = QStringLiteral("SUEnableAutomaticChecks");
const QString lastCheckKey = QStringLiteral("SULastCheckTime");

constexpr int checkIntervalSeconds = 24 * 60 * 60;

// This program's arguments with every option that `current` gives (each followed by its value)
// taken from `current` instead.
std::vector<std::string> withCurrent(const std::vector<std::string>& own,
                                     const std::vector<std::string>& current) {
    std::vector<std::string> result;
    for (size_t i = 0; i < own.size(); ++i) {
        if (std::ranges::find(current, own[i]) != current.end() && own[i].starts_with("--")) {
            ++i; // its value goes too
            continue;
        }
        result.push_back(own[i]);
    }
    result.insert(result.end(), current.begin(), current.end());
    return result;
}

} // namespace

FeedSettings FeedSettings::compiledIn() {
    const auto bundle = Host::current().contents().parent_path();
    const auto own = BundleVersion::of(bundle);
    std::vector<std::string> arguments;
    for (const auto& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    return {QString::fromUtf8(release::updateFeedURL.data(), release::updateFeedURL.size()),
            QString::fromUtf8(release::updatePublicKey.data(), release::updatePublicKey.size()),
            own ? own->version
                : QString::fromUtf8(release::version.data(), release::version.size()),
            bundle, std::move(arguments)};
}

FeedUpdater::FeedUpdater(UpdaterDelegate& delegate, Presenter present, FeedSettings settings,
                         std::function<void()> terminate)
    : delegate_(delegate), present_(std::move(present)), settings_(std::move(settings)),
      terminate_(std::move(terminate)) {
    schedule_.setInterval(60 * 60 * 1000);
    connect(&schedule_, &QTimer::timeout, this, &FeedUpdater::checkIfDue);
}

FeedUpdater::~FeedUpdater() {
    cancelled_ = true;
    if (worker_.joinable()) worker_.join();
    // An update that waited for the game is put in place on the way out, as Sparkle does; the
    // application only quits while no session runs. It starts the next time Vantry opens.
    if (waiting_) {
        try {
            // Only over an older copy: one installed by hand meanwhile may be newer than ours.
            const auto there = BundleVersion::of(settings_.bundle);
            const auto staged = BundleVersion::of(*waiting_);
            if (!there || (staged && compareVersions(staged->version, there->version) > 0))
                swapInBundle(settings_.bundle, *waiting_);
            removeOwnStaging();
        } catch (const std::exception& error) {
            logFailure(LogCategory::updates,
                       std::string("the waiting update was not put in place: ") + error.what());
        }
    }
}

fs::path FeedUpdater::staging() const {
    return settings_.bundle.parent_path() /
           ("." + settings_.bundle.filename().string() + ".update");
}

fs::path FeedUpdater::stagingLockFile() const {
    auto file = staging();
    file += ".lock";
    return file;
}

bool FeedUpdater::configured() const {
    return !settings_.feedURL.isEmpty() && !settings_.publicKey.isEmpty();
}

void FeedUpdater::start() {
    if (started_) return;
    started_ = true;
    if (!configured()) return;
    notify(canCheckObservers_);
    // What an update of ours left: the copy it replaced (the old copy quits at once and leaves
    // its removal to us) or a killed update's files; unless another copy is updating now. A
    // large bundle takes seconds to remove: not on the window's thread.
    worker_ = std::thread([this] {
        try {
            FileLock held(stagingLockFile(), true, "its lock could not be opened",
                          "another copy of Vantry is updating");
            removeOwnStaging();
        } catch (const std::exception& error) {
            logFailure(LogCategory::updates,
                       "what an earlier update left was not removed: " + std::string(error.what()));
        }
    });
    schedule_.start();
    QTimer::singleShot(30s, this, &FeedUpdater::checkIfDue);
}

void FeedUpdater::checkForUpdates() {
    begin(UpdateCheck::userInitiated);
}

bool FeedUpdater::canCheckForUpdates() const {
    return configured() && started_ && !session_;
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    return QSettings().value(automaticKey, true).toBool();
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool automatic) {
    if (automatic == automaticallyChecksForUpdates()) return;
    QSettings().setValue(automaticKey, automatic);
    notify(automaticObservers_);
}

Updater::Observation FeedUpdater::observeCanCheck(Observer observer) {
    return observe(canCheckObservers_, std::move(observer));
}

Updater::Observation FeedUpdater::observeAutomatic(Observer observer) {
    return observe(automaticObservers_, std::move(observer));
}

Updater::Observation FeedUpdater::observe(Observers& observers, Observer observer) {
    auto kept = std::make_shared<Observer>(std::move(observer));
    observers.push_back(kept);
    (*kept)();
    return kept;
}

void FeedUpdater::notify(Observers& observers) {
    std::erase_if(observers, [](const auto& observer) { return observer.expired(); });
    for (const auto& observer : observers)
        if (auto alive = observer.lock()) (*alive)();
}

void FeedUpdater::checkIfDue() {
    if (!automaticallyChecksForUpdates() || !canCheckForUpdates()) return;
    const auto last = QSettings().value(lastCheckKey).toDateTime();
    if (last.isValid() && last.secsTo(QDateTime::currentDateTimeUtc()) < checkIntervalSeconds)
        return;
    begin(UpdateCheck::background);
}

void FeedUpdater::begin(UpdateCheck kind) {
    if (!canCheckForUpdates()) return;
    if (auto refusal = delegate_.mayPerformUpdateCheck(kind)) {
        if (kind == UpdateCheck::userInitiated)
            present_(Prompt::note(QStringLiteral("Vantry can't check for updates now"),
                                  refusal->description));
        delegate_.didFinishUpdateCycle(kind, refusal);
        return;
    }
    kind_ = kind;
    setSession(true);
    if (worker_.joinable()) worker_.join(); // the clean-up at start holds the staging lock
    QSettings().setValue(lastCheckKey, QDateTime::currentDateTimeUtc());
    try {
        stagingLock_ = std::make_unique<FileLock>(stagingLockFile(), true,
                                                  "Vantry cannot write beside itself.",
                                                  "Another copy of Vantry is updating itself.");
    } catch (const std::exception& error) {
        return abort(QString::fromUtf8(error.what()));
    }
    lookUp();
}

bool FeedUpdater::removeOwnStaging() const {
    const auto folder = staging();
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return true;
    // Others may have written into a folder they can write to: it is not ours alone.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 022) != 0)
        return false;
    fs::remove_all(folder);
    return true;
}

void FeedUpdater::makeStaging() const {
    const auto folder = staging();
    // Ours, left by an update that was killed (its tar may still write there): removed.
    if (!removeOwnStaging())
        throw Failure("Vantry can't prepare its update: " + folder.string() +
                      " belongs to someone else or is open to other users. Remove it, then "
                      "try again.");
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw Failure("Vantry can't prepare its update: " + folder.string() +
                      " could not be "
                      "created (" +
                      std::strerror(errno) + ").");
}

void FeedUpdater::lookUp() {
    inBackground([this] {
        makeStaging();
        const auto feed = staging() / "appcast.xml";
        fetch(settings_.feedURL.toStdString(), feed, largestFeed, 60s, cancelled_);
        const auto item = newestUpdate(parseAppcast(readAppcastFile(feed)), settings_.version);
        QMetaObject::invokeMethod(
            this,
            [this, item] {
                if (item) return found(*item);
                delegate_.didNotFindUpdate();
                if (kind_ == UpdateCheck::userInitiated)
                    present_(Prompt::note(QStringLiteral("You're up to date"),
                                          QStringLiteral("Vantry ") + settings_.version +
                                              QStringLiteral(" is the newest version available.")));
                finish(std::nullopt);
            },
            Qt::QueuedConnection);
    });
}

void FeedUpdater::found(const AppcastItem& item) {
    delegate_.didFindValidUpdate(UpdateItem{item.displayVersion});
    prepare(item);
}

void FeedUpdater::prepare(const AppcastItem& item) {
    inBackground([this, item] {
        const auto partial = staging() / "update.archive.partial";
        const auto archive = staging() / "update.archive";
        const auto length = static_cast<std::uintmax_t>(item.length);
        fetch(item.url.toStdString(), partial, length, 3600s, cancelled_);
        if (fs::file_size(partial) != length)
            throw Failure("The update's size doesn't match the feed. Vantry didn't install it.");
        verifySignature(partial, item.signature.toStdString(), settings_.publicKey.toStdString());
        // Only a verified archive ever carries the final name.
        fs::rename(partial, archive);
        const auto staged =
            unpackUpdate(archive, staging(), settings_.bundle.filename().string(), cancelled_);
        fs::remove(archive);
        // The version that decides is the one inside the signed archive: the feed's own text
        // is not signed, and could roll us back to an older release or replay this one.
        const auto version = BundleVersion::of(staged);
        if (!version)
            throw Failure("The update doesn't say which version of Vantry it holds. Vantry "
                          "didn't install it.");
        if (compareVersions(version->version, settings_.version) <= 0)
            throw Failure("The update holds Vantry " + version->displayVersion.toStdString() +
                          ", which is not newer than this copy (" +
                          settings_.version.toStdString() + "). Vantry didn't install it.");
        QMetaObject::invokeMethod(
            this, [this, staged, display = version->displayVersion] { ready(staged, display); },
            Qt::QueuedConnection);
    });
}

void FeedUpdater::ready(const fs::path& staged, const QString& displayVersion) {
    // Until it is installed, it goes in place when Vantry quits.
    waiting_ = staged;
    const QPointer<FeedUpdater> self(this);
    present_({.message = QStringLiteral("Vantry %1 is ready to install.").arg(displayVersion),
              .informative = QStringLiteral("Vantry will close and open again as it is now. With "
                                            "Later, the update is installed when you quit Vantry."),
              .confirm = QStringLiteral("Install and Relaunch"),
              .cancel = QStringLiteral("Later"),
              .reply = [self, staged, displayVersion](bool now) {
                  if (!self) return;
                  if (now)
                      self->relaunchWhenAllowed(staged);
                  else
                      self->delegate_.willInstallOnQuit(UpdateItem{displayVersion});
              }});
}

void FeedUpdater::relaunchWhenAllowed(const fs::path& staged) {
    const QPointer<FeedUpdater> self(this);
    const auto install = [self, staged] {
        if (self) self->install(staged);
    };
    if (!delegate_.shouldPostponeRelaunch(install)) install();
}

void FeedUpdater::install(const fs::path& staged) {
    if (!session_ || waiting_ != staged) return;
    waiting_.reset();
    try {
        swapInBundle(settings_.bundle, staged);
    } catch (const std::exception& error) {
        return abort(QString::fromUtf8(error.what()));
    }
    try {
        relaunch(settings_.bundle, withCurrent(settings_.arguments, delegate_.relaunchArguments()));
    } catch (const std::exception& error) {
        return installedWithoutRelaunch(QString::fromUtf8(error.what()));
    }
    // The new copy waits for this one's window to go before it opens its own; removing the
    // old copy (seconds for a large bundle) is left to it, so that wait stays short.
    keepStaging_ = true;
    finish(std::nullopt);
    terminate_();
}

void FeedUpdater::installedWithoutRelaunch(const QString& reason) {
    // This copy's files are gone: it must not go on starting commands from the new one. The
    // coordinator keeps every command out until we quit.
    finish(std::nullopt);
    present_({.message = QStringLiteral("Vantry was updated"),
              .informative = QStringLiteral("The new version is installed but could not be "
                                            "opened (%1). Open Vantry again to go on.")
                                 .arg(reason),
              .confirm = QStringLiteral("Quit"),
              .reply = [terminate = terminate_](bool) { terminate(); }});
}

void FeedUpdater::abort(const QString& description) {
    const UpdateError error{QStringLiteral("Vantry.FeedUpdater"), 2, description};
    delegate_.didAbort(error);
    if (kind_ == UpdateCheck::userInitiated)
        present_(Prompt::note(QStringLiteral("Couldn't update Vantry"), description));
    finish(error);
}

void FeedUpdater::finish(const std::optional<UpdateError>& error) {
    if (worker_.joinable()) worker_.join();
    waiting_.reset();
    // Only the copy that holds the staging lock owns the staging folder: another copy's
    // update may be in it.
    if (stagingLock_ && !keepStaging_) {
        try {
            removeOwnStaging();
        } catch (const std::exception& problem) {
            logFailure(LogCategory::updates, "the update's staging folder was not removed: " +
                                                 std::string(problem.what()));
        }
    }
    stagingLock_.reset();
    setSession(false);
    delegate_.didFinishUpdateCycle(kind_, error);
}

void FeedUpdater::inBackground(std::function<void()> work) {
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& error) {
            const auto description = QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(
                this, [this, description] { abort(description); }, Qt::QueuedConnection);
        }
    });
}

void FeedUpdater::setSession(bool session) {
    if (session_ == session) return;
    session_ = session;
    notify(canCheckObservers_);
}

} // namespace hollisk
