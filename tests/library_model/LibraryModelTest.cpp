// The window's model with real child commands: the test bundle's Hollisk, or a small script in
// its place where a test needs output in particular chunks.
#include "App/LibraryModel.h"

#include "Core/Digest.h"
#include "CraftedPe.h"
#include "FakeEngine.h"
#include "HttpsServer.h"
#include "PrivateSettings.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hollisk;
using namespace testing_support;

class LibraryModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TestBundle> bundle;
    PrivateHome folders; // the model's home and data folders, and its children's
    std::vector<Prompt> asked;
    bool answer = false;
    QStringList opened;

    LibraryModel::Seams seams(const QString& executable = {}) {
        return {folders.host(),
                executable.isEmpty() ? QString::fromStdString(bundle->executable().string())
                                     : executable,
                [this](Prompt question) {
                    asked.push_back(question);
                    question.reply(answer);
                },
                [this](const QString& folder) { opened << folder; }};
    }
    Entry entry(std::optional<fs::path> root = std::nullopt) const {
        return Entry{{GameProfile::aoeIV()}, GameProfile::aoeIV(), root};
    }
    fs::path defaultRoot() const { return folders.applicationSupport / "Hollisk/Games/aoe4"; }
    // A stand-in for our own executable: records its arguments, then runs `body`.
    QString script(const std::string& body) const {
        const auto file = *dir / ("command-" + std::to_string(std::rand()) + ".sh");
        writeScript(file, "echo \"$*\" >> \"" + (*dir / "arguments").string() + "\"\n" + body);
        return QString::fromStdString(file.string());
    }
    static void waitIdle(LibraryModel& model) { QTRY_VERIFY_WITH_TIMEOUT(!model.busy(), 20000); }
    // The action whose child command is `command`.
    static Action actionNamed(const QString& command) {
        const auto* entry = findAction(command.toStdString());
        if (entry && textsOf(entry->id)) return entry->id;
        qFatal("No action runs the command %s", qPrintable(command));
    }

  private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        bundle = std::make_unique<TestBundle>();
        asked.clear();
        opened.clear();
        answer = false;
        folders = privateHome(dir->path());
        // The commands the model starts inherit these; the model itself gets folders.host().
        for (const auto& [name, value] : folders.environment())
            qputenv(name.c_str(), QByteArray::fromStdString(value));
        usePrivateSettings(folders.config);
        QSettings().clear();
        QSettings().sync();
    }

    void derivedValues_data() {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<LibraryModel::Stage>("stage");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("playable");
        QTest::newRow("setup") << "setup" << LibraryModel::Stage::Setup << "Setup needed"
                               << "Get started"
                               << "arrow.right" << 0 << false;
        QTest::newRow("signIn") << "signIn" << LibraryModel::Stage::SignIn << "Sign in to Steam"
                                << "Open Steam to sign in"
                                << "arrow.up.forward" << 1 << false;
        QTest::newRow("install") << "install" << LibraryModel::Stage::Install << "Ready to install"
                                 << "Install with Steam"
                                 << "arrow.down.to.line" << 2 << false;
        QTest::newRow("downloading")
            << "downloading" << LibraryModel::Stage::Downloading << "Installing"
            << "Open Steam"
            << "arrow.up.forward" << 2 << false;
        QTest::newRow("ready") << "ready" << LibraryModel::Stage::Ready << "Ready to play"
                               << "Play now"
                               << "play.fill" << 2 << true;
        QTest::newRow("running") << "running" << LibraryModel::Stage::Running << "Running"
                                 << "Open Steam"
                                 << "arrow.up.forward" << 2 << true;
        QTest::newRow("unknown text") << "Ready" << LibraryModel::Stage::Setup << "Setup needed"
                                      << "Get started"
                                      << "arrow.right" << 0 << false;
    }
    void derivedValues() {
        QFETCH(QString, preview);
        LibraryModel model(entry(), preview, seams());
        QTEST(model.stage(), "stage");
        QTEST(model.status(), "status");
        QTEST(model.primaryTitle(), "title");
        QTEST(model.primaryIcon(), "icon");
        QTEST(model.step(), "step");
        QTEST(model.playable(), "playable");
        QCOMPARE(model.error(), QString());
    }

    void previewModeNeverTouchesTheDisk() {
        LibraryModel downloading(entry(), QStringLiteral("downloading"), seams());
        QCOMPARE(downloading.download().toDouble(), 0.43);
        LibraryModel error(entry(), QStringLiteral("error"), seams());
        QCOMPARE(error.stage(), LibraryModel::Stage::Setup);
        QCOMPARE(error.error(),
                 QStringLiteral(
                     "Steam couldn't connect. Check your internet connection, then try again."));

        error.primary();
        QCOMPARE(error.notice(),
                 QStringLiteral("This is a design preview. No game or Steam process was started."));
        error.confirmSignIn();
        QCOMPARE(error.stage(), LibraryModel::Stage::Install);
        error.run(Action::check);
        error.stop();
        error.logs();
        error.reuseLegacy();
        QVERIFY(!error.busy());
        QVERIFY(asked.empty() && opened.isEmpty());
        QTest::qWait(100);
        QCOMPARE(listFolder(folders.applicationSupport), std::vector<std::string>{});
    }

    void refreshFollowsTheDisk() {
        writeText(defaultRoot() / "runtime-ready", "runtime-v1\n");
        const Runtime runtime(defaultRoot(), std::nullopt, GameProfile::aoeIV(), Host::current());
        writeText(runtime.steam(), "");
        LibraryModel model(entry(), std::nullopt, seams());
        QTRY_COMPARE(model.stage(), LibraryModel::Stage::SignIn);
        model.confirmSignIn();
        QVERIFY(fs::exists(defaultRoot() / "steam-sign-in-confirmed"));
        QCOMPARE(fs::file_size(defaultRoot() / "steam-sign-in-confirmed"), 0u);
        QTRY_COMPARE(model.stage(), LibraryModel::Stage::Install);
    }

    void selectingAnotherGameDropsTheOldResult() {
        writeText(defaultRoot() / "runtime-ready", "runtime-v1\n");
        writeText(Runtime(defaultRoot(), std::nullopt).steam(), "");
        LibraryModel model(entry(), std::nullopt, seams()); // its first inspection is in flight
        GameProfile other = GameProfile::aoeIV();
        other.id = "other";
        model.select(other);
        QTest::qWait(500);
        QCOMPARE(model.stage(), LibraryModel::Stage::Setup);
        QCOMPARE(model.profile().id, std::string("other"));
    }

    void commandLineOverridesTheStoredDataRoot() {
        QSettings().setValue("dataRoot-aoe4", QString::fromStdString((*dir / "stored").string()));
        LibraryModel stored(entry(), std::nullopt, seams());
        QCOMPARE(stored.runtime().root(), *dir / "stored");
        LibraryModel overridden(entry(*dir / "given"), std::nullopt, seams());
        QCOMPARE(overridden.runtime().root(), *dir / "given");
    }

    void anEmptyOrRelativeStoredDataRootFallsBackToTheDefault() {
        // A relative preference would depend on where the window was started.
        for (const QString& stored :
             {QString(), QStringLiteral("relative/root"), QStringLiteral(".")}) {
            QSettings().setValue("dataRoot-aoe4", stored);
            LibraryModel model(entry(), std::nullopt, seams());
            QCOMPARE(model.runtime().root(), defaultRoot());
        }
    }

    void aStalledDownloadAndADiskTooSmallAreTold() {
        // A prepared data root whose Steam downloads the game, and a live process of its engine.
        const Runtime rt(defaultRoot(), std::nullopt);
        writeText(defaultRoot() / "runtime-ready", "runtime-v1\n");
        writeText(rt.steam(), "");
        const auto manifest = rt.steam().parent_path() / "steamapps/appmanifest_1466860.acf";
        const auto progress = [&](const char* flags, const char* done, const char* total) {
            writeText(manifest, std::string("\"StateFlags\" \"") + flags +
                                    "\" \"BytesDownloaded\" \"" + done +
                                    "\" \"BytesToDownload\" \"" + total + "\"");
        };
        progress("1026", "100", "1000");
        LibraryModel model(entry(), std::nullopt, seams());
        model.setStallInterval(std::chrono::milliseconds(300));
        QTRY_COMPARE(model.stage(), LibraryModel::Stage::Downloading);
        model.refresh();
        QTest::qWait(500);
        model.refresh();
        QTest::qWait(100);
        QCOMPARE(model.downloadNotices().stall(),
                 QString()); // Steam does not run: the stages say enough

        auto steam = liveProcessAt(defaultRoot() / "engine/bin/wine-preloader");
        model.refresh();
        QTest::qWait(500);
        model.refresh();
        QTRY_VERIFY(model.downloadNotices().stall().startsWith("Steam's download hasn't moved"));

        progress("1026", "200", "1000"); // bytes move
        model.refresh();
        QTRY_COMPARE(model.downloadNotices().stall(), QString());

        progress("1538", "200", "1000"); // 1026 | 512: Steam paused it
        model.refresh();
        QTRY_COMPARE(
            model.downloadNotices().stall(),
            QStringLiteral(
                "Steam has paused the download of Age of Empires IV. Resume it in Steam."));

        QCOMPARE(model.downloadNotices().space(), QString());
        progress("1026", "0", "900000000000000000"); // more than this disk holds
        model.refresh();
        QTRY_VERIFY2(model.downloadNotices().space().startsWith(
                         "Age of Empires IV needs 900.0 PB more, and only "),
                     qPrintable(model.downloadNotices().space()));
        QVERIFY(model.downloadNotices().space().endsWith(" are free on this disk."));
    }

    // "Steam is opening…" stays while Steam starts and runs, and goes once it has quit.
    void theSteamNoticeGoesWhenSteamHasQuit_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("opening");
        const QString steam = QStringLiteral("Steam is opening in a separate window. The first "
                                             "launch may take a few minutes while Steam updates.");
        QTest::newRow("steam") << QStringLiteral("steam") << steam;
        QTest::newRow("setup") << QStringLiteral("setup") << steam;
        QTest::newRow("reset")
            << QStringLiteral("reset")
            << QStringLiteral("Windows and Steam were set up again, with your game, your saves and "
                              "your Steam sign-in. Steam is opening in a separate window.");
    }

    void theSteamNoticeGoesWhenSteamHasQuit() {
        QFETCH(QString, action);
        QFETCH(QString, opening);
        LibraryModel model(entry(*dir / "root"), std::nullopt, seams(script("exit 0")));
        const auto refreshed = [&] {
            model.refresh();
            QTest::qWait(400);
        };
        model.run(actionNamed(action));
        waitIdle(model);
        QCOMPARE(model.notice(), opening);
        for (int i = 0; i < 3; ++i)
            refreshed(); // not yet started: it stays
        QCOMPARE(model.notice(), opening);

        auto steam = liveProcessAt(*dir / "root/engine/bin/wine-preloader");
        for (int i = 0; i < 3; ++i)
            refreshed();
        QCOMPARE(model.notice(), opening);
        steam.reset();
        QTRY_VERIFY_WITH_TIMEOUT((model.refresh(), model.notice().isEmpty()), 10000);

        // Any other notice is not Steam's to clear.
        model.setNotice(QStringLiteral("This Mac passed the compatibility checks."));
        steam = liveProcessAt(*dir / "root/engine/bin/wine-preloader");
        for (int i = 0; i < 3; ++i)
            refreshed();
        steam.reset();
        for (int i = 0; i < 3; ++i)
            refreshed();
        QCOMPARE(model.notice(), QStringLiteral("This Mac passed the compatibility checks."));
    }

    void aKilledCommandsProgressIsNotShown() {
        // A command killed during its download left its progress file behind. The next command
        // works a while without downloading, then starts a download of its own.
        const auto downloads = *dir / "root/downloads";
        const auto stale = downloads / "Template-1.0.15.tar.xz.progress";
        writeText(stale, "4000000 8000000\n");
        fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(10));
        const auto go = *dir / "go";
        LibraryModel model(entry(*dir / "root"), std::nullopt,
                           seams(script("while [ ! -e '" + go.string() +
                                        "' ]; do sleep 0.05; done\n"
                                        "echo '1000 4000' > '" +
                                        (downloads / "SteamSetup.exe.progress").string() +
                                        "'\n"
                                        "while [ -e '" +
                                        go.string() + "' ]; do sleep 0.05; done\n")));
        int changes = 0;
        connect(&model.command(), &CommandRun::progressChanged, [&] { ++changes; });
        model.run(Action::setup);
        const int atStart = changes;
        QTest::qWait(1500); // six reads of the downloads folder
        QVERIFY(!model.command().progress().isValid());
        QCOMPARE(model.command().progressText(), QString());
        QCOMPARE(changes, atStart);

        writeText(go, "");
        QTRY_VERIFY_WITH_TIMEOUT(model.command().progress().isValid(), 10000);
        QCOMPARE(model.command().progress().toDouble(), 0.25);
        fs::remove(go);
        waitIdle(model);
    }

