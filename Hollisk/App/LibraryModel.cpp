/*
 * Connects the window to the disk and to child commands. A timer calls refresh(), which scans on a
 * pool thread and passes the result back to take() on the main thread; take() spreads it over the
 * parts the views are bound to. Actions go the other way: run() starts a child command, and
 * complete() handles its exit and asks for a new look. While a command is busy, refresh(), run()
 * and a change of game return without doing anything. A design preview has no timer and starts no
 * commands.
 */
#include "App/LibraryModel.h"

#include "App/LogCategories.h"
#include "App/Questions.h"
#include "App/StageTexts.h"
#include "App/UpdateCoordinator.h"
#include "Base/ThreadHandoff.h"
#include "Core/DataFolderNames.h"
#include "Core/DataRoot.h"
#include "Core/Files.h"
#include "Core/RtfReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <chrono>

namespace hollisk {

namespace {

// What a refresh hands to the pool's thread, and its result back (see ThreadHandoff.h).
char refreshHandOver;

const QString showFPSKey = QStringLiteral("showFPS");
constexpr const char* licensePath = "Licenses/Apple-GPTK-License.rtf";
// Each game keeps its own folder setting: the id "abc" gives the key "dataRoot-abc".
QString dataRootKey(const GameProfile& profile) {
    return QStringLiteral("dataRoot-") + QString::fromStdString(profile.id);
}

} // namespace

// host_ is copied out of seams before seams is moved from. This holds because members are
// initialized in the order of their declaration, and host_ is declared before seams_; swapping the
// two in the class would copy a moved-from host.
LibraryModel::LibraryModel(const Entry& entry, std::optional<QString> preview, Seams seams,
                           QObject* parent)
    : QObject(parent), profile_(entry.selectedProfile), catalog_(entry.profiles),
      overrideRoot_(entry.overrideRoot), host_(seams.host), seams_(std::move(seams)),
      preview_(std::move(preview)) {
    hud_ = QSettings().value(showFPSKey, false).toBool();
    connect(&command_, &CommandRun::busyChanged, this, &LibraryModel::busyChanged);
    // status() and primaryTitle() are worded from busy(), so their signal has to follow it as
    // well.
    connect(&command_, &CommandRun::busyChanged, this, &LibraryModel::derivedTextsChanged);
    connect(&command_, &CommandRun::activityChanged, this, &LibraryModel::derivedTextsChanged);
    connect(&command_, &CommandRun::finished, this, &LibraryModel::complete);
    connect(&notices_, &Notices::errorChanged, this, &LibraryModel::errorChanged);
    connect(&notices_, &Notices::noticeChanged, this, &LibraryModel::noticeChanged);
    // The parts only ask for an action. run() decides, so a request that arrives while a command
    // is busy starts nothing.
    connect(&steam_, &SteamFollower::restartRequested, this, [this] { run(Action::restartSteam); });
    connect(&steam_, &SteamFollower::plainStartRequested, this,
            [this] { run(Action::plainStart); });
    connect(&gameSettings_, &GameSettingsChoice::retinaRequested, this,
            [this](bool on) { run(on ? Action::retinaOn : Action::retinaOff); });
    connect(&gameSettings_, &GameSettingsChoice::commandIsCtrlRequested, this,
            [this](bool on) { run(on ? Action::commandAsCtrl : Action::commandAsCommand); });
    // The first look is made at once; the timer alone would leave the window on its initial
    // snapshot for 5 seconds.
    if (!preview_) {
        refresh();
        timer_.setInterval(5000);
        connect(&timer_, &QTimer::timeout, this, &LibraryModel::refresh);
        timer_.start();
        return;
    }
    // A name that gameStage() doesn't know shows the setup stage. Downloading gets a fixed 43
    // percent, so that its bar has something to show.
    const auto stage = gameStage(preview_->toStdString()).value_or(GameStage::setup);
    snapshot_ = {.stage = stage,
                 .download = stage == GameStage::downloading ? std::optional(0.43) : std::nullopt};
    if (*preview_ == QStringLiteral("error"))
        setError(QStringLiteral(
            "Steam couldn't connect. Check your internet connection, then try again."));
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

int LibraryModel::step() const {
    return guideStep(snapshot_.stage);
}

bool LibraryModel::playable() const {
    // The namespace is needed here: the bare name would find this member function, which takes no
    // argument. The same goes for primaryTitle() below.
    return hollisk::playable(snapshot_.stage);
}

QString LibraryModel::status() const {
    return statusText(snapshot_.stage, busy());
}

QString LibraryModel::primaryTitle() const {
    return hollisk::primaryTitle(snapshot_.stage, busy(), command_.activity(), launching_);
}

QString LibraryModel::primaryIcon() const {
    return primarySymbol(snapshot_.stage);
}

// The root is chosen in this order: the override, then the folder stored for this game, then none,
// which leaves the choice to Runtime. The settings are read at each call, so a folder that
// reuseLegacy() stores counts from the next call on.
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

// The QPointer becomes null when the coordinator is destroyed, so this returns null then and not a
// dangling pointer.
UpdateCoordinator* LibraryModel::updatesObject() const {
    return updates_.data();
}

void LibraryModel::setUpdates(UpdateCoordinator* updates) {
    if (updates_ == updates) return;
    updates_ = updates;
    emit updatesChanged();
}

// Used twice: the scan is given this folder to look at, and reuseLegacy() stores it as the game's
// data root.
std::filesystem::path LibraryModel::legacyFolder() const {
    return host_.applicationSupport / "Pellmora";
}

// The worker gets copies of what it needs and touches no member of the model. refreshInFlight_ is
// read and written on the main thread only, and keeps a timer tick from starting a second scan
// while a slow one still runs.
void LibraryModel::refresh() {
    if (preview_ || busy() || refreshInFlight_) return;
    refreshInFlight_ = true;
    const Runtime rt = runtime();
    const std::string id = profile_.id;
    const auto legacy = legacyFolder();
    QPointer<LibraryModel> self(this);
    // Each handOver() stands right before the work is queued, and its takeOver() comes first in
    // the queued code: one pair for the way to the pool's thread, one for the way back.
    handOver(&refreshHandOver);
    QThreadPool::globalInstance()->start([self, rt, id, legacy, followed = followed()] {
        takeOver(&refreshHandOver);
        const auto result = LibraryScan::of(rt, legacy, followed, std::chrono::steady_clock::now());
        handOver(&refreshHandOver);
        // Posted through the application object, which outlives any model.
        QMetaObject::invokeMethod(qApp, [self, id, root = rt.root(), result] {
            takeOver(&refreshHandOver);
            // The model may have been destroyed during the scan. The test is made on the main
            // thread, where the model lives, so it can't disappear between here and the use below.
            if (!self) return;
            // Cleared before the retry below: with the flag still set, that refresh() would return
            // at once and no later one would ever scan.
            self->refreshInFlight_ = false;
            // Another game or data folder was chosen meanwhile: look at that one instead.
            if (self->profile_.id != id || self->runtime().root() != root) return self->refresh();
            self->take(result);
        });
    });
}

Followed LibraryModel::followed() const {
    return {.steam = steam_.following(), .game = game_.following()};
}

void LibraryModel::take(const LibraryScan& scan) {
    // Without the process table a game seen running may still be: it stays so, and the disk
    // decides the rest.
    auto snapshot = scan.snapshot;
    // With the window on running and no process table, a scan that says ready is shown as running,
    // but one that says install is shown as install.
    if (!scan.sessionsKnown && snapshot.stage == GameStage::ready &&
        snapshot_.stage == GameStage::running)
        snapshot.stage = GameStage::running;
    setSnapshot(snapshot);
    setLegacyAvailable(scan.legacy);
    downloadNotices_.observe(scan, QString::fromStdString(profile_.title));
    gameUpdate_.observe(scan, QString::fromStdString(profile_.title));
    // Without the process table nothing is passed on, so a failed reading isn't taken for Steam
    // having closed, which could end a notice meant to stay until then.
    if (scan.sessionsKnown) notices_.followSteam(scan.steamRunning);
    if (scan.followed.steam) steam_.take(*scan.followed.steam);
    steam_.setRemedy(scan.remedy);
    gameSettings_.take(scan.gameSettings, scan.gameSettingsWaiting);
    gameSessions_.take(scan.gameSessions);
    // The game's session: followed from Play, or from when it is seen running without one.
    if (scan.followed.game)
        game_.take(*scan.followed.game);
    else if (scan.snapshot.stage == GameStage::running && !game_.active())
        game_.follow(runtime(), GameFollower::Clock::now());
}

// The followers, messages and launching mark belong to the game shown before, so they are dropped.
// The old snapshot stays until a new scan arrives. If a scan of the previous game is in flight,
// the refresh() here returns at once, and that scan starts the new one when it comes back and
// finds another id.
void LibraryModel::select(const GameProfile& profile) {
    if (busy()) return;
    profile_ = profile;
    emit profileChanged();
    steam_.stop();
    game_.stop();
    setError({});
    setNotice({});
    setLaunching(false);
    refresh();
}

void LibraryModel::openWith(const GameProfile& profile, std::optional<std::filesystem::path> root) {
    if (busy()) return;
    // Set before select(), whose refresh() works out the data folder from it.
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
    } catch (const std::exception& error) {
        qCWarning(lcWindow) << "The licence could not be read:" << error.what();
        return {};
    }
}

// An id that isn't in the catalog changes nothing.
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
        // The acceptance is kept in the data folder, so another data folder asks for it again.
        // Without it no command starts here; agree() starts the setup once the file is saved.
        if (Runtime::exists(runtime().root() / names::licenseAccepted))
            run(Action::setup);
        else
            setShowLicense(true);
        break;
    case GameStage::install:
        run(Action::install);
        break;
    case GameStage::ready:
        if (gameUpdate_.playRestartsSteam())
            askThenRun(
                questions::restartForOptimizations(QString::fromStdString(profile_.title), true),
                Action::play);
        else
            run(Action::play);
        break;
    // Sign-in, downloading and running all lead to Steam itself.
    default:
        run(Action::steam);
        break;
    }
}

