// The settings page, rendered offscreen: its buttons by state, the reset of Windows and Steam,
// and the updates card.
#include "Core/SteamRemedy.h"
#include "WindowFixture.h"

#include <QMetaObject>
#include <QtTest>
#include <algorithm>

using namespace hollisk;
using namespace testing_support;

// Drives the Settings page in an offscreen window against a temporary data folder, with shell
// scripts or /usr/bin/true in place of the real command. Each test puts its files on disk before
// open(), switches the model to Settings, acts through clicks, keys or model calls, and then
// compares what the page shows with the model, the disk or the fake updater. Changes made from the
// page reach the disk through a script run by the model, so the checks wait for busy() to clear
// before reading the outcome. Files a test writes after open() need a refresh() to be noticed.
class SettingsPageTest : public WindowFixture {
    Q_OBJECT

  private slots:
    // Follows one window through idle, working and idle again, over two pages. It starts with no
    // stage written and no Wine server file, which is why both Steam buttons begin disabled.
    void settingsButtonsFollowTheState() {
        open(slowCommand());
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY2(!find("settingsOpenSteam")->isEnabled(), "stage setup");
        QVERIFY2(!find("closeSession")->isEnabled(), "no Wine server yet");
        QCOMPARE(textOf("dataRoot"), QString::fromStdString((*dir / "root").string()));
        // The switch works from the keyboard, and looks disabled while a command works.
        auto* hud = find("hudSwitch");
        QVERIFY(hud->isEnabled());
        // The Tab reason matters: Qt Quick Controls treat focus as visual only when it comes from
        // the keyboard, and the focus ring is checked below. Plain focus without a reason could
        // leave the ring hidden.
        hud->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(delegate->model().hud());
        QVERIFY(hud->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
        // The slow command keeps the model busy long enough to look at both pages. The next checks
        // do not wait, so busy has to be set, and the bindings updated, before run() returns.
        delegate->model().run(Action::check);
        QVERIFY(!hud->isEnabled());
        QCOMPARE(hud->opacity(), 0.4);
        delegate->model().setPage(LibraryModel::Page::Help);
        QVERIFY(!find("checkMac")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(find("checkMac")->isEnabled());
    }

    // "Reset Windows and Steam…" in the advanced section asks first, with Cancel the default;
    // confirmed, the main button works on it, and afterwards the stage is what the disk shows.
    void resetFromTheSettings() {
        writeStage(QStringLiteral("ready"));
        // An empty file is enough here; the test needs it to exist before the window opens.
        writeText(*dir / "root/engine/bin/wineserver", ""); // the environment has been prepared
        const auto file = *dir / "reset.sh";
        // The second of sleep after each line holds its text on the main button, so the polling
        // comparisons below can catch both labels in order. The script touches no files, so the
        // stage is still Ready when it ends.
        writeScript(file, "echo 'Keeping your game and saves…'; sleep 1\n"
                          "echo 'Putting your game and saves back…'; sleep 1");
        open(QString::fromStdString(file.string()));
        QTRY_COMPARE(delegate->model().stage(), LibraryModel::Stage::Ready);
        delegate->model().setPage(LibraryModel::Page::Settings);
        clickOn(find("disclosure-Advanced & diagnostics"));
        auto* reset = find("resetEnvironment");
        QTRY_VERIFY(reset->isVisible());
        QVERIFY(reset->isEnabled());
        // Scrolled into view, as with the wheel: the page is taller than the window.
        scrollIntoView(reset);
        QCOMPARE(reset->property("text").toString(), QStringLiteral("Reset Windows and Steam…"));
        // Opens the alert and waits until it is visible. The button's centre is worked out on
        // every call, so it follows the current scroll position; the test calls this twice, once
        // to cancel and once to confirm.
        const auto press = [&] {
            QTest::mouseClick(
                window, Qt::LeftButton, {},
                reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2)).toPoint());
            QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        };
        press();
        QCOMPARE(textOf("alertMessage"),
                 QStringLiteral("Reset Windows and Steam for Age of Empires IV?"));
        QCOMPARE(textOf("alertInformative"),
                 QStringLiteral("Your installed game, your saves and your Steam sign-in are kept. "
                                "Steam is installed again; this takes a few minutes."));
        QCOMPARE(textOf("alertCancel"), QStringLiteral("Cancel"));
        QCOMPARE(textOf("alertConfirm"), QStringLiteral("Reset"));
        QVERIFY(find("alertCancel")->property("prominent").toBool());
        QVERIFY(!find("alertConfirm")->property("prominent").toBool());
        // Reset has to lie wholly to the left of Cancel. This is polled because the alert's layout
        // may settle after it becomes visible.
        QTRY_VERIFY(sceneRect(find("alertConfirm")).right() <
                    sceneRect(find("alertCancel")).left());
        // Return answers with the default: Cancel, nothing starts.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
        // Checked before the second press, so the busy state seen later can only come from the
        // confirmed alert.
        QVERIFY(!delegate->model().busy());

        press();
        clickAlertButton("alertConfirm");
        QTRY_VERIFY(delegate->model().busy());
        QVERIFY(!reset->isEnabled());
        delegate->model().setPage(LibraryModel::Page::Library);
        auto* button = find("primary-action");
        // The two labels must be awaited in the script's order; by the time the second has shown,
        // the first is gone.
        QTRY_COMPARE(button->property("text").toString(),
                     QStringLiteral("Keeping your game and saves…"));
        QTRY_COMPARE(button->property("text").toString(),
                     QStringLiteral("Putting your game and saves back…"));
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QCOMPARE(delegate->model().stage(), LibraryModel::Stage::Ready);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Play now"));
        QCOMPARE(textOf("noticeText"),
                 QStringLiteral("Windows and Steam were set up again, with your game, your saves "
                                "and your Steam sign-in. Steam is opening in a separate window."));
    }