#ifdef VANTRY_COMMAND_WITH_SOURCES
    void setupDownloadsShowHowFarTheyAre() {
        // A 4 MiB "package" served slowly (64 KiB every 50 ms), downloaded by a real command
        // while the fake engine boots Windows beside it.
        FakeEngine engine(bundle->resources());
        engine.setWine(fakeWine);
        HttpsServer server;
        writeText(server.files() / "Template-1.0.15.tar.xz", std::string(4 << 20, 'p'));
        const auto sha = digest(server.files() / "Template-1.0.15.tar.xz");
        const auto command = [&](const fs::path& root) {
            return std::vector<std::string>{bundle->executable().string(),
                                            root.string(),
                                            "prepare",
                                            server.url("slow/Template-1.0.15.tar.xz"),
                                            sha,
                                            server.url("SteamSetup.exe"),
                                            sha};
        };
        std::string line = "exec '" VANTRY_COMMAND_WITH_SOURCES "'";
        for (const auto& argument : command(*dir / "root"))
            line += " '" + argument + "'";
        LibraryModel model(entry(*dir / "root"), std::nullopt, seams(script(line)));
        std::vector<double> fractions;
        QStringList texts;
        connect(&model.command(), &CommandRun::progressChanged, [&] {
            if (model.command().progress().isValid())
                fractions.push_back(model.command().progress().toDouble());
            if (!model.command().progressText().isEmpty()) texts << model.command().progressText();
        });
        model.run(Action::check);
        waitIdle(model);
        QVERIFY2(fractions.size() >= 4, qPrintable(QString::number(fractions.size())));
        QVERIFY(std::ranges::is_sorted(fractions));
        QVERIFY(fractions.front() < 0.5 && fractions.back() > 0.5);
        QVERIFY2(texts.filter(QRegularExpression("^[0-9.]+ (kB|MB) of 4\\.2 MB")).size() >= 4,
                 qPrintable(texts.join('|')));
        QVERIFY(!model.command().progress().isValid()); // gone once the command ends
        QVERIFY(!fs::exists(*dir / "root/downloads/Template-1.0.15.tar.xz.progress"));

        // Without the window the command prints what it always printed, nothing more.
        const auto plain = runProgram(VANTRY_COMMAND_WITH_SOURCES, command(*dir / "plain-root"));
        QVERIFY2(plain.out.starts_with(
                     "Apple Silicon, macOS and Rosetta compatibility checks passed.\n"
                     "Downloading the validated graphics and dependency package (about 87 MB)…\n"
                     "Updating game components. Steam, games and saves will stay in place…\n"
                     "Game components updated. The previous engine has been retained for "
                     "recovery.\n"
                     "Preparing a fresh Windows environment; no existing Steam accounts are "
                     "imported…\n"
                     "ERROR: tar failed"),
                 plain.out.c_str());
    }