void LibraryModel::run(Action action) {
    const ActionTexts* texts = textsOf(action);
    // Actions without window texts end here. complete() relies on this test, since it dereferences
    // textsOf(action) without one of its own.
    if (busy() || preview_ || updateInstalling || !texts) return;
    // The game and data folder are passed explicitly, so the child works on what the window shows
    // now, including a folder that came from an override.
    QStringList arguments = {
        QStringLiteral("--command"),   QString::fromUtf8(entryOf(action).command),
        QStringLiteral("--game"),      QString::fromStdString(profile_.id),
        QStringLiteral("--data-root"), QString::fromStdString(runtime().root().string())};
    if (hud_) arguments << QStringLiteral("--hud");
    // A report is about the failure on screen: it stays there.
    if (action != Action::report) {
        setError({});
        command_.setDetails({});
    }
    setNotice({});
    // Steam's update log is followed from where it stands now.
    if (texts->startsSteam)
        steam_.follow(steamUpdateLogFile(runtime()), SteamFollower::Clock::now());
    // The game's log is followed from where it stands before the game starts.
    if (action == Action::play) game_.follow(runtime(), GameFollower::Clock::now());
    // Comes last, once the followers have their starting places: what the child logs before that
    // could be missed. Its exit arrives in complete().
    command_.start(action, seams_.executable, arguments, runtime().root() / names::downloads);
}