    // The Game section's switches run the commands that change the settings, and show what the
    // data folder holds afterwards; a choice made while Steam was open says it waits.
    void gameSettings() {
        const auto root = *dir / "root";
        const auto file = *dir / "settings.sh";
        fs::create_directories(root);
        // The fake command appends its arguments as one line to commands.txt, and writes the
        // settings file only when they contain retina-on. Any other command succeeds and changes
        // nothing, which the Command switch relies on at the end.
        writeScript(file, "printf '%s\\n' \"$*\" >> '" + (*dir / "commands.txt").string() +
                              "'\ncase \"$*\" in *retina-on*) printf '{\"retina\":true}' > '" +
                              (root / "game-settings.json").string() + "';; esac");
        open(QString::fromStdString(file.string()));
        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* retina = find("retinaSwitch");
        auto* command = find("commandSwitch");
        QVERIFY(!retina->property("checked").toBool());
        QVERIFY(!command->property("checked").toBool());
        QVERIFY(!find("gameSettingsWaiting")->isVisible());

        clickOn(retina);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        // Searches the whole file, since runs accumulate in it; the text looked for is specific to
        // this switch.
        QVERIFY(readText(*dir / "commands.txt").find("--command retina-on") != std::string::npos);
        QCOMPARE(textOf("noticeText"),
                 QStringLiteral("Sharper graphics are on from Steam's next start."));
        QTRY_VERIFY(retina->property("checked").toBool());
        QVERIFY(!command->property("checked").toBool());

        // The prefix's registry was given nothing yet: Steam was open.
        writeText(root / "runtime-ready", "runtime-v1\n");
        // The marker was written behind the model's back, so the model has to look at the disk
        // again before the waiting note can appear.
        delegate->model().refresh();
        QTRY_VERIFY(find("gameSettingsWaiting")->isVisible());
        QCOMPARE(textOf("gameSettingsWaiting"),
                 QStringLiteral("Steam is open: these apply from Steam's next start."));

        command->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(readText(*dir / "commands.txt").find("--command command-as-ctrl") !=
                std::string::npos);
        // The key press ran command-as-ctrl, but the settings file still holds only retina, so the
        // switch must fall back to off instead of keeping the state the user gave it.
        QTRY_VERIFY2(!command->property("checked").toBool(),
                     "the switch shows what the data folder holds: the fake changed nothing");
    }

    // Takes the card through idle, able to check, update found and installing, then removes the
    // updater altogether. The fake updater counts the checks asked for by the user, which shows
    // whether a click or menu trigger got through.
    void updatesCard() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY(find("updatesCard")->isVisible());
        QCOMPARE(textOf("updateStatus"),
                 QStringLiteral("Checks securely for new versions of Vantry."));
        auto* check = find("checkForUpdates");
        QVERIFY2(!check->isEnabled(), "the updater cannot check yet");
        // The change comes from the updater's side, without any action on the page, so the button
        // has to follow its signal.
        scripted.updater->setCanCheckElsewhere(true);
        QTRY_VERIFY(check->isEnabled());
        clickOn(check);
        QCOMPARE(scripted.updater->userChecks, 1);