#endif

    void aSavedReportIsShownInItsFolderAndTheFailureStays() {
        LibraryModel model(
            entry(), std::nullopt,
            seams(script("echo 'The report is in " +
                         (*dir / "home/Downloads/Vantry Report 1.zip").string() + "'")));
        model.setError(QStringLiteral("Steam couldn't connect."));
        model.run(Action::report);
        QCOMPARE(model.command().activity(), QStringLiteral("Saving a report…"));
        QCOMPARE(model.error(),
                 QStringLiteral("Steam couldn't connect.")); // what the report is about
        waitIdle(model);
        QCOMPARE(opened, QStringList{QString::fromStdString((*dir / "home/Downloads").string())});
        QCOMPARE(model.notice(),
                 QStringLiteral("Vantry saved a report in your Downloads folder. Attach it to your "
                                "message when you ask for help."));
        QCOMPARE(readText(*dir / "arguments").substr(0, 16), std::string("--command report"));
    }

    void checkRunsAsARealChildCommand() {
        // An engine whose version answer takes a moment, so the command is seen while it runs.
        writeScript(defaultRoot() / "engine/bin/wine", "sleep 1; echo wine-test");
        LibraryModel model(entry(), std::nullopt, seams());
        QSignalSpy busy(&model, &LibraryModel::busyChanged);
        model.run(Action::check);
        QVERIFY(model.busy());
        QCOMPARE(model.status(), QStringLiteral("Working on it"));
        QCOMPARE(model.primaryTitle(), QStringLiteral("Checking this Mac…"));
        model.run(Action::stop); // refused without a word while busy
        waitIdle(model);
        QCOMPARE(model.notice(), QStringLiteral("This Mac passed the compatibility checks."));
        QCOMPARE(model.command().activity(), QString());
        QVERIFY(model.command().details().contains(QStringLiteral("Data location: ")));
        QVERIFY(model.command().details().contains(QStringLiteral("wine-test")));
        QCOMPARE(busy.count(), 2);
    }

    void failingCommandsAreTranslated() {
        // A data root held by another command: the real child fails with the lock's message.
        auto holder = holdLock(defaultRoot() / "operation.lock", "ex");
        LibraryModel model(entry(), std::nullopt, seams());
        model.run(Action::check);
        waitIdle(model);
        QCOMPARE(model.error(),
                 QStringLiteral(
                     "Another setup or launch is in progress. Let it finish, then try again."));
        QCOMPARE(model.command().details(),
                 QStringLiteral("ERROR: Another setup or launch is already in "
                                "progress. Please wait for it to finish.\n"));
        QCOMPARE(model.notice(), QString());
    }

    void childThatCannotStart() {
        LibraryModel model(entry(), std::nullopt, seams(QStringLiteral("/nonexistent/Hollisk")));
        model.run(Action::steam);
        waitIdle(model);
        QCOMPARE(model.error(),
                 QStringLiteral("We couldn't finish that step. Check your internet connection and "
                                "try again. Your completed downloads are kept."));
        QVERIFY(!model.command().details().isEmpty());
    }

    // Markers are looked for in each chunk as it arrives; the text is decoded as one, so a
    // character split between two reads shows as itself, and one cut short by the exit as U+FFFD.
    void activityFollowsEachChunkAndCharactersStayWhole() {
        const auto executable =
            script("printf 'Preparing a fresh x\\nDownloading the validated y\\n'; sleep 0.4\n"
                   "printf 'Checking the inst'; sleep 0.4\n"
                   "printf 'alled\\n'; sleep 0.4\n"
                   "printf 'Downloading the official z\\n'; sleep 0.4\n"
                   "printf '\\342\\200'; sleep 0.4; printf '\\246 split\\n'; sleep 0.2\n"
                   "echo 'ERROR: something else'; printf '\\342\\200'; exit 3");
        LibraryModel model(entry(), std::nullopt, seams(executable));
        QStringList activities;
        connect(&model.command(), &CommandRun::activityChanged,
                [&] { activities << model.command().activity(); });
        model.run(Action::steam);
        waitIdle(model);
        QCOMPARE(activities, (QStringList{"Opening Steam…", "Downloading game components…",
                                          "Installing Steam…", ""}));
        QVERIFY(model.command().details().contains(
            QStringLiteral("z\n… split\nERROR: something else\n")));
        QVERIFY(model.command().details().endsWith(QChar(0xFFFD)));
        QVERIFY(model.command().details().indexOf(QChar(0xFFFD)) >
                model.command().details().indexOf(QStringLiteral("ERROR")));
        // The diagnostics sheet's rows, grown chunk by chunk, hold the same text.
        QStringList rows;
        const auto& lines = model.command().outputLines();
        for (int row = 0; row < lines.rowCount(); ++row)
            rows << lines.data(lines.index(row), Qt::DisplayRole).toString();
        QCOMPARE(rows.join(QLatin1Char('\n')), model.command().details());
        QCOMPARE(model.error(),
                 QStringLiteral("We couldn't finish that step. Check your internet connection and "
                                "try again. Your completed downloads are kept."));
    }

    void completionPerAction_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("launching");
        const QString opening = "Steam is opening in a separate window. The first launch may take "
                                "a few minutes while Steam updates.";
        QTest::newRow("setup") << "setup"
                               << "Preparing Steam…" << opening << false;
        QTest::newRow("steam") << "steam"
                               << "Opening Steam…" << opening << false;
        QTest::newRow("install") << "install"
                                 << "Opening Steam…"
                                 << "In Steam, confirm Install and keep the suggested folder. You "
                                    "can return here while the download finishes."
                                 << false;
        QTest::newRow("play")
            << "play"
            << "Checking your game…"
            << "Your game is opening through Steam. If Steam asks for confirmation, choose Play."
            << true;
        QTest::newRow("check") << "check"
                               << "Checking this Mac…"
                               << "This Mac passed the compatibility checks." << false;
        QTest::newRow("stop") << "stop"
                              << "Closing the session…"
                              << "This game's Steam session has closed." << false;
        QTest::newRow("reset") << "reset"
                               << "Resetting Windows and Steam…"
                               << "Windows and Steam were set up again, with your game, your saves "
                                  "and your Steam sign-in. Steam is opening in a separate window."
                               << false;
        QTest::newRow("report") << "report"
                                << "Saving a report…"
                                << "Vantry saved a report in your Downloads folder. Attach it to "
                                   "your message when you ask for help."
                                << false;
    }
    void completionPerAction() {
        QFETCH(QString, action);
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        model.setHud(true);
        model.run(actionNamed(action));
        QTEST(model.primaryTitle(), "working");
        waitIdle(model);
        QTEST(model.notice(), "notice");
        QTEST(model.launching(), "launching");
        if (model.launching()) {
            QCOMPARE(model.primaryTitle(), QStringLiteral("Opening your game…"));
            GameProfile other = GameProfile::aoeIV();
            other.id = "other";
            model.select(other);
            QVERIFY(!model.launching());
        }
        QCOMPARE(readText(*dir / "arguments"), "--command " + action.toStdString() +
                                                   " --game aoe4 --data-root " +
                                                   defaultRoot().string() + " --hud\n");
    }

    void nothingStartsWhileAnUpdateInstalls() {
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        model.updateInstalling = true;
        model.run(Action::steam);
        QVERIFY(!model.busy());
        QTest::qWait(200);
        QVERIFY(!fs::exists(*dir / "arguments"));
    }

    void licenceFirstThenSetup() {
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        model.primary();
        QVERIFY(model.showLicense());
        QVERIFY(!model.busy());
        model.agree();
        QVERIFY(!model.showLicense());
        QVERIFY(model.busy());
        waitIdle(model);
        const auto text = QString::fromStdString(readText(defaultRoot() / "license-accepted"));
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(
                    "^Accepted locally: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000\\n$"))
                .match(text)
                .hasMatch(),
            qPrintable(text));
        QVERIFY(readText(*dir / "arguments").starts_with("--command setup "));
        // With the marker in place the main button starts setup at once.
        fs::remove(*dir / "arguments");
        model.primary();
        waitIdle(model);
        QVERIFY(readText(*dir / "arguments").starts_with("--command setup "));
    }

    void markersThatCannotBeWritten() {
        writeText(*dir / "file", "in the way");
        LibraryModel model(entry(*dir / "file/root"), std::nullopt, seams(script("exit 0")));
        model.agree();
        QCOMPARE(model.error(),
                 QStringLiteral("Your setup preference couldn't be saved. Please try again."));
        QVERIFY(!model.busy());
        model.confirmSignIn();
        QCOMPARE(model.error(),
                 QStringLiteral("We couldn't save your progress. Please try again."));
    }

    void reuseLegacyStoresTheEarlierFolder() {
        const auto legacy = folders.applicationSupport / "Pellmora";
        writeText(legacy / "runtime-ready", "runtime-v1\n");
        LibraryModel model(entry(), std::nullopt, seams());
        QTRY_VERIFY(model.legacyAvailable());
        model.reuseLegacy();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].confirm, QStringLiteral("Use existing setup"));
        QVERIFY(asked[0].confirmIsDefault);
        QVERIFY(!QSettings().contains("dataRoot-aoe4"));
        answer = true;
        model.reuseLegacy();
        QCOMPARE(QSettings().value("dataRoot-aoe4").toString(),
                 QString::fromStdString(legacy.string()));
        QCOMPARE(model.runtime().root(), legacy);
        QTRY_VERIFY(!model.legacyAvailable()); // the data root now is the legacy folder
    }

    void stopAsksFirst() {
        LibraryModel model(entry(), std::nullopt, seams());
        model.stop();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].message, QStringLiteral("Close this game's Steam session?"));
        QVERIFY(!asked[0].confirmIsDefault);
        QVERIFY(!model.busy());
        answer = true;
        model.stop(); // the real "stop": no server, nothing to end
        waitIdle(model);
        QCOMPARE(model.notice(), QStringLiteral("This game's Steam session has closed."));
    }

    // Patch day: the update is named, the game stays ready, and the way on asks before it
    // closes an open Steam.
    // What the last import check of this build found is named on the Library page, and goes
    // once the build is another.
    void aBuildUsingFunctionsTheEngineLacksIsNamed() {
        const Runtime runtime(defaultRoot(), std::nullopt, GameProfile::aoeIV(), folders.host());
        writeText(defaultRoot() / "runtime-ready", "runtime-v1\n");
        writeText(runtime.steam(), "");
        writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"4\"\n}\n");
        const auto dlls = runtime.renderer() / "wine/x86_64-windows";
        writeText(dlls / "kernel32.dll", CraftedPe{.exports = {{"FindFirstFileW", ""}}}.bytes());
        writeText(runtime.game(),
                  CraftedPe{.imports = {{"KERNEL32.dll", {"FindFirstFileW", "FindNextFileNameW"}}}}
                      .bytes());
        runtime.checkImports();
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        const auto& notice = model.gameUpdate();
        QTRY_COMPARE(notice.missingImports(),
                     QStringLiteral("This build of Age of Empires IV uses Windows functions this "
                                    "engine lacks: kernel32.FindNextFileNameW. The game may stop "
                                    "when it needs them; Vantry will need an update."));
        writeText(runtime.game(),
                  CraftedPe{.imports = {{"KERNEL32.dll", {"FindFirstFileW"}}}}.bytes() +
                      "another build");
        QTRY_VERIFY_WITH_TIMEOUT((model.refresh(), notice.missingImports().isEmpty()), 15000);
    }

    void patchDayOffersPlayWithoutOptimizations() {
        const Runtime runtime(defaultRoot(), std::nullopt, GameProfile::aoeIV(), folders.host());
        writeText(defaultRoot() / "runtime-ready", "runtime-v1\n");
        writeText(runtime.steam(), "");
        writeText(runtime.game(), "the patched game");
        writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"6\"\n\t\"buildid\"\t\t\"15046223\"\n}\n");
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        const auto& notice = model.gameUpdate();
        QTRY_VERIFY(notice.offersPlainPlay());
        QCOMPARE(model.stage(), LibraryModel::Stage::Ready);
        QCOMPARE(notice.text(), QStringLiteral("An update of Age of Empires IV is waiting in "
                                               "Steam. Steam downloads it when you choose Play, "
                                               "before the game starts."));
        QCOMPARE(notice.optimizationsOff(), QString());
        QVERIFY(fs::exists(defaultRoot() / "game-digest.json"));

        // No Steam open: nothing to ask.
        model.playWithoutOptimizations();
        waitIdle(model);
        QVERIFY(asked.empty());
        QVERIFY(readText(*dir / "arguments").starts_with("--command play-plain --game aoe4 "));
        QCOMPARE(model.notice(), QStringLiteral("Your game is opening through Steam without the "
                                                "optimizations. If Steam asks for confirmation, "
                                                "choose Play."));

        // Steam open with them on: asked, and Cancel starts nothing.
        fs::remove(*dir / "arguments");
        const auto steam = liveProcessAt(defaultRoot() / "engine/lib/wine/wine-preloader");
        QTRY_VERIFY_WITH_TIMEOUT((model.refresh(), notice.plainPlayRestartsSteam()), 15000);
        model.playWithoutOptimizations();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].message, QStringLiteral("Restart Steam without optimizations?"));
        QCOMPARE(asked[0].confirm, QStringLiteral("Restart Steam"));
        QVERIFY(!model.busy());
        QVERIFY(!fs::exists(*dir / "arguments"));

        // Steam running without them: the quiet line.
        writeText(defaultRoot() / "steam-session.json", R"({"hud":false,"optimized":false})");
        QTRY_VERIFY_WITH_TIMEOUT((model.refresh(), !notice.optimizationsOff().isEmpty()), 15000);
        QCOMPARE(notice.optimizationsOff(),
                 QStringLiteral("Optimizations are off for this build of Age of Empires IV until "
                                "Vantry supports it"));
        QVERIFY(!notice.plainPlayRestartsSteam());
        QVERIFY2(!notice.playRestartsSteam(), "this build's Play is refused before any restart");

        // A Vantry that supports the build: Play asks before it restarts Steam with them.
        auto supported = GameProfile::aoeIV();
        supported.validatedSHA256 = digest(runtime.game());
        LibraryModel updated(Entry{{supported}, supported, std::nullopt}, std::nullopt,
                             seams(script("exit 0")));
        QTRY_VERIFY_WITH_TIMEOUT((updated.refresh(), updated.gameUpdate().playRestartsSteam()),
                                 15000);
        QVERIFY(!updated.gameUpdate().offersPlainPlay());
        updated.primary();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[1].message, QStringLiteral("Restart Steam with optimizations?"));
        QVERIFY(!updated.busy());
        QVERIFY(!fs::exists(*dir / "arguments"));
    }

    void resetAsksWithCancelAsTheDefault() {
        LibraryModel model(entry(), std::nullopt, seams(script("exit 0")));
        model.resetEnvironment();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].message,
                 QStringLiteral("Reset Windows and Steam for Age of Empires IV?"));
        QCOMPARE(asked[0].informative,
                 QStringLiteral("Your installed game, your saves and your Steam sign-in are kept. "
                                "Steam is installed again; this takes a few minutes."));
        QCOMPARE(asked[0].cancel, QStringLiteral("Cancel"));
        QCOMPARE(asked[0].confirm, QStringLiteral("Reset"));
        QVERIFY(!asked[0].confirmIsDefault);
        QVERIFY(!model.busy());
        QVERIFY(!fs::exists(*dir / "arguments"));
        answer = true;
        model.resetEnvironment();
        QVERIFY(model.busy());
        QCOMPARE(model.primaryTitle(), QStringLiteral("Resetting Windows and Steam…"));
        waitIdle(model);
        QVERIFY(readText(*dir / "arguments").starts_with("--command reset --game aoe4 "));
        // A design preview asks nothing.
        LibraryModel preview(entry(), QStringLiteral("ready"), seams());
        preview.resetEnvironment();
        QCOMPARE(asked.size(), size_t(2));
    }

    // The reset's own lines name what it is doing, and the preparation's and the installer's
    // lines within it are shown as in a setup.
    void resetProgressIsShown() {
        const auto executable =
            script("echo 'Keeping your game and saves…'; sleep 0.4\n"
                   "echo 'Reinstalling Windows and Steam…'; sleep 0.4\n"
                   "echo 'Preparing a fresh Windows environment; no existing Steam accounts are "
                   "imported…'; sleep 0.4\n"
                   "echo 'Downloading the official Windows Steam installer…'; sleep 0.4\n"
                   "echo 'Putting your game and saves back…'; sleep 0.4");
        LibraryModel model(entry(), std::nullopt, seams(executable));
        QStringList activities;
        connect(&model.command(), &CommandRun::activityChanged,
                [&] { activities << model.command().activity(); });
        model.run(Action::reset);
        waitIdle(model);
        QCOMPARE(activities,
                 (QStringList{"Resetting Windows and Steam…", "Keeping your game and saves…",
                              "Reinstalling Windows and Steam…", "Preparing your Mac for play…",
                              "Installing Steam…", "Putting your game and saves back…", ""}));
    }

