// One window per user, and a later start of the program while a window runs: with a game or
// data folder on its command line it asks the window to open them. The asker is the real program (a
// test bundle's), the window is the real delegate and model behind a one-window claim; a raw socket
// peer shows that the window checks every request as the command line would, trusting the peer no
// more.
#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "Base/FileDescriptor.h"
#include "FakeEngine.h"
#include "Platform/Host.h"
#include "PrivateSettings.h"
#include "ScriptedUpdater.h"
#include "TestSupport.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

using namespace hollisk;
using namespace testing_support;

class SecondStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBundle> bundle;
    std::unique_ptr<TempDir> dir;
    PrivateHome folders;
    ScriptedFactory scripted;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<QSignalSpy> alerts;

    // The home folders the later start is given: the bundle's, unless a test says otherwise.
    std::optional<PrivateHome> laterHome;

    fs::path firstRoot() const { return *dir / "first root"; }
    // Where the later start looks for the window: the program's own folder under its home.
    SingleInstance::Place place() const {
        Host host = Host::current();
        host.applicationSupport = laterHome ? laterHome->applicationSupport : bundle->data();
        return SingleInstance::placeIn(QString::fromStdString(host.programData().string()),
                                       QString::fromStdString(host.shortSocketFolder.string()),
                                       host.longestSocketPath);
    }

    // The window, started with --data-root "first root"; its commands are `executable`.
    void openWindow(const std::string& executable = "/usr/bin/true") {
        GameProfile other = GameProfile::aoeIV();
        other.id = "other";
        other.title = "Other Game";
        const Entry entry{{GameProfile::aoeIV(), other}, GameProfile::aoeIV(), firstRoot()};
        delegate =
            std::make_unique<AppDelegate>(entry, std::nullopt, folders.host(),
                                          QString::fromStdString(executable), scripted.factory());
        alerts =
            std::make_unique<QSignalSpy>(delegate->alertsObject(), &AlertQueue::alertRequested);
        auto [role, claimed] = SingleInstance::claim(place());
        QCOMPARE(role, SingleInstance::Role::first);
        instance = std::move(claimed);
        delegate->answerLaterStarts(*instance);
    }
    QString root() const { return delegate->model().dataRoot(); }

    // The test bundle's program started again with `arguments` from `folder`: its status and
    // what it said on standard error, once it has ended (the window answers meanwhile).
    std::pair<int, QString> startAgain(const QStringList& arguments, const fs::path& folder = {}) {
        QProcess later;
        auto environment = QProcessEnvironment::systemEnvironment();
        auto variables = bundle->environment();
        if (laterHome)
            for (const auto& [name, value] : laterHome->environment())
                variables[name] = value;
        for (const auto& [name, value] : variables)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        later.setProcessEnvironment(environment);
        if (!folder.empty()) later.setWorkingDirectory(QString::fromStdString(folder.string()));
        later.start(QString::fromStdString(bundle->executable().string()), arguments);
        [&] { QVERIFY(later.waitForStarted(10000)); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 30000); }();
        return {later.exitCode(), QString::fromUtf8(later.readAllStandardError())};
    }

    // What the window answers a peer that writes `line`.
    QByteArray ask(const QByteArray& line) {
        QLocalSocket peer;
        peer.connectToServer(place().socket);
        [&] { QVERIFY(peer.waitForConnected(5000)); }();
        peer.write(line + '\n');
        peer.flush();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                peer.canReadLine() || peer.state() != QLocalSocket::ConnectedState, 10000);
        }();
        return peer.readLine().trimmed();
    }

  private slots:
    void init() {
        bundle = std::make_unique<TestBundle>();
        dir = std::make_unique<TempDir>();
        folders = privateHome(dir->path());
        laterHome.reset();
        // The user's runtime folder (Linux's short private one), the same for this process,
        // whose window the later start looks for, and for that start.
        const auto run = *dir / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run.string()));
        usePrivateSettings(folders.config);
        QSettings().clear();
        scripted = {};
    }
    void cleanup() {
        instance.reset();
        alerts.reset();
        delegate.reset();
    }

    void anIdleWindowOpensTheDataFolderOfALaterStart() {
        openWindow();
        QCOMPARE(root(), QString::fromStdString(firstRoot().string()));
        delegate->model().setNotice(QStringLiteral("This Mac passed the compatibility checks."));
        delegate->model().setShowDiagnostics(true);

        const auto second = *dir / "second root";
        auto [status, said] = startAgain({"--data-root", QString::fromStdString(second.string())});
        QCOMPARE(status, 0);
        QCOMPARE(said, QString());
        QCOMPARE(root(), QString::fromStdString(second.string()));
        QCOMPARE(delegate->model().profile().id, std::string("aoe4"));
        QCOMPARE(delegate->model().notice(), QString()); // as when another game is chosen
        QVERIFY(!delegate->model().showDiagnostics());
        QCOMPARE(alerts->count(), 0);

        // A relative folder is the later start's, from its own working folder.
        fs::create_directories(*dir / "elsewhere");
        std::tie(status, said) = startAgain({"--data-root", "third root"}, *dir / "elsewhere");
        QCOMPARE(status, 0);
        QCOMPARE(root(), QString::fromStdString((*dir / "elsewhere/third root").string()));

        // A plain start only brings the window forward.
        QSignalSpy forward(instance.get(), &SingleInstance::activationRequested);
        std::tie(status, said) = startAgain({});
        QCOMPARE(status, 0);
        QVERIFY(forward.count() || forward.wait(5000));
        QCOMPARE(root(), QString::fromStdString((*dir / "elsewhere/third root").string()));
    }

    // A home folder too deep for a socket's path (103 bytes on macOS, 106 on Linux; a CI
    // runner's temporary folder is deep) keeps the lock there and the socket under a short name.
    void aWindowUnderADeepHomeIsFound() {
        auto deep = *dir / "a home folder deep enough";
        while (deep.string().size() < 110)
            deep /= "that no socket path could hold it";
        laterHome = privateHome(deep);
        const auto where = place();
        QVERIFY(QFile::encodeName(where.socket).size() < 104);
        QVERIFY(where.lockFile.startsWith(QString::fromStdString(deep.string())));
        openWindow();
        const auto second = *dir / "second root";
        const auto [status, said] =
            startAgain({"--data-root", QString::fromStdString(second.string())});
        QCOMPARE(status, 0);
        QCOMPARE(said, QString());
        QCOMPARE(root(), QString::fromStdString(second.string()));
    }

    // One window per user: a later start hands over to the first, which is asked to come
    // forward; once the first has gone (its lock with it), the next start is the first again.
    void oneWindowPerUser() {
        const QString folder = QString::fromStdString((*dir / "run").string());
        const auto place =
            SingleInstance::placeIn(folder, folder, Host::current().longestSocketPath);
        auto [role, first] = SingleInstance::claim(place);
        QCOMPARE(role, SingleInstance::Role::first);
        QVERIFY(first);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        auto [secondRole, second] = SingleInstance::claim(place);
        QCOMPARE(secondRole, SingleInstance::Role::forwarded);
        QVERIFY(!second);
        QVERIFY(asked.wait(5000));
        first.reset();
        auto [againRole, again] = SingleInstance::claim(place);
        QCOMPARE(againRole, SingleInstance::Role::first);
        QVERIFY(again);
        // Without a folder the start goes on alone, and leaves nothing behind.
        const auto before = fs::current_path();
        auto [aloneRole, alone] = SingleInstance::claim(SingleInstance::placeIn({}, {}, 0));
        QCOMPARE(aloneRole, SingleInstance::Role::first);
        QVERIFY(!alone);
        QVERIFY(!fs::exists(before / "Vantry.window.lock"));
    }

    // The longest socket path Qt listens on stays in the program's folder; a byte more and the
    // socket moves to the short folder. Either way the window listens and a later start finds it.
    void theSocketMovesOnlyPastTheLongestPathQtTakes() {
        const std::size_t longest = Host::current().longestSocketPath;
        const QString shortFolder = QString::fromStdString((*dir / "s").string());
        const std::string name = "/Vantry.window.socket";
        for (const std::size_t length : {longest, longest + 1}) {
            std::string folder = (*dir / "room").string();
            QVERIFY2(folder.size() + name.size() <= length,
                     "the test's folder is already too deep");
            folder.append(length - folder.size() - name.size(), 'x');
            const auto where =
                SingleInstance::placeIn(QString::fromStdString(folder), shortFolder, longest);
            QCOMPARE(where.socket.startsWith(shortFolder), length > longest);
            auto [role, first] = SingleInstance::claim(where);
            QCOMPARE(role, SingleInstance::Role::first);
            QVERIFY2(first, qPrintable(where.socket));
            auto [laterRole, later] = SingleInstance::claim(where);
            QCOMPARE(laterRole, SingleInstance::Role::forwarded);
        }
    }

    // A window that cannot listen does not keep the lock: the next start is the first again,
    // rather than one that waits for a window it cannot reach.
    void aWindowThatCannotListenLetsGoOfTheLock() {
        const QString folder = QString::fromStdString((*dir / "lock").string());
        const auto where =
            SingleInstance::placeIn(folder, folder, Host::current().longestSocketPath);
        fs::create_directories(where.socket.toStdString() + "/in the way");
        auto [role, alone] = SingleInstance::claim(where);
        QCOMPARE(role, SingleInstance::Role::first);
        QVERIFY(!alone);
        auto [nextRole, next] = SingleInstance::claim(where);
        QCOMPARE(nextRole, SingleInstance::Role::first);
        QVERIFY(!next);
        // Its way clear, it listens.
        fs::remove_all(where.socket.toStdString());
        auto [lastRole, last] = SingleInstance::claim(where);
        QCOMPARE(lastRole, SingleInstance::Role::first);
        QVERIFY(last);
    }

    // The lock held by a window that does not answer: a later start says so and fails.
    void aLaterStartThatCannotReachTheWindowSaysSo() {
        const auto lockFile = place().lockFile.toStdString();
        fs::create_directories(fs::path(lockFile).parent_path());
        const FileDescriptor lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        QVERIFY(lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0);
        const auto [status, said] = startAgain({});
        QCOMPARE(status, 1);
        QVERIFY2(said.contains("Vantry is already open, but its window did not answer."),
                 qPrintable(said));
    }

    void aWorkingWindowSaysWhyItCannotSwitch() {
        const auto slow = *dir / "slow.sh";
        writeScript(slow, "sleep 6");
        openWindow(slow.string());
        delegate->model().run(Action::check);
        const auto end =
            qScopeGuard([&] { QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 30000); });
        QVERIFY(delegate->model().busy());
        auto [status, said] =
            startAgain({"--data-root", QString::fromStdString((*dir / "second root").string())});
        QCOMPARE(status, 1);
        QVERIFY2(said.contains("Vantry is still working on a step. Let it finish"),
                 qPrintable(said));
        QCOMPARE(root(), QString::fromStdString(firstRoot().string()));
        QCOMPARE(alerts->count(), 1);
        QCOMPARE(alerts->at(0).at(0).value<Prompt>().message,
                 QStringLiteral("Vantry can't switch now"));
        // What it already shows is no switch: the start only brings it forward.
        QVERIFY(delegate->model().busy());
        std::tie(status, said) =
            startAgain({"--data-root", QString::fromStdString(firstRoot().string())});
        QCOMPARE(status, 0);
        QCOMPARE(alerts->count(), 1);
    }

    void aQuestionWaitingForItsAnswerKeepsTheWindowWhereItIs() {
        openWindow();
        delegate->model().stop(); // "Close this game's Steam session?", not yet answered
        QCOMPARE(ask(R"(open {"game":"other"})"),
                 QByteArray("refused Vantry is waiting for your answer to its question. Answer it, "
                            "then open Vantry again with the game or data folder you want."));
        QCOMPARE(delegate->model().profile().id, std::string("aoe4"));
        delegate->answer(false);
        QCOMPARE(ask(R"(open {"game":"other"})"), QByteArray("ok"));
        QCOMPARE(delegate->model().profile().id, std::string("other"));
        // No data folder named: the game's own, not the one the window was started with.
        QVERIFY(root().endsWith("Hollisk/Games/other"));
    }

    void requestsAreCheckedAsTheCommandLineChecksThem_data() {
        // HOME and DATA stand for the window's home and Application Support folders. A request
        // the window can read is refused in an alert too; one it cannot, only to the peer.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the whole disk") << QByteArray(R"(open {"game":"aoe4","dataRoot":"/"})")
                                        << "it is the whole disk" << true;
        QTest::newRow("the home folder") << QByteArray(R"(open {"game":"aoe4","dataRoot":"HOME"})")
                                         << "it is your home folder" << true;
        QTest::newRow("a relative folder")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":"games/aoe4"})") << "give its full path"
            << true;
        QTest::newRow("an empty folder")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":""})") << "is empty" << true;
        QTest::newRow("a folder with a colon")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":"/tmp/a:b"})") << ":" << true;
        QTest::newRow("inside another game's data folder")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":"DATA/Hollisk/Games/other/inner"})")
            << "it overlaps the data folder of Other Game" << true;
        QTest::newRow("a game not in the catalog")
            << QByteArray(R"(open {"game":"../aoe4"})") << "Vantry has no game called" << true;
        QTest::newRow("no game") << QByteArray(R"(open {"dataRoot":"/tmp/x"})") << "could not read"
                                 << false;
        QTest::newRow("a data folder that is no text")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":7})") << "could not read" << false;
        QTest::newRow("a data folder with a NUL")
            << QByteArray(R"(open {"game":"aoe4","dataRoot":"DATA/Hollisk/Games/other\u0000"})")
            << "could not read" << false;
        QTest::newRow("a game with a line break")
            << QByteArray(R"(open {"game":"aoe4\nx"})") << "could not read" << false;
        QTest::newRow("not JSON") << QByteArray("open --data-root /tmp/x") << "could not read"
                                  << false;
    }
    void requestsAreCheckedAsTheCommandLineChecksThem() {
        QFETCH(QByteArray, line);
        QFETCH(QString, refusal);
        QFETCH(bool, shown);
        line.replace("HOME", QByteArray::fromStdString(folders.home.string()));
        line.replace("DATA", QByteArray::fromStdString(folders.applicationSupport.string()));
        openWindow();
        const auto answer = QString::fromUtf8(ask(line));
        QVERIFY2(answer.startsWith("refused ") && answer.contains(refusal), qPrintable(answer));
        QCOMPARE(root(), QString::fromStdString(firstRoot().string()));
        QCOMPARE(delegate->model().profile().id, std::string("aoe4"));
        QCOMPARE(alerts->count(), shown ? 1 : 0);
        if (shown) QCOMPARE(alerts->at(0).at(0).value<Prompt>().informative, answer.mid(8));
    }
};

QTEST_GUILESS_MAIN(SecondStartTest)
#include "SecondStartTest.moc"