        clickOn(find("automaticUpdates"));
        auto* automatic = find("automaticUpdates");
        // Both ends are checked: the click must reach the updater's own setting, and the switch
        // must then show it.
        QTRY_VERIFY(scripted.updater->automaticallyChecksForUpdates());
        QTRY_VERIFY(automatic->property("checked").toBool());

        scripted.delegate->didFindValidUpdate({QStringLiteral("1.2")});
        QCOMPARE(textOf("updateStatus"), QStringLiteral("Vantry 1.2 is available."));
        // Answering false lets the relaunch go ahead, and the call also marks the update as
        // installing. The updater still reports that it can check, as set above, so the disabled
        // button comes from the installing state alone.
        QVERIFY(!scripted.delegate->shouldPostponeRelaunch([] {}));
        QVERIFY2(!check->isEnabled(), "disabled while installing, whatever canCheck says");

        // Looked up as a plain QObject because a menu action is not a visual item, and triggered
        // by name for the same reason. It still works while the card's button is disabled: the
        // count goes from 1 to 2.
        auto* menuCheck = window->findChild<QObject*>(QStringLiteral("checkForUpdatesAction"));
        QVERIFY(menuCheck);
        QMetaObject::invokeMethod(menuCheck, "trigger");
        QCOMPARE(scripted.updater->userChecks, 2);

        // Without an updater the card disappears and the menu action does nothing, so the count
        // stays at 2.
        delegate->model().setUpdates(nullptr);
        QVERIFY(!find("updatesCard")->isVisible());
        QMetaObject::invokeMethod(menuCheck, "trigger");
        QCOMPARE(scripted.updater->userChecks, 2);
    }

    // Version and notes come from the update feed, so tags in them must appear as typed. The text
    // format is checked on the card's status line and on both texts of the alert.
    void feedTextsAreShownAsText() {
        open(QStringLiteral("/usr/bin/true"));
        scripted.delegate->didFindValidUpdate({QStringLiteral("<b>1.2</b>")});
        QCOMPARE(find<QQuickItem>("updateStatus")->property("textFormat").toInt(),
                 int(Qt::PlainText));
        scripted.present(
            Prompt::note(QStringLiteral("Vantry <b>1.2</b>"), QStringLiteral("<i>notes</i>")));
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        for (const char* name : {"alertMessage", "alertInformative"})
            QCOMPARE(find<QQuickItem>(name)->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // With a remedy in force, Settings says how Steam starts now, and "Start Steam as usual"
    // starts the plain-start command for this game and data folder.
    void startSteamAsUsualRunsItsCommand() {
        // The folder has to exist before the remedy file can be written into it, and both come
        // before open() so that the window starts with the remedy in force.
        fs::create_directories(runtime().root());
        writeRemedy(runtime().remedyFile(), 1);
        const auto arguments = *dir / "arguments";
        const auto command = *dir / "command.sh";
        writeScript(command, "echo \"$*\" >> '" + arguments.string() + "'");
        open(QString::fromStdString(command.string()));
        delegate->model().setPage(LibraryModel::Page::Settings);
        clickOn(find("disclosure-Advanced & diagnostics"));
        auto* plainStart = find("plainStart");
        QTRY_VERIFY(plainStart->isVisible());
        QCOMPARE(
            textOf("steamRemedy"),
            QStringLiteral("After Restart Steam, Steam starts with its browser in one process."));
        // Scrolled into view, as with the wheel: the page is taller than the window.
        clickOn(plainStart);
        const auto root = QString::fromStdString(runtime().root().string());
        // Returns an empty string until the script has created its file, so the comparison can
        // poll without reading too early. It yields the whole file, trimmed of echo's newline; a
        // second command would add a line and fail the comparison, so this also proves that just
        // one was started.
        const auto started = [&] { // what the command was started with, once it wrote it
            return fs::exists(arguments) ? QString::fromStdString(readText(arguments)).trimmed()
                                         : QString();
        };
        QTRY_COMPARE(started(), "--command plain-start --game aoe4 --data-root " + root);
        QTRY_VERIFY(!delegate->model().busy());
    }
};

// The application object must exist before the test creates any window. qExec returns the number
// of failed tests, so the process exits with zero only when all of them pass.
int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    SettingsPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsPageTest.moc"