#ifdef VANTRY_COMMAND_WITH_SOURCES
    // A real reset (the fake engine, the test's downloads) of a set-up data root with the game
    // installed: afterwards the stage follows from the disk, ready to play, with no download.
    void aResetWithTheGameInstalledEndsReady() {
        FakeEngine engine(bundle->resources());
        engine.setWine(fakeWine);
        HttpsServer server;
        buildPackage(server.files());
        writeText(server.files() / "SteamSetup.exe", "the official installer");
        const auto root = *dir / "root";
        const auto command = [&](const char* action) {
            return std::vector<std::string>{bundle->executable().string(),
                                            root.string(),
                                            action,
                                            server.url("Template-1.0.15.tar.xz"),
                                            digest(server.files() / "Template-1.0.15.tar.xz"),
                                            server.url("SteamSetup.exe"),
                                            digest(server.files() / "SteamSetup.exe")};
        };
        writeText(root / "license-accepted", "2026-12-13");
        const auto setup = runProgram(VANTRY_COMMAND_WITH_SOURCES, command("setup"));
        QVERIFY2(setup.status == 0, setup.out.c_str());
        const Runtime runtime(root, bundle->resources(), GameProfile::aoeIV(), folders.host());
        writeText(runtime.game(), "game build");
        writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"4\" }\n");
        writeText(root / "steam-sign-in-confirmed", "");
        writeText(runtime.prefix() / "system.reg", ""); // what the reset is for

        std::string line = "exec '" VANTRY_COMMAND_WITH_SOURCES "'";
        for (const auto& argument : command("reset"))
            line += " '" + argument + "'";
        LibraryModel model(entry(root), std::nullopt, seams(script(line)));
        QTRY_COMPARE(model.stage(), LibraryModel::Stage::Ready);
        answer = true;
        model.resetEnvironment();
        QVERIFY(model.busy());
        waitIdle(model);
        QVERIFY2(model.error().isEmpty(), qPrintable(model.command().details()));
        QCOMPARE(model.notice(),
                 QStringLiteral("Windows and Steam were set up again, with your game, your saves "
                                "and your Steam sign-in. Steam is opening in a separate window."));
        QVERIFY(model.command().details().endsWith(QStringLiteral(
            "Windows and Steam were reset, keeping the installed games and downloads (steamapps) "
            "and the Windows documents, saved games and application data.\n")));
        QCOMPARE(model.stage(), LibraryModel::Stage::Ready);
        QVERIFY(!model.download().isValid());
        QCOMPARE(readText(runtime.game()), std::string("game build"));
        QCOMPARE(readText(runtime.prefix() / "system.reg"),
                 std::string("WINE REGISTRY Version 2\n"));
    }
