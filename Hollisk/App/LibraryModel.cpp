#include "App/LibraryModel.h"

#include "App/ChildCommand.h"
#include "App/RtfReader.h"
#include "App/Updates.h"
#include "Core/DataRoot.h"
#include "Core/Files.h"
#include "Core/SessionTracking.h"
#include "Core/SteamRemedy.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QTimeZone>

namespace hollisk {

namespace {

const QString showFPSKey = QStringLiteral("showFPS");
constexpr const char* licensePath = "Licenses/Apple-GPTK-License.rtf";
QString dataRootKey(const GameProfile& profile) {
    return QStringLiteral("dataRoot-") + QString::fromStdString(profile.id);
}

// The main button's label while an action's command works, until its output says more.
QString workingLabel(const QString& action) {
    static const std::pair<const char*, const char*> labels[] = {
        {"setup", "Preparing Steam…"},          {"play", "Checking your game…"},
        {"report", "Saving a report…"},         {"check", "Checking this Mac…"},
        {"stop", "Closing the session…"},       {"reset", "Resetting Windows and Steam…"},
        {"restart-steam", "Restarting Steam…"}, {"plain-start", "Saving…"},
    };
    for (const auto& [name, label] : labels)
        if (action == QString::fromUtf8(name)) return QString::fromUtf8(label);
    return QStringLiteral("Opening Steam…");
}

const QString steamOpeningText = QStringLiteral(
    "Steam is opening in a separate window. The first launch may take a few minutes while Steam "
    "updates.");
const QString resetDoneText = QStringLiteral(
    "Windows and Steam were set up again, with your game, your saves and your Steam sign-in. "
    "Steam is opening in a separate window.");

} // namespace

LibraryModel::LibraryModel(const Entry& entry, std::optional<QString> preview, Seams seams,
                           QObject* parent)
    : QObject(parent), profile_(entry.selectedProfile), catalog_(entry.profiles),
      overrideRoot_(entry.overrideRoot), host_(seams.host), seams_(std::move(seams)),
      preview_(std::move(preview)) {
    hud_ = QSettings().value(showFPSKey, false).toBool();
    connect(&steamWatchdog_, &SteamWatchdog::restartRequested, this,
            [this] { launch(QStringLiteral("restart-steam")); });
    connect(&steamWatchdog_, &SteamWatchdog::plainStartRequested, this,
            [this] { launch(QStringLiteral("plain-start")); });
    if (!preview_) {
        refresh();
        timer_.setInterval(5000);
        connect(&timer_, &QTimer::timeout, this, &LibraryModel::refresh);
        timer_.start();
        progressTimer_.setInterval(250);
        connect(&progressTimer_, &QTimer::timeout, this, &LibraryModel::readDownloadProgress);
        return;
    }
    const auto stage = gameStage(preview_->toStdString()).value_or(GameStage::setup);
    snapshot_ = {.stage = stage,
                 .download = stage == GameStage::downloading ? std::optional(0.43) : std::nullopt};
    if (*preview_ == QStringLiteral("error"))
        error_ = QStringLiteral(
            "Steam couldn't connect. Check your internet connection, then try again.");
}

GameTitles LibraryModel::titles() const {
    return {QString::fromStdString(profile_.title), QString::fromStdString(profile_.edition),
            QString::fromStdString(profile_.subtitle)};
}

QUrl LibraryModel::artwork() const {
    // A missing image leaves the card without artwork, quietly.
    const auto file = host_.resources() / profile_.artwork;
    if (!Runtime::exists(file)) return {};
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

QVariant LibraryModel::download() const {
    return snapshot_.download ? QVariant(*snapshot_.download) : QVariant();
}

Runtime LibraryModel::runtimeFor(const GameProfile& profile) const {
    std::optional<std::filesystem::path> root = overrideRoot_;
    if (!root) {
        // Only a full path: a relative one would depend on where the window was started.
        const std::filesystem::path stored =
            QSettings().value(dataRootKey(profile)).toString().toStdString();
        if (stored.is_absolute()) root = stored;
    }
    return Runtime(root, std::nullopt, profile, host_);
}

void LibraryModel::setUpdates(Updates* updates) {
    if (updates_ == updates) return;
    updates_ = updates;
    emit updatesChanged();
}

std::filesystem::path LibraryModel::legacyFolder() const {
    return host_.applicationSupport / "Pellmora";
}

int LibraryModel::step() const {
    switch (snapshot_.stage) {
    case GameStage::setup:
        return 0;
    case GameStage::signIn:
        return 1;
    default:
        return 2;
    }
}

bool LibraryModel::playable() const {
    return snapshot_.stage == GameStage::ready || snapshot_.stage == GameStage::running;
}

QString LibraryModel::status() const {
    if (busy_) return QStringLiteral("Working on it");
    switch (snapshot_.stage) {
    case GameStage::setup:
        return QStringLiteral("Setup needed");
    case GameStage::signIn:
        return QStringLiteral("Sign in to Steam");
    case GameStage::install:
        return QStringLiteral("Ready to install");
    case GameStage::downloading:
        return QStringLiteral("Installing");
    case GameStage::ready:
        return QStringLiteral("Ready to play");
    case GameStage::running:
        return QStringLiteral("Running");
    }
    return {};
}

QString LibraryModel::primaryTitle() const {
    if (busy_) return activity_.isEmpty() ? QStringLiteral("Getting ready…") : activity_;
    if (launching_) return QStringLiteral("Opening your game…");
    switch (snapshot_.stage) {
    case GameStage::setup:
        return QStringLiteral("Get started");
    case GameStage::signIn:
        return QStringLiteral("Open Steam to sign in");
    case GameStage::install:
        return QStringLiteral("Install with Steam");
    case GameStage::downloading:
        return QStringLiteral("Open Steam");
    case GameStage::ready:
        return QStringLiteral("Play now");
    case GameStage::running:
        return QStringLiteral("Open Steam");
    }
    return {};
}

QString LibraryModel::primaryIcon() const {
    switch (snapshot_.stage) {
    case GameStage::setup:
        return QStringLiteral("arrow.right");
    case GameStage::install:
        return QStringLiteral("arrow.down.to.line");
    case GameStage::ready:
        return QStringLiteral("play.fill");
    default:
        return QStringLiteral("arrow.up.forward");
    }
}

LibraryModel::Inspection LibraryModel::inspect(const Runtime& runtime,
                                               const std::filesystem::path& legacyFolder) {
    Inspection result{.snapshot = LibrarySnapshot::inspect(runtime)};
    if (result.snapshot.stage == GameStage::ready && isGameRunning(runtime))
        result.snapshot.stage = GameStage::running;
    result.steamRunning = runtime.running(); // the process table: about a millisecond
    if (result.snapshot.stage == GameStage::downloading) {
        std::error_code error; // the library's folder may not exist yet: its disk is the prefix's
        const auto space = std::filesystem::space(runtime.prefix(), error);
        if (!error) result.freeSpace = space.available;
    }
    result.legacy =
        runtime.profile().id == "aoe4" && !Runtime::exists(runtime.root() / "runtime-ready") &&
        Runtime::exists(legacyFolder / "runtime-ready") && runtime.root() != legacyFolder;
    return result;
}

void LibraryModel::refresh() {
    if (preview_ || busy_ || refreshInFlight_) return;
    refreshInFlight_ = true;
    const Runtime rt = runtime();
    const std::string id = profile_.id;
    const auto legacy = legacyFolder();
    QPointer<LibraryModel> self(this);
    QThreadPool::globalInstance()->start([self, rt, id, legacy, steam = steamUpdate_.reading(),
                                          watchdog = steamWatchdog_.reading()] {
        const auto result = inspect(rt, legacy);
        auto update = steam;
        if (update) update->read();
        auto look = watchdog;
        const auto& seen = result.snapshot;
        if (look)
            look->look(rt, seen.stage == GameStage::running ||
                               (seen.stage == GameStage::downloading && !seen.paused));
        const auto remedy = readRemedy(rt.remedyFile());
        // Posted through the application object, which outlives any model.
        QMetaObject::invokeMethod(qApp, [self, id, root = rt.root(), result, update, look, remedy] {
            if (!self) return;
            self->refreshInFlight_ = false;
            // Another game or data folder was chosen meanwhile: look at that one instead.
            if (self->profile_.id != id || self->runtime().root() != root) return self->refresh();
            self->setSnapshot(result.snapshot);
            self->setLegacyAvailable(result.legacy);
            self->watchDownload(result);
            self->followSteamNotice(result.steamRunning);
            if (update)
                self->steamUpdate_.take(*update, result.steamRunning,
                                        SteamUpdateWatch::Clock::now());
            if (look) self->steamWatchdog_.take(*look);
            self->steamWatchdog_.setRemedy(remedy);
        });
    });
}

void LibraryModel::select(const GameProfile& profile) {
    if (busy_) return;
    profile_ = profile;
    emit profileChanged();
    steamUpdate_.stop();
    steamWatchdog_.stop();
    setError({});
    setNotice({});
    setLaunching(false);
    refresh();
}

void LibraryModel::openWith(const GameProfile& profile, std::optional<std::filesystem::path> root) {
    if (busy_) return;
    overrideRoot_ = std::move(root);
    setShowLicense(false);
    setShowDiagnostics(false);
    select(profile);
    emit snapshotChanged(); // the data folder shown, when only it changed
}

QString LibraryModel::licenseDocument() const {
    try {
        const auto html = rtfToHTML(readFile(runtime().resources() / licensePath));
        return html ? QString::fromStdString(*html) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

void LibraryModel::selectGame(const QString& id) {
    for (const auto& profile : catalog_)
        if (QString::fromStdString(profile.id) == id) return select(profile);
}

void LibraryModel::primary() {
    if (preview_) {
        setNotice(
            QStringLiteral("This is a design preview. No game or Steam process was started."));
        return;
    }
    switch (snapshot_.stage) {
    case GameStage::setup:
        if (Runtime::exists(runtime().root() / "license-accepted"))
            launch(QStringLiteral("setup"));
        else
            setShowLicense(true);
        break;
    case GameStage::install:
        launch(QStringLiteral("install"));
        break;
    case GameStage::ready:
        launch(QStringLiteral("play"));
        break;
    default:
        launch(QStringLiteral("steam"));
        break;
    }
}

void LibraryModel::launch(const QString& action) {
    if (busy_ || preview_ || updateInstalling) return;
    setBusy(true);
    // A report is about the failure on screen: it stays there.
    const bool report = action == QStringLiteral("report");
    if (!report) {
        setError({});
        setDetails({});
    }
    setNotice({});
    setActivity(workingLabel(action));
    // The commands that start Steam: its update log is followed from where it stands now.
    static const QStringList startingSteam = {"setup", "steam", "install",
                                              "play",  "reset", "restart-steam"};
    if (startingSteam.contains(action)) {
        steamUpdate_.follow(runtime().steam().parent_path() / "logs/bootstrap_log.txt",
                            SteamUpdateWatch::Clock::now());
        steamWatchdog_.follow(steamUpdateLogFile(runtime()));
    }
    // Whole seconds: some file systems keep times no finer, and the command writes its first
    // progress well after it starts, never before.
    commandStarted_ =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());

    QStringList arguments = {
        QStringLiteral("--command"),   action,
        QStringLiteral("--game"),      QString::fromStdString(profile_.id),
        QStringLiteral("--data-root"), QString::fromStdString(runtime().root().string())};
    if (hud_) arguments << QStringLiteral("--hud");

    child_ = new ChildCommand(this);
    connect(child_, &ChildCommand::printed, this, [this](const QString& text) {
        // Appended, not replaced: the sheet's rows grow with the chunk alone.
        details_ += text;
        outputLines_.append(text);
        setActivity(ChildCommand::activityAfter(text, activity_));
    });
    connect(child_, &ChildCommand::finished, this,
            [this, action](int status) { complete(action, status); });
    child_->start(seams_.executable, arguments);
}

void LibraryModel::complete(const QString& action, int status) {
    const QString output = child_->output();
    child_ = nullptr; // it deletes itself
    setBusy(false);
    setActivity({});
    if (status != 0) { // no Steam was started
        steamUpdate_.stop();
        steamWatchdog_.stop();
    }
    if (status == 0) {
        if (action == QStringLiteral("setup") || action == QStringLiteral("steam") ||
            action == QStringLiteral("restart-steam")) {
            setNotice(steamOpeningText);
            steamNotice_ = SteamNotice::opening;
        } else if (action == QStringLiteral("install")) {
            setNotice(QStringLiteral("In Steam, confirm Install and keep the suggested folder. You "
                                     "can return here while the download finishes."));
        } else if (action == QStringLiteral("play")) {
            setNotice(QStringLiteral("Your game is opening through Steam. If Steam asks for "
                                     "confirmation, choose Play."));
            setLaunching(true);
            QTimer::singleShot(25000, this, [this] {
                setLaunching(false);
                refresh();
            });
        } else if (action == QStringLiteral("reset")) {
            setNotice(resetDoneText);
            steamNotice_ = SteamNotice::opening;
        } else if (action == QStringLiteral("plain-start")) {
            setNotice(QStringLiteral("Steam starts as usual from its next start."));
        } else if (action == QStringLiteral("check")) {
            setNotice(QStringLiteral("This Mac passed the compatibility checks."));
        } else if (action == QStringLiteral("stop")) {
            setNotice(QStringLiteral("This game's Steam session has closed."));
            setLaunching(false);
        } else if (action == QStringLiteral("report")) {
            setNotice(QStringLiteral("Vantry saved a report in your Downloads folder. Attach it to "
                                     "your message when you ask for help."));
            const auto saved = QStringLiteral("The report is in ");
            if (const auto at = output.lastIndexOf(saved); at >= 0) {
                const auto file = output.mid(at + saved.size()).section(QLatin1Char('\n'), 0, 0);
                seams_.openFolder(QString::fromStdString(
                    std::filesystem::path(file.toStdString()).parent_path().string()));
            }
        }
    } else {
        setError(friendlyError(output));
        setDetails(output);
    }
    refresh();
}

void LibraryModel::agree() {
    try {
        const auto root = runtime().root();
        createPrivateFolder(root);
        const auto now =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        writeFileAtomically(root / "license-accepted",
                            ("Accepted locally: " + now + "\n").toStdString());
    } catch (const std::exception&) {
        setError(QStringLiteral("Your setup preference couldn't be saved. Please try again."));
        return;
    }
    setShowLicense(false);
    launch(QStringLiteral("setup"));
}

void LibraryModel::confirmSignIn() {
    if (preview_) {
        setSnapshot({.stage = GameStage::install});
        return;
    }
    try {
        const auto root = runtime().root();
        createPrivateFolder(root);
        writeFileAtomically(root / "steam-sign-in-confirmed", "");
    } catch (const std::exception&) {
        setError(QStringLiteral("We couldn't save your progress. Please try again."));
        return;
    }
    setNotice({});
    refresh();
}

void LibraryModel::reuseLegacy() {
    if (busy_ || preview_) return;
    seams_.ask({.message = QStringLiteral("Use your existing Steam setup?"),
                .informative = QStringLiteral(
                    "Vantry will use the same Steam account, installed game and saves as "
                    "Pellmora. Close the old launcher before using this one. No files will be "
                    "moved or deleted."),
                .confirm = QStringLiteral("Use existing setup"),
                .cancel = QStringLiteral("Cancel"),
                .reply = [self = QPointer(this)](bool confirmed) {
                    if (!self || !confirmed) return;
                    QSettings().setValue(dataRootKey(self->profile_),
                                         QString::fromStdString(self->legacyFolder().string()));
                    self->refresh();
                }});
}

void LibraryModel::logs() {
    if (!preview_) openCreating(runtime().logs());
}

void LibraryModel::showDataFolder() {
    if (preview_) return;
    try {
        createPrivateFolder(runtime().root());
    } catch (const std::exception&) {
        // Opening is still attempted: the file browser says what is wrong.
    }
    openCreating(runtime().root());
}

void LibraryModel::openCreating(const std::filesystem::path& folder) {
    try {
        Runtime::make(folder);
    } catch (const std::exception&) {
        // Opening is still attempted: the file browser says what is wrong.
    }
    seams_.openFolder(QString::fromStdString(folder.string()));
}

void LibraryModel::stop() {
    if (preview_) return;
    confirmThenLaunch(QStringLiteral("Close this game's Steam session?"),
                      QStringLiteral("Save and exit your game first. Continuing will close its "
                                     "game and Steam processes, and unsaved progress will be "
                                     "lost."),
                      QStringLiteral("Close session"), QStringLiteral("stop"));
}

void LibraryModel::resetEnvironment() {
    if (preview_) return;
    confirmThenLaunch(QStringLiteral("Reset Windows and Steam for ") +
                          QString::fromStdString(profile_.title) + QStringLiteral("?"),
                      QStringLiteral("Your installed game, your saves and your Steam sign-in are "
                                     "kept. Steam is installed again; this takes a few minutes."),
                      QStringLiteral("Reset"), QStringLiteral("reset"));
}

void LibraryModel::confirmThenLaunch(QString message, QString informative, QString confirm,
                                     QString action) {
    seams_.ask({.message = std::move(message),
                .informative = std::move(informative),
                .confirm = std::move(confirm),
                .cancel = QStringLiteral("Cancel"),
                .confirmIsDefault = false,
                .destructive = true,
                .reply = [self = QPointer(this), action](bool confirmed) {
                    if (self && confirmed) self->launch(action);
                }});
}

void LibraryModel::watchDownload(const Inspection& inspection) {
    watch_.observe(inspection.snapshot, inspection.steamRunning, inspection.freeSpace,
                   DownloadWatch::Clock::now());
    const auto title = QString::fromStdString(profile_.title);
    const auto stall = watch_.stallText(title), space = watch_.spaceText(title);
    if (stall == downloadStall_ && space == downloadSpace_) return;
    downloadStall_ = stall;
    downloadSpace_ = space;
    emit downloadCardsChanged();
}

void LibraryModel::followSteamNotice(bool steamRunning) {
    if (notice_ != steamOpeningText && notice_ != resetDoneText) {
        steamNotice_ = SteamNotice::none;
        return;
    }
    // Steam takes a moment to appear: the notice goes only once Steam was seen and is gone.
    if (steamRunning)
        steamNotice_ = SteamNotice::seen;
    else if (steamNotice_ == SteamNotice::seen) {
        steamNotice_ = SteamNotice::none;
        setNotice({});
    }
}

void LibraryModel::setSnapshot(const LibrarySnapshot& snapshot) {
    if (snapshot == snapshot_) return;
    snapshot_ = snapshot;
    emit snapshotChanged();
    emit derivedTextsChanged();
}

Updates* LibraryModel::updatesObject() const {
    return updates_.data();
}

LibraryModel::Stage LibraryModel::stage() const {
    switch (snapshot_.stage) {
    case GameStage::setup:
        return Stage::Setup;
    case GameStage::signIn:
        return Stage::SignIn;
    case GameStage::install:
        return Stage::Install;
    case GameStage::downloading:
        return Stage::Downloading;
    case GameStage::ready:
        return Stage::Ready;
    case GameStage::running:
        return Stage::Running;
    }
    return Stage::Setup;
}

void LibraryModel::setPage(Page page) {
    if (page == page_) return;
    page_ = page;
    emit pageChanged();
}

void LibraryModel::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    // A command's setup downloads are watched while it works.
    if (busy)
        progressTimer_.start();
    else
        progressTimer_.stop();
    progress_.reset();
    emit setupProgressChanged();
    emit busyChanged();
    emit derivedTextsChanged();
}

void LibraryModel::readDownloadProgress() {
    const auto fraction = progress_.fraction();
    const auto text = progress_.text();
    progress_.observe(runtime().root() / "downloads", DownloadProgress::Clock::now(),
                      commandStarted_);
    if (progress_.fraction() != fraction || progress_.text() != text) emit setupProgressChanged();
}

QVariant LibraryModel::setupProgress() const {
    const auto fraction = progress_.fraction();
    return fraction ? QVariant(*fraction) : QVariant();
}

void LibraryModel::setActivity(const QString& activity) {
    if (activity == activity_) return;
    activity_ = activity;
    emit activityChanged();
    emit derivedTextsChanged();
}

void LibraryModel::setError(const QString& error) {
    if (error == error_) return;
    error_ = error;
    emit errorChanged();
}

void LibraryModel::setDetails(const QString& details) {
    if (details == details_) return;
    details_ = details;
    outputLines_.reset(details);
    emit detailsChanged();
}

void LibraryModel::copyDetails() const {
    QGuiApplication::clipboard()->setText(details_);
}

void LibraryModel::setNotice(const QString& notice) {
    if (notice == notice_) return;
    notice_ = notice;
    emit noticeChanged();
}

void LibraryModel::setShowLicense(bool show) {
    if (show == showLicense_) return;
    showLicense_ = show;
    emit showLicenseChanged();
}

void LibraryModel::setShowDiagnostics(bool show) {
    if (show == showDiagnostics_) return;
    showDiagnostics_ = show;
    emit showDiagnosticsChanged();
}

void LibraryModel::setHud(bool hud) {
    if (hud == hud_) return;
    hud_ = hud;
    QSettings().setValue(showFPSKey, hud);
    emit hudChanged();
}

void LibraryModel::setLaunching(bool launching) {
    if (launching == launching_) return;
    launching_ = launching;
    emit launchingChanged();
    emit derivedTextsChanged();
}

void LibraryModel::setLegacyAvailable(bool available) {
    if (available == legacyAvailable_) return;
    legacyAvailable_ = available;
    emit legacyAvailableChanged();
}

} // namespace hollisk
