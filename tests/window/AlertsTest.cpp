// The window's alert, rendered offscreen: one at a time, its default button, the refusals to
// close or quit while a step works or an update waits, the updater's messages, the platform's
// own alerts, and the alert of a program that cannot open.
#include "WindowFixture.h"

#include <QEvent>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>
#include <csignal>
#include <vector>

using namespace hollisk;
using namespace testing_support;

class AlertsTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void closeAndQuitAreRefusedWhileWorking() {
        open(slowCommand());
        delegate->model().run(Action::steam);
        QVERIFY(delegate->model().busy());

        window->close();
        QVERIFY(window->isVisible());
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Setup is still working"));
        QCOMPARE(textOf("alertInformative"),
                 QStringLiteral("Let this step finish before closing. You can minimize the window "
                                "while you wait."));

        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        delegate->quit();
        // One message at a time: the second waits until the first is dismissed.
        QCOMPARE(textOf("alertInformative"),
                 QStringLiteral("Let this step finish before closing. You can minimize the window "
                                "while you wait."));
        clickAlertButton("alertConfirm");
        QTRY_COMPARE(textOf("alertInformative"),
                     QStringLiteral("Let this step finish before closing Vantry. You can minimize "
                                    "this window while you wait."));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertConfirm"), QStringLiteral("Keep working"));
        QVERIFY(window->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(delegate->windowShouldClose());
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }

    // The system's own request to quit (the Dock's Quit, logging out) while a step works asks
    // as the menu's Quit does, with "Keep working"; nothing closes.
    void theSystemsQuitAsksAsTheMenusDoes() {
        open(slowCommand());
        delegate->model().run(Action::steam);
        QVERIFY(delegate->model().busy());
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        QEvent request(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &request);
        QVERIFY(!request.isAccepted());
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Setup is still working"));
        QCOMPARE(textOf("alertInformative"),
                 QStringLiteral("Let this step finish before closing Vantry. You can minimize "
                                "this window while you wait."));
        QCOMPARE(textOf("alertConfirm"), QStringLiteral("Keep working"));
        QVERIFY(window->isVisible());
        QCOMPARE(quit.count(), 0);
        clickAlertButton("alertConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    void questionsGoThroughTheAlert() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().stop();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        QCOMPARE(textOf("alertCancel"), QStringLiteral("Cancel"));
        delegate->answer(false);
        QVERIFY(!delegate->model().busy());
        delegate->model().stop();
        delegate->answer(true);
        QVERIFY(delegate->model().busy()); // the "stop" command started
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    void quitRefusedWhileAnUpdateWaits() {
        open(QStringLiteral("/usr/bin/true"));
        auto game = liveGame();
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([] {}));
        QCOMPARE(delegate->model().notice(),
                 QStringLiteral(
                     "Update ready. Save and close your game and Steam; Vantry will then update."));

        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        delegate->quit();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Finish playing before updating"));
        QCOMPARE(
            textOf("alertInformative"),
            QStringLiteral(
                "Save and close your game and Steam. Vantry will keep the update ready for you."));
        window->close();
        QVERIFY(window->isVisible());
        QCOMPARE(quit.count(), 0);

        ::kill(game->pid(), SIGKILL);
        game->wait();
        QVERIFY(delegate->windowShouldClose());
        QVERIFY2(delegate->updates().installing(), "quitting now takes the gate");
    }

    void updaterMessagesUseTheAlert() {
        open(QStringLiteral("/usr/bin/true"));
        scripted.present(
            Prompt::note(QStringLiteral("You're up to date"),
                         QStringLiteral("Vantry 1.0.0 is the newest version available.")));
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("You're up to date"));
    }

    void theUpdateQuestionWaitsForTheOpenSheetAndQuestion() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowDiagnostics(true);
        std::vector<bool> answers;
        scripted.present({.message = QStringLiteral("Vantry 1.1 is ready to install."),
                          .informative = QStringLiteral("later text"),
                          .confirm = QStringLiteral("Install and Relaunch"),
                          .cancel = QStringLiteral("Later"),
                          .reply = [&](bool now) { answers.push_back(now); }});
        QTest::qWait(200);
        QVERIFY2(!find<QObject>("alert")->property("visible").toBool(), "never over an open sheet");

        delegate->model().setShowDiagnostics(false);
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Vantry 1.1 is ready to install."));
        QCOMPARE(textOf("alertConfirm"), QStringLiteral("Install and Relaunch"));