#endif

    void logsOpensTheFolder() {
        LibraryModel model(entry(), std::nullopt, seams());
        model.logs();
        QCOMPARE(opened, QStringList{QString::fromStdString((defaultRoot() / "logs").string())});
        QVERIFY(fs::is_directory(defaultRoot() / "logs"));
    }

    void hudIsRemembered() {
        {
            LibraryModel model(entry(), std::nullopt, seams());
            QVERIFY(!model.hud());
            model.setHud(true);
        }
        LibraryModel again(entry(), std::nullopt, seams());
        QVERIFY(again.hud());
    }

    void friendlyErrors_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        const QString generic = "We couldn't finish that step. Check your internet connection and "
                                "try again. Your completed downloads are kept.";
        QTest::newRow("old macOS, which also says not been validated")
            << "ERROR: This build requires macOS 26 or later. Earlier macOS versions have not been "
               "validated."
            << "This version needs macOS 26 or later. Update macOS in System Settings, then try "
               "again.";
        QTest::newRow("Rosetta") << "ERROR: Rosetta is required. Open an Intel app"
                                 << "Rosetta is needed to run Steam. Open an Intel app and follow "
                                    "Apple's installation prompt, then try again.";
        QTest::newRow("helper probe")
            << "ERROR: The optimization is not compatible with"
            << "The gaming components aren't compatible with this Mac's current Rosetta version. "
               "Please contact support with the details below.";
        QTest::newRow("unvalidated game")
            << "ERROR: This game build has not been validated for the optimizations."
            << "Steam has installed a newer game version. A Vantry update is needed before this "
               "game can launch safely.";
        QTest::newRow("download digest")
            << "ERROR: The downloaded file differs from the validated version."
            << "A download has changed since this app was released. Please get an updated Vantry "
               "app.";
        QTest::newRow("operation lock")
            << "ERROR: Another setup or launch is already in progress. Please wait for it to "
               "finish."
            << "Another setup or launch is in progress. Let it finish, then try again.";
        QTest::newRow("update lease")
            << "ERROR: An update or launch is already in progress."
            << "Another setup or launch is in progress. Let it finish, then try again.";
        QTest::newRow("a path holding macOS 26 before the error")
            << "Data location: /Users/a/macOS 26 games\nERROR: Another setup or launch is already "
               "in progress."
            << "Another setup or launch is in progress. Let it finish, then try again.";
        QTest::newRow("a progress line holding another before the error")
            << "Using another mirror\nERROR: The downloaded file differs from the validated "
               "version."
            << "A download has changed since this app was released. Please get an updated Vantry "
               "app.";
        QTest::newRow("a progress line holding another, an error line without a known phrase")
            << "Using another mirror\nERROR: curl failed (6)." << generic;
        QTest::newRow("no error line: the whole output")
            << "Steam exited: another copy is already in progress"
            << "Another setup or launch is in progress. Let it finish, then try again.";
        QTest::newRow("live session")
            << "ERROR: Save and close AoE IV and this app's Steam client"
            << "Please save your game and exit Steam before preparing this setup again.";
        QTest::newRow("time-out") << "ERROR: This is taking longer than expected. Please try "
                                     "again. Your downloads are kept."
                                  << generic;
        QTest::newRow("empty") << "" << generic;
        const QString space = "Vantry needs about 3 GB free on this disk to set up, and only 1.2 "
                              "GB are free. Free up some space, then try again.";
        QTest::newRow("no room, shown as it is")
            << "Apple Silicon checks passed.\nERROR: " + space + "\n"
            << space;
        const QString colon = "Vantry can't use the data folder /a:b: Wine reads the \":\" in its "
                              "path as a separator. Choose a folder without \":\" in its path.";
        QTest::newRow("a data folder Wine cannot use") << "ERROR: " + colon << colon;
        const QString stuck =
            "Steam or the game could not be stopped; these of its processes are still running: "
            "steam.exe, wineserver. Quit Steam from its own window, then try again.";
        QTest::newRow("a session that would not stop, shown as it is")
            << "ERROR: " + stuck << stuck;
        const QString temporary =
            "The folder /tmp/vantry-1000 that Vantry keeps Wine's temporary files in belongs to "
            "mallory. Ask mallory or an administrator to remove it, then try again.";
        QTest::newRow("Wine's temporary folder taken, shown as it is")
            << "ERROR: " + temporary << temporary;
        const QString cutOff =
            "Steam's session for Age of Empires IV is still running, but Vantry can no longer "
            "reach it: Wine's temporary folder /tmp/vantry-1000 was removed. Use Close Steam "
            "session in Settings (or the command \"stop\"), then try again.";
        QTest::newRow("a session cut off from its server, shown as it is")
            << "ERROR: " + cutOff << cutOff;
        const QString home =
            "Vantry can't use the data folder /home/a: it is your home folder, where the game's "
            "files would mix with yours. Choose a folder of its own for the game.";
        QTest::newRow("a refused data folder, shown as it is") << "ERROR: " + home << home;
        QTest::newRow("the phrase only in a progress line")
            << "Checking free on this disk\nERROR: curl failed (6)." << generic;
        const QString putBack =
            "Vantry could not put drive_c/Program Files (x86)/Steam/steamapps back into the new "
            "Windows environment: /d/prefix/drive_c/Program Files (x86)/Steam/steamapps is in the "
            "way. Your game and saves are kept in "
            "/d/reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D; leave that folder where it is and "
            "move /d/prefix/drive_c/Program Files (x86)/Steam/steamapps elsewhere, then choose "
            "Get started (or the command \"setup\") to finish the reset.";
        QTest::newRow("a kept item that cannot go back, shown as it is")
            << "Putting your game and saves back…\nERROR: " + putBack + "\n"
            << putBack;
        const QString unfinished =
            "Resetting Windows and Steam did not finish. Your game and saves are kept in "
            "/d/reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D; choose Get started (or the "
            "command \"setup\") to finish the reset.";
        QTest::newRow("Steam refused during an unfinished reset, shown as it is")
            << "ERROR: " + unfinished << unfinished;
        const QString aside =
            "Vantry could not set aside /d/prefix/drive_c/users/a/Documents (Invalid cross-device "
            "link), so nothing was reset. Your game and saves are where they were.";
        QTest::newRow("an item that cannot be set aside, shown as it is")
            << "ERROR: " + aside << aside;
        // A reset stopped half-way by the disk or a missing keep folder: where everything waits
        // and what to do, never the internet advice.
        const QString diskFull =
            "Vantry could not finish resetting Windows and Steam (the disk is full). Your game "
            "and saves are kept in /d/reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D; leave that "
            "folder where it is and free up some space, then choose Get started (or the command "
            "\"setup\") to finish the reset.";
        QTest::newRow("a reset stopped by a full disk, shown as it is")
            << "Reinstalling Windows and Steam…\nERROR: " + diskFull + "\n"
            << diskFull;
        const QString missing =
            "Vantry cannot find drive_c/users/a/Documents, which the reset of Windows and Steam "
            "set aside: it is neither in /d/reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D nor "
            "in /d/prefix. Your game and saves are kept only in that folder: if you moved it, put "
            "it back at /d/reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D, then choose Get "
            "started (or the command \"setup\") to finish the reset.";
        QTest::newRow("a moved keep folder, shown as it is") << "ERROR: " + missing << missing;
        const QString full = "The disk that holds /d is full: nothing is free on this disk for "
                             "Vantry's files. Free up some space, then try again.";
        QTest::newRow("a full disk at the start, shown as it is") << "ERROR: " + full << full;
        const QString engine =
            "Save and close your game and Steam before updating game components.";
        QTest::newRow("the engine update refused, shown as it is") << "ERROR: " + engine << engine;
        const QString playing = "Age of Empires IV is running. Quit the game before Steam "
                                "restarts without the optimizations.";
        QTest::newRow("a restart for the optimizations refused, shown as it is")
            << "ERROR: " + playing << playing;
    }
    void friendlyErrors() {
        QFETCH(QString, output);
        QTEST(LibraryModel::friendlyError(output), "message");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantry"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollisk"));
    LibraryModelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LibraryModelTest.moc"