void LibraryModel::complete(Action action, int status, const QString& output) {
    if (status != 0) {
        steam_.stop(); // no Steam was started
        if (action == Action::play) game_.stop();
        // The short message goes on the page and the whole output into the details. Both stay
        // until the next action other than a report clears them in run().
        setError(friendlyError(output));
        command_.setDetails(output);
        return refresh();
    }
    const ActionTexts& texts = *textsOf(action);
    if (texts.noticeWaitsForSteam)
        notices_.setNoticeUntilSteamCloses(texts.done);
    else
        setNotice(texts.done);
    if (action == Action::play || action == Action::playPlain) {
        setLaunching(true);
        // The command's success doesn't mean the game is visible yet, so the launching mark stays
        // for 25 seconds unless something clears it sooner. Passing the model as context makes Qt
        // drop the call if the model is destroyed first.
        QTimer::singleShot(25000, this, [this] {
            setLaunching(false);
            refresh();
        });
    } else if (action == Action::stop) {
        setLaunching(false);
    } else if (action == Action::report) {
        openReportFolder(output);
    }
    refresh();
}

// Finds the folder in the command's own words, so the phrase must match what the report command
// prints. A last line "The report is in /a/b/report.zip" opens /a/b. The last match is used, the
// path ends at the line break, and without the phrase nothing opens.
void LibraryModel::openReportFolder(const QString& output) {
    const auto saved = QStringLiteral("The report is in ");
    const auto at = output.lastIndexOf(saved);
    if (at < 0) return;
    const auto file = output.mid(at + saved.size()).section(QLatin1Char('\n'), 0, 0);
    seams_.openFolder(
        QString::fromStdString(std::filesystem::path(file.toStdString()).parent_path().string()));
}

void LibraryModel::agree() {
    try {
        const auto root = runtime().root();
        createPrivateFolderAndParents(root);
        // The offset is literal text in the format and is right only because the time is taken in
        // UTC.
        const auto now =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        // primary() looks for this file. Setup starts only after it was written; when writing
        // fails, the licence sheet stays open and the error is shown.
        writeFileAtomically(root / names::licenseAccepted,
                            ("Accepted locally: " + now + "\n").toStdString());
    } catch (const std::exception& error) {
        qCWarning(lcWindow) << "The licence's acceptance could not be saved:" << error.what();
        setError(QStringLiteral("Your setup preference couldn't be saved. Please try again."));
        return;
    }
    setShowLicense(false);
    run(Action::setup);
}