        // A question of the window that comes meanwhile waits for this one's answer.
        delegate->model().stop();
        QTest::qWait(100);
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Vantry 1.1 is ready to install."));
        clickAlertButton("alertCancel");
        QCOMPARE(answers, std::vector<bool>{false});
        QTRY_COMPARE(textOf("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        clickAlertButton("alertCancel");
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
        QVERIFY(!delegate->model().busy());
    }

    void catalogFailureShowsItsAlert() {
        QQmlApplicationEngine failing;
        failing.setInitialProperties({{"reason", QStringLiteral("This game profile is invalid.")}});
        failing.load(QUrl(QStringLiteral("qrc:/Vantry/CannotOpen.qml")));
        QVERIFY(!failing.rootObjects().isEmpty());
        auto* alertWindow = qobject_cast<QQuickWindow*>(failing.rootObjects().first());
        auto text = [&](const char* name) {
            return alertWindow->findChild<QObject*>(QString::fromUtf8(name))
                ->property("text")
                .toString();
        };
        QTRY_COMPARE(text("alertMessage"), QStringLiteral("Vantry couldn't open"));
        QCOMPARE(text("alertInformative"), QStringLiteral("This game profile is invalid."));
    }

    // One alert at a time: a message that comes while a question is open waits for its answer,
    // and the session question's default is Cancel, the destructive button never prominent.
    void aMessageWaitsForTheOpenQuestion() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().stop();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QVERIFY(find("alertCancel")->property("prominent").toBool());
        QVERIFY(!find("alertConfirm")->property("prominent").toBool());
        QVERIFY(find("alertConfirm")->property("destructive").toBool());
        // The default Cancel is the trailing button, "Close session" before it.
        QTRY_VERIFY(sceneRect(find("alertConfirm")).right() <
                    sceneRect(find("alertCancel")).left());
        delegate->about();
        QTest::qWait(100);
        QCOMPARE(textOf("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        // Return answers with the default button: Cancel, so no command starts.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!delegate->model().busy());
        QTRY_COMPARE(textOf("alertMessage"), QStringLiteral("Vantry"));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        QVERIFY(find("alertConfirm")->property("prominent").toBool());
        QVERIFY(!find("alertCancel")->isVisible());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
    }

    // As on a Mac, the default button is the trailing one, whichever of the two it is, and
    // Return presses it.
    void theDefaultButtonIsTrailing_data() {
        QTest::addColumn<bool>("confirmIsDefault");
        QTest::newRow("going on is the default") << true;
        QTest::newRow("cancel is the default") << false;
    }
    void theDefaultButtonIsTrailing() {
        QFETCH(bool, confirmIsDefault);
        open(QStringLiteral("/usr/bin/true"));
        std::vector<bool> answers;
        scripted.present({.message = QStringLiteral("Vantry 1.1 is ready to install."),
                          .informative = QStringLiteral("later text"),
                          .confirm = QStringLiteral("Install and Relaunch"),
                          .cancel = QStringLiteral("Later"),
                          .confirmIsDefault = confirmIsDefault,
                          .reply = [&](bool now) { answers.push_back(now); }});
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        auto* trailing = find(confirmIsDefault ? "alertConfirm" : "alertCancel");
        auto* leading = find(confirmIsDefault ? "alertCancel" : "alertConfirm");
        QVERIFY(trailing->property("prominent").toBool());
        QVERIFY(!leading->property("prominent").toBool());
        // Side by side with the usual gap, the default one ending where the texts end (once
        // the row has been laid out for this alert's buttons).
        QTRY_COMPARE(sceneRect(leading).right() + 10, sceneRect(trailing).left());
        QCOMPARE(sceneRect(trailing).right(), sceneRect(find("alertMessage")).right());
        QCOMPARE(sceneRect(leading).top(), sceneRect(trailing).top());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(answers, std::vector<bool>{confirmIsDefault});
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
    }

    // Where the platform shows the alerts (a Mac's NSAlert), the queue hands it one alert at a
    // time, never inside the call that asked, and its answer goes where the window's would; the
    // window's own alert stays closed.
    void platformAlertsTakeTheWindowsPlace() {
        struct Shown {
            QString message, confirm, cancel;
            bool confirmIsDefault, destructive;
        };
        std::vector<Shown> shown;
        bool answer = false;
        beforeLoad = [&](AppDelegate& appDelegate, QQmlEngine&) {
            appDelegate.presentAlertsWith([&](const Prompt& prompt) {
                shown.push_back({prompt.message, prompt.confirm, prompt.cancel,
                                 prompt.confirmIsDefault, prompt.destructive});
                return answer;
            });
        };
        open(slowCommand());
        QVERIFY(!delegate->windowAlerts());
        delegate->model().stop();
        delegate->about();
        QVERIFY(shown.empty());
        QTRY_COMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[0].message, QStringLiteral("Close this game's Steam session?"));
        QCOMPARE(shown[0].confirm, QStringLiteral("Close session"));
        QCOMPARE(shown[0].cancel, QStringLiteral("Cancel"));
        QVERIFY(!shown[0].confirmIsDefault);
        QVERIFY(shown[0].destructive);
        QCOMPARE(shown[1].message, QStringLiteral("Vantry"));
        QCOMPARE(shown[1].cancel, QString());
        QVERIFY(!delegate->model().busy()); // "Cancel": no command
        answer = true;
        delegate->model().stop();
        QTRY_VERIFY(delegate->model().busy()); // "Close session": the command runs
        QCOMPARE(shown.size(), size_t(3));
        QVERIFY(!find<QObject>("alert")->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }
};

int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    AlertsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AlertsTest.moc"
