// The update coordinator with a scripted updater: when checks and installs may happen, the
// postponed relaunch, the gate and its lease, against real processes and real commands.
#include "App/UpdateCoordinator.h"

#include "App/LibraryModel.h"
#include "Core/UpdateLease.h"
#include "FakeEngine.h"
#include "PrivateSettings.h"
#include "ScriptedUpdater.h"
#include "TestSupport.h"
#include "Updates/SparkleEvents.h"

#include <QSettings>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

// Expected both as the coordinator's status and as the model's notice while an update waits. The
// comparison is exact, so a change of wording has to be made here too.
const QString readyText =
    QStringLiteral("Update ready. Save and close your game and Steam; Vantry will then update.");
// The description of the error that mayPerformUpdateCheck() returns while a session is active;
// sessionsActive() compares it together with the domain and the code.
const QString refusalText = QStringLiteral(
    "Save and close your game and its Steam session before checking for updates. Vantry will "
    "check again later.");
// The text of the exception thrown when the lease is taken. leaseFree() uses it to tell a held
// lease from another failure, and theGateStopsEveryCommand() looks for it in the output of a
// separate process.
const std::string leaseMessage =
    "An update or launch is already in progress. Please wait for it to finish.";

} // namespace

// Declared ahead because Situation::arrange takes a reference to the test object, while Situation
// itself has to be complete before the class that uses it as a test column.
class UpdateCoordinatorTest;

// What runs when the coordinator is asked whether sessions are active: the script the model's
// commands run, and what the test then starts or leaves in the data root.
struct Situation {
    // Body of the shell script that stands in for the application's own program; the default ends
    // at once with success.
    std::string command = "exit 0";
    // Called once the model and the coordinator exist. It may be empty, as in the row "nothing
    // runs", so it has to be tested before the call.
    std::function<void(UpdateCoordinatorTest&)> arrange;
};
// QTest::addColumn and QFETCH handle a column's type through Qt's meta-type system, so a type of
// our own has to be declared to it, outside any namespace and before its first use.
Q_DECLARE_METATYPE(Situation)

class UpdateCoordinatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TestBundle> bundle;
    std::unique_ptr<LibraryModel> model;
    // The tests play the updater's part through its delegate and read through its updater what the
    // coordinator asked for. Both can be used only after a coordinator has been built with the
    // factory.
    ScriptedFactory scripted;
    // Held by pointer, so that a reference returned by liveEngineProcess() stays valid when the
    // vector grows. Dropping an element kills and reaps its process.
    std::vector<std::unique_ptr<Background>> processes;

    fs::path root() const { return *dir / "root"; }
    // The model as the window has it, with the test bundle's program for commands, and its
    // lease where the bundle's commands take theirs.
    void makeModel(std::optional<QString> preview = std::nullopt, QString executable = {}) {
        // Only the data folder is replaced, and it is the one below which bundle->leaseFile()
        // lies; the other facts remain those of this machine.
        Host host = Host::current();
        host.applicationSupport = bundle->data();
        const Entry entry{{GameProfile::aoeIV()}, GameProfile::aoeIV(), root()};
        // An empty `executable` means the bundle's real program, while sessionsActive() passes a
        // script instead. The last two seams do nothing, so a prompt raised during a test is
        // dropped.
        model = std::make_unique<LibraryModel>(
            entry, preview,
            LibraryModel::Seams{host,
                                executable.isEmpty()
                                    ? QString::fromStdString(bundle->executable().string())
                                    : executable,
                                [](Prompt) {}, [](const QString&) {}});
    }
    // Needs makeModel() first, since the coordinator is built on the model's address. The caller
    // owns the result; the model is given only a plain pointer to it.
    std::unique_ptr<UpdateCoordinator> makeCoordinator() {
        auto updates = std::make_unique<UpdateCoordinator>(model.get(), scripted.factory());
        model->setUpdates(updates.get());
        return updates;
    }
    // A process running from inside the data root, as the game's engine would.
    Background& liveEngineProcess() {
        // The place of the executable and its name both matter: a program below root() counts as a
        // session, but one called wineserver in this same folder does not, as the rows of
        // sessionsActive_data() show.
        processes.push_back(liveProcessAt(root() / "engine/bin/wine-preloader"));
        return *processes.back();
    }
    // Probes by taking the lease itself, in the non-exclusive way (false). The object lives only
    // for the try block, so the probe does not keep the lease for the steps that follow.
    bool leaseFree() const {
        try {
            UpdateLease shared(false, bundle->leaseFile());
            return true;
        } catch (const std::exception& error) {
            // QCOMPARE leaves the enclosing function with a bare return, which a function
            // returning bool does not allow, hence the lambda. A wrong message marks the test as
            // failed, and the function still goes on to return false.
            [&] { QCOMPARE(std::string(error.what()), leaseMessage); }();
            return false;
        }
    }
    QString slowCommand() const {
        const auto file = *dir / "slow.sh";
        writeScript(file, "sleep 3");
        return QString::fromStdString(file.string());
    }

  private slots:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with new folders and an empty data root.
    void init() {
        dir = std::make_unique<TempDir>();
        bundle = std::make_unique<TestBundle>();
        // Clears the counters, such as `made`, and what the previous test left in the updater and
        // delegate.
        scripted = {};
        fs::create_directories(root());
        // The commands the model starts take the bundle's home and data folders, and with them
        // its update lease.
        for (const auto& [name, value] : bundle->environment())
            if (name != "TMPDIR") qputenv(name.c_str(), QByteArray::fromStdString(value));
        // Has to come before clear(): the settings are first pointed at the test's own folder, so
        // that what gets emptied is not the user's preferences.
        usePrivateSettings(*dir / "config");
        QSettings().clear();
    }
    // Also runs after a failed test. The processes go first, since their executables lie in the
    // folder that the next init() removes when it replaces `dir`.
    void cleanup() {
        processes.clear();
        model.reset();
    }

    void theRelaunchOpensWhatTheWindowShowsNow() {
        makeModel();
        auto updates = makeCoordinator();
        const auto expected = [](const fs::path& folder) {
            return std::vector<std::string>{"--game", "aoe4", "--data-root", folder.string()};
        };
        // The arguments are asked for twice from the same delegate, so they must be worked out
        // from the model at each call. A copy taken when the coordinator was built would fail the
        // second comparison.
        QCOMPARE(scripted.delegate->relaunchArguments(), expected(root()));
        // A later start switched the window to another data folder.
        const auto other = *dir / "other root";
        // The folder's name contains a space and must still arrive as one argument.
        model->openWith(GameProfile::aoeIV(), other);
        QCOMPARE(scripted.delegate->relaunchArguments(), expected(other));
    }

    void designPreviewHasNoUpdater() {
        makeModel(QStringLiteral("ready"));
        auto updates = makeCoordinator();
        // The factory was not called, so there is no updater behind the coordinator: check() and
        // setAutomatic() must cope without one, and this test must not touch scripted.updater.
        QCOMPARE(scripted.made, 0);
        updates->check();
        updates->setAutomatic(true);
        // Runs the event loop for a moment, so that a change delivered late would still be caught
        // by the checks below.
        QTest::qWait(50);
        QVERIFY(!updates->canCheck());
        QVERIFY(!updates->automatic());
        QCOMPARE(updates->status(), QStringLiteral("Checks securely for new versions of Vantry."));
        QVERIFY(updates->permitTermination());
    }

    void mirrorsTheUpdater() {
        makeModel();
        auto updates = makeCoordinator();
        QVERIFY(scripted.updater->started);
        QSignalSpy canCheck(updates.get(), &UpdateCoordinator::canCheckChanged);
        // The change starts in the updater and not in the coordinator, which may hear of it only
        // through the event loop; hence the polling before the signals are counted.
        scripted.updater->setCanCheckElsewhere(true);
        QTRY_VERIFY(updates->canCheck());
        QCOMPARE(canCheck.count(), 1);

        updates->setAutomatic(true);
        QVERIFY(scripted.updater->automaticallyChecksForUpdates());
        QTRY_VERIFY(updates->automatic());
        updates->check();
        QCOMPARE(scripted.updater->userChecks, 1);

        scripted.delegate->didFindValidUpdate({QStringLiteral("1.4")});
        QCOMPARE(updates->status(), QStringLiteral("Vantry 1.4 is available."));
        scripted.delegate->didNotFindUpdate();
        QCOMPARE(updates->status(), QStringLiteral("You're using the latest version of Vantry."));

        // "Later": no longer merely available, it waits for the quit.
        scripted.delegate->didFindValidUpdate({QStringLiteral("1.4")});
        // Follows a second didFindValidUpdate, so the status has to move on from "is available" to
        // the text about quitting.
        scripted.delegate->willInstallOnQuit({QStringLiteral("1.4")});
        QCOMPARE(updates->status(),
                 QStringLiteral("Vantry 1.4 is ready and will be installed when you quit Vantry."));
        QVERIFY(!updates->feedMissing());
        updates->check();
        // An update that is ready does not block a check by the user: the request still reaches
        // the updater, which brings the count from 1 to 2.
        QCOMPARE(scripted.updater->userChecks, 2);
        QCOMPARE(model->notice(), QString());
    }

    // A build without an update feed says so once, in the status; the check of the menu shows
    // it as the window's notice, and starts nothing.
    void aBuildWithoutAFeedSaysSo() {
        struct Feedless : ScriptedUpdater {
            bool hasFeed() const override { return false; }
        };
        makeModel();
        Feedless* feedless = nullptr;
        // The coordinator takes ownership of the updater returned here; the plain pointer is kept
        // only to read its counter afterwards.
        UpdateCoordinator updates(model.get(), [&](UpdaterDelegate&, Presenter) {
            auto made = std::make_unique<Feedless>();
            feedless = made.get();
            return made;
        });
        model->setUpdates(&updates);
        const QString text =
            QStringLiteral("This build of Vantry has no update feed, so it can't check for "
                           "updates. Get new versions where you got this one.");
        QVERIFY(updates.feedMissing());
        QCOMPARE(updates.status(), text);
        QVERIFY(!updates.canCheck());
        updates.check();
        QCOMPARE(feedless->userChecks, 0);
        QCOMPARE(model->notice(), text);
        // `updates` lives on the stack while the model lasts until cleanup(), so the model's
        // pointer is taken back before the coordinator goes.
        model->setUpdates(nullptr);
    }

    // Sparkle ends a check that found nothing with an abort and a cycle end that carry
    // SUNoUpdateError: the status ends as the feed updater's does, not as a failed check.
    void sparkleFindingNothingIsUpToDate() {
        makeModel();
        auto updates = makeCoordinator();
        SparkleEvents sparkle(*scripted.delegate);
        const UpdateError noUpdate{QString::fromLatin1(SparkleEvents::errorDomain),
                                   SparkleEvents::noUpdateError,
                                   QStringLiteral("You're up to date!")};
        for (const auto check : {UpdateCheck::userInitiated, UpdateCheck::background}) {
            // The order is the point: the first call sets the status, and the two that follow
            // carry an error which must not replace it with the text of a failed check.
            sparkle.didNotFindUpdate();
            sparkle.didAbort(noUpdate);
            sparkle.didFinishUpdateCycle(check, noUpdate);
            QCOMPARE(updates->status(),
                     QStringLiteral("You're using the latest version of Vantry."));
            QVERIFY(!updates->installing());
            QVERIFY(leaseFree());
        }
        // A check that really failed still says so.
        sparkle.didAbort({QString::fromLatin1(SparkleEvents::errorDomain), 1002,
                          QStringLiteral("An error occurred in retrieving update information.")});
        // The domain is the same as in the loop above and only the code differs from
        // noUpdateError, so the domain alone cannot decide between "up to date" and "failed".
        QCOMPARE(updates->status(),
                 QStringLiteral("Couldn't check for updates. Please try again later."));
    }

    void sessionsActive_data() {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<bool>("active");
        QTest::newRow("nothing runs") << Situation{} << false;
        QTest::newRow("a command works")
            << Situation{"sleep 3", [](UpdateCoordinatorTest& t) { t.model->run(Action::steam); }}
            << true;
        QTest::newRow("a game is starting") << Situation{"exit 0",
                                                         [](UpdateCoordinatorTest& t) {
                                                             t.model->run(Action::play);
                                                             // The script has already ended, so busy() is false,
                                                             // yet launching() still holds. This row therefore
                                                             // covers the time between the end of the play
                                                             // command and the game's appearance.
                                                             QTRY_VERIFY(!t.model->busy());
                                                             QVERIFY(t.model->launching());
                                                         }}
                                            << true;
        QTest::newRow("a process inside the data root")
            << Situation{"exit 0", [](UpdateCoordinatorTest& t) { t.liveEngineProcess(); }} << true;
        // A server that would keep "-w" waiting is never asked: only live processes count.
        QTest::newRow("an installed engine with nothing running")
            << Situation{"exit 0",
                         [](UpdateCoordinatorTest& t) {
                             writeScript(t.root() / "engine/bin/wineserver", "sleep 5");
                         }}
            << false;
        // Wine's server alone, left over from a killed command, holds nothing of the user's.
        QTest::newRow("a lone Wine server")
            << Situation{"exit 0",
                         [](UpdateCoordinatorTest& t) {
                             // The same folder as in liveEngineProcess(); only the program's name
                             // differs, and with it the expected answer.
                             t.processes.push_back(
                                 liveProcessAt(t.root() / "engine/bin/wineserver"));
                         }}
            << false;
    }
    void sessionsActive() {
        QFETCH(Situation, situation);
        const auto command = *dir / "command.sh";
        writeScript(command, situation.command);
        makeModel(std::nullopt, QString::fromStdString(command.string()));
        auto updates = makeCoordinator();
        if (situation.arrange) situation.arrange(*this);
        // A failed check inside `arrange` returns only from that lambda, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed()) return;

        QTEST(updates->sessionsActive(), "active");
        // An empty result means that the check may go ahead; a value is the reason for the
        // refusal.
        const auto refusal = scripted.delegate->mayPerformUpdateCheck(UpdateCheck::userInitiated);
        QFETCH(bool, active);
        QCOMPARE(refusal.has_value(), active);
        if (refusal) {
            QCOMPARE(refusal->domain, QStringLiteral("Vantry.Updates"));
            QCOMPARE(refusal->code, 1);
            QCOMPARE(refusal->description, refusalText);
        }
        // The negation is true when the check is permitted, and that must be the opposite of
        // `active`. With a game running, active is true, the refusal has a value, its negation is
        // false, and false != true passes.
        QVERIFY(!scripted.delegate->mayPerformUpdateCheck(UpdateCheck::background) != active);
        // Lets the "sleep 3" command finish before cleanup() destroys the model that started it.
        QTRY_VERIFY_WITH_TIMEOUT(!model->busy(), 10000);
    }

    // A session check that cannot tell (the process table unreadable) is taken for a live
    // session: the update waits, quitting does not install it, and checks are refused.
    void aFailedSessionCheckKeepsTheUpdateWaiting() {
        makeModel();
        // The last argument replaces the real session check, so the failure can be produced
        // without touching the process table.
        auto updates = std::make_unique<UpdateCoordinator>(
            model.get(), scripted.factory(), nullptr, [](const Runtime&) -> bool {
                throw std::runtime_error("The process table could not be read.");
            });
        model->setUpdates(updates.get());
        QVERIFY(updates->sessionsActive());
        bool installed = false;
        // True means that the relaunch is put off and the callback kept for later; `installed`
        // shows whether it was ever called.
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([&] { installed = true; }));
        QVERIFY(updates->waiting());
        QCOMPARE(updates->status(), readyText);
        QVERIFY(!updates->permitTermination());
        QVERIFY(!updates->installing());
        QVERIFY(leaseFree());
        QVERIFY(scripted.delegate->mayPerformUpdateCheck(UpdateCheck::background).has_value());
        QVERIFY(!installed);
    }

    // The real session check with /proc covered by an empty disk (in a mount namespace of this
    // thread, for the while): the table's silence is no idle machine, and the update waits.
    void anUnreadableProcessTableKeepsTheUpdateWaiting() {
#ifdef __linux__
        makeModel();
        auto updates = makeCoordinator();
        // Opened before anything is covered, because this path cannot be reached once /proc is
        // hidden. The open descriptor stays usable and is the way back.
        const int namespaceBefore = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        const int folderBefore = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(namespaceBefore >= 0 && folderBefore >= 0);
        if (::unshare(CLONE_NEWNS) != 0) {
            ::close(namespaceBefore);
            ::close(folderBefore);
            QSKIP("cannot cover /proc here (needs root)");
        }
        // The mounts are made private first, so that covering /proc does not spread to the rest of
        // the machine. If that fails, && keeps the second mount from being tried.
        const bool covered = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
        // The results are only stored here. A failing QVERIFY would return at once and leave this
        // thread with /proc covered for the tests that follow.
        const bool active = covered && updates->sessionsActive();
        const bool refused =
            covered &&
            scripted.delegate->mayPerformUpdateCheck(UpdateCheck::background).has_value();
        // Back to this process's own mounts (and working folder, which setns resets).
        const bool restored =
            ::setns(namespaceBefore, CLONE_NEWNS) == 0 && ::fchdir(folderBefore) == 0;
        ::close(namespaceBefore);
        ::close(folderBefore);
        QVERIFY(restored);
        // Skipped only after the old namespace is back, since QSKIP returns as well.
        if (!covered) QSKIP("cannot cover /proc here");
        QVERIFY(active);
        QVERIFY(refused);
        QVERIFY(!updates->sessionsActive()); // readable again, and idle
#else
        QSKIP("covers /proc, which needs Linux");
#endif
    }

    void postponedUntilTheGameEnds() {
        makeModel();
        auto updates = makeCoordinator();
        auto& game = liveEngineProcess();
        int installs = 0;
        // The callback is kept and called later from the event loop, so `installs` has to outlive
        // the waits below.
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([&] { ++installs; }));
        QVERIFY(updates->waiting());
        QVERIFY(!updates->installing());
        QCOMPARE(updates->status(), readyText);
        QCOMPARE(model->notice(), readyText);
        QVERIFY2(leaseFree(), "no lease is held while an update merely waits");
        QVERIFY(!updates->permitTermination());

        // Longer than one retry interval, so at least one retry falls due while the game is alive
        // and must not install.
        QTest::qWait(UpdateCoordinator::retryMilliseconds + 500);
        QCOMPARE(installs, 0);
        ::kill(game.pid(), SIGKILL);
        // Reaps the killed process, so that no zombie of it is left in the process table when the
        // next retry looks.
        game.wait();
        // Nothing tells the coordinator that the game ended; it notices at its next retry, so the
        // limit is one interval plus a margin for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(installs, 1, UpdateCoordinator::retryMilliseconds + 3000);
        QCOMPARE(updates->status(), QStringLiteral("Installing update…"));
        QVERIFY(updates->installing());
        QVERIFY(model->updateInstalling);
        QVERIFY(!updates->waiting());
        // The coordinator now holds the lease itself, which makes the probe fail.
        QVERIFY(!leaseFree());
        // One more interval, to show that the retry stops after it has installed and the callback
        // runs just once.
        QTest::qWait(UpdateCoordinator::retryMilliseconds + 500);
        QCOMPARE(installs, 1);
    }

    void abortAndCycleEndReleaseTheGate() {
        makeModel();
        auto updates = makeCoordinator();
        // With nothing running the answer is false: the updater may go on by itself, and the gate
        // is closed from this call on.
        QVERIFY(!scripted.delegate->shouldPostponeRelaunch([] {}));
        QVERIFY(updates->installing());
        scripted.delegate->didFinishUpdateCycle(UpdateCheck::userInitiated, std::nullopt);
        QVERIFY2(updates->installing(), "a cycle that ends while installing keeps the gate");
        QVERIFY(!leaseFree());

        // While installing, the abort reopens the gate and the cycle's end does not. While merely
        // waiting, as in the second half of this test, the cycle's end alone drops the update.
        scripted.delegate->didAbort(
            {QStringLiteral("SUSparkleErrorDomain"), 4, QStringLiteral("broken")});
        QCOMPARE(updates->status(),
                 QStringLiteral("Couldn't check for updates. Please try again later."));
        QVERIFY(!updates->installing());
        QVERIFY(!model->updateInstalling);
        QVERIFY(leaseFree());

        auto& game = liveEngineProcess();
        bool installed = false;
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([&] { installed = true; }));
        scripted.delegate->didFinishUpdateCycle(UpdateCheck::background, std::nullopt);
        QVERIFY(!updates->waiting());
        ::kill(game.pid(), SIGKILL);
        game.wait();
        QTest::qWait(UpdateCoordinator::retryMilliseconds + 500);
        QVERIFY2(!installed, "the retry ends with the cycle");
        QVERIFY(updates->permitTermination());
        QVERIFY(!updates->installing());
    }

    // "permitted" is the answer to the quit, and "installing" is the state after it was asked.
    // With nothing running, an open updater session or a waiting update is allowed to quit and
    // closes the gate in the same call.
    void permitTermination_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("gameRuns");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("installing");
        QTest::newRow("idle, game runs") << "idle" << true << true << false;
        QTest::newRow("idle") << "idle" << false << true << false;
        QTest::newRow("updater session, game runs") << "session" << true << false << false;
        QTest::newRow("updater session") << "session" << false << true << true;
        QTest::newRow("waiting, game runs") << "waiting" << true << false << false;
        QTest::newRow("waiting, nothing runs") << "waiting" << false << true << true;
        QTest::newRow("installing") << "installing" << false << true << true;
    }
    void permitTermination() {
        QFETCH(QString, state);
        QFETCH(bool, gameRuns);
        makeModel();
        auto updates = makeCoordinator();
        if (state == u"installing") QVERIFY(!scripted.delegate->shouldPostponeRelaunch([] {}));
        if (state == u"session") scripted.updater->session = true;
        // A relaunch is postponed only while something runs, so the waiting rows need a game even
        // when gameRuns is false. For "waiting, nothing runs" it is started here, the relaunch is
        // postponed, and the game is killed before the quit is asked for.
        Background* game = gameRuns || state == u"waiting" ? &liveEngineProcess() : nullptr;
        if (state == u"waiting") QVERIFY(scripted.delegate->shouldPostponeRelaunch([] {}));
        if (game && !gameRuns) {
            ::kill(game->pid(), SIGKILL);
            game->wait();
        }
        QTEST(updates->permitTermination(), "permitted");
        QTEST(updates->installing(), "installing");
        QCOMPARE(model->updateInstalling, updates->installing());
    }

    void theGateStopsEveryCommand() {
        makeModel();
        auto updates = makeCoordinator();
        QVERIFY(!scripted.delegate->shouldPostponeRelaunch([] {}));

        // A separate process that shares nothing with this one but the files: it finds the same
        // lease through the bundle's data folder, and that lease is what turns it away.
        const auto refused = bundle->run({"--command", "check"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.out.find(leaseMessage) != std::string::npos, refused.out.c_str());
        QCOMPARE(LibraryModel::friendlyError(QString::fromStdString(refused.out)),
                 QStringLiteral(
                     "Another setup or launch is in progress. Let it finish, then try again."));

        // The same command inside this process: the model refuses to start it, so it does not even
        // become busy for a moment.
        model->run(Action::check);
        QVERIFY(!model->busy());

        // A command that runs keeps the gate closed, and the update waits for it.
        scripted.delegate->didAbort({});
        model->run(Action::check);
        QVERIFY(model->busy());
        // The running command counts as an active session, so the relaunch is postponed and the
        // gate stays open for the command to finish.
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([] {}));
        QVERIFY(!updates->installing());
        QTRY_VERIFY_WITH_TIMEOUT(!model->busy(), 20000);
    }
};

// Provides an application object and event loop without a display, which the timers and QTRY
// macros need. The generated .moc is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(UpdateCoordinatorTest)
#include "UpdateCoordinatorTest.moc"