void LibraryModel::confirmSignIn() {
    if (preview_) {
        // The preview moves on in memory only and writes nothing to disk.
        setSnapshot({.stage = GameStage::install});
        return;
    }
    try {
        const auto root = runtime().root();
        createPrivateFolderAndParents(root);
        writeFileAtomically(root / names::steamSignInConfirmed, "");
    } catch (const std::exception& error) {
        qCWarning(lcWindow) << "The Steam sign-in could not be recorded:" << error.what();
        setError(QStringLiteral("We couldn't save your progress. Please try again."));
        return;
    }
    setNotice({});
    // No stage is set here; the new look at the disk decides which one follows.
    refresh();
}

void LibraryModel::reuseLegacy() {
    if (busy() || preview_) return;
    auto question = questions::reuseSetup();
    // The answer comes later, possibly after the model is gone, hence the QPointer. A refusal
    // stores nothing.
    question.reply = [self = QPointer(this)](bool confirmed) {
        if (!self || !confirmed) return;
        // Takes effect through runtimeFor(), which reads this key only when no override is set.
        QSettings().setValue(dataRootKey(self->profile_),
                             QString::fromStdString(self->legacyFolder().string()));
        self->refresh();
    };
    seams_.ask(std::move(question));
}

void LibraryModel::logs() {
    if (!preview_) openCreating(runtime().logs());
}

void LibraryModel::showDataFolder() {
    if (preview_) return;
    try {
        // The root has to be made as a private folder first, because openCreating() below uses the
        // plain variant.
        createPrivateFolderAndParents(runtime().root());
    } catch (const std::exception& error) {
        // Opening is still attempted: the file browser says what is wrong.
        qCWarning(lcWindow) << "The data folder could not be made:" << error.what();
    }
    openCreating(runtime().root());
}

void LibraryModel::openCreating(const std::filesystem::path& folder) {
    try {
        createFolderAndParents(folder);
    } catch (const std::exception& error) {
        // Opening is still attempted: the file browser says what is wrong.
        qCWarning(lcWindow) << "A folder to show could not be made:" << error.what();
    }
    seams_.openFolder(QString::fromStdString(folder.string()));
}

void LibraryModel::stop() {
    if (!preview_) askThenRun(questions::closeSession(), Action::stop);
}

void LibraryModel::playWithoutOptimizations() {
    if (preview_) return;
    // Nothing is asked unless the last scan found Steam open with the optimizations on; only then
    // does this start have to close it.
    if (!gameUpdate_.plainPlayRestartsSteam()) return run(Action::playPlain);
    askThenRun(questions::restartForOptimizations(QString::fromStdString(profile_.title), false),
               Action::playPlain);
}

void LibraryModel::resetEnvironment() {
    if (!preview_)
        askThenRun(questions::reset(QString::fromStdString(profile_.title)), Action::reset);
}

// The conditions may change while the question is open. That is why the reply goes through run(),
// which tests again for a busy command, a preview and an installing update.
void LibraryModel::askThenRun(Prompt question, Action action) {
    question.reply = [self = QPointer(this), action](bool confirmed) {
        if (self && confirmed) self->run(action);
    };
    seams_.ask(std::move(question));
}

// An equal snapshot emits nothing, so a refresh every 5 seconds doesn't disturb the views. The
// derived texts get their own signal because the status and the main button's title depend on the
// stage.
void LibraryModel::setSnapshot(const LibrarySnapshot& snapshot) {
    if (snapshot == snapshot_) return;
    snapshot_ = snapshot;
    emit snapshotChanged();
    emit derivedTextsChanged();
}

void LibraryModel::setPage(Page page) {
    if (page == page_) return;
    page_ = page;
    emit pageChanged();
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

// Saved at once for the constructor to read at the next start. run() adds the flag when it builds
// the arguments, so a change reaches only commands started afterwards.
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
    // The main button's title is worded from the launching mark too.
    emit derivedTextsChanged();
}

void LibraryModel::setLegacyAvailable(bool available) {
    if (available == legacyAvailable_) return;
    // Stored before the signal, as in the setters above: bound views read the value back during
    // the emit.
    legacyAvailable_ = available;
    emit legacyAvailableChanged();
}

} // namespace hollisk
