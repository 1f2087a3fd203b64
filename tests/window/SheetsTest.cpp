// The licence and diagnostics sheets, rendered offscreen: their size, their keys, the licence
// without its document, and the diagnostics following the working command.
#include "WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QtTest>

using namespace hollisk;
using namespace testing_support;

// QtTest runs each private slot as a test between the fixture's init() and cleanup(), and repeats
// a slot once per row when a twin ending in _data supplies rows. The tests place their files under
// dir first, call open() next, and only then look for items, because find() searches the window
// that open() made.
class SheetsTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void licenceSheet() {
        // The parent folder has to exist first: a recursive fs::copy creates the Licenses folder
        // itself but not the folders above it.
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy(builtResources() / "Licenses", *dir / "app/Vantry.app/Contents/Resources/Licenses",
                 fs::copy_options::recursive);
        open(QStringLiteral("/usr/bin/true"));
        auto* sheet = find<QObject>("licenseSheet");
        delegate->model().primary(); // stage setup without the licence: the sheet opens
        // Polled rather than checked once, since the sheet may appear only after the event loop
        // has run.
        QTRY_VERIFY(sheet->property("visible").toBool());
        QCOMPARE(sheet->property("width").toDouble(), 650.0);
        QCOMPARE(find("agree")->height(), 46.0);
        QVERIFY(
            textOf("licenseText").contains(QStringLiteral("developing, testing or evaluating")));
        QVERIFY(find("agree")->isEnabled());
        // Escape has to close the sheet and also clear the model's flag, so both are checked; the
        // flag alone would not show that the popup went away.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(!delegate->model().showLicense());
    }

    // Agreeing needs the document read, not merely a file in its place.
    void licenceSheetWithoutItsDocument_data() {
        QTest::addColumn<QString>("placed");
        QTest::newRow("missing") << "";
        QTest::newRow("not an RTF document") << "file";
        QTest::newRow("a folder in its place") << "folder";
    }
    void licenceSheetWithoutItsDocument() {
        QFETCH(QString, placed);
        const auto licence =
            *dir / "app/Vantry.app/Contents/Resources/Licenses/Apple-GPTK-License.rtf";
        // Made for each row, so in the "missing" row the folder is there and only the document is
        // absent.
        fs::create_directories(licence.parent_path());
        if (placed == QStringLiteral("file")) writeText(licence, "Plain words, no RTF header.\n");
        // A folder at this path exists but holds no readable text, so a mere check for existence
        // would not be enough to pass this row.
        if (placed == QStringLiteral("folder")) fs::create_directories(licence);
        open(QStringLiteral("/usr/bin/true"));
        // Opens the sheet through the model's flag, so this test does not depend on setup asking
        // for the licence.
        delegate->model().setShowLicense(true);
        auto* sheet = find<QObject>("licenseSheet");
        QTRY_VERIFY(sheet->property("visible").toBool());
        // The same message is expected for all three rows, whatever stopped the document from
        // being read.
        QCOMPARE(textOf("licenseText"),
                 QStringLiteral("The license could not be opened. Please reinstall Vantry."));
        QVERIFY(!find("agree")->isEnabled());
    }

    // Return and Enter press a sheet's default button wherever the focus is inside it (the
    // licence text clicked into, a button tabbed to), as in an alert; Escape cancels.
    void sheetKeys_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        // An empty focus leaves it where the sheet put it, "tab" moves it with the Tab key, and
        // any other value is the object name of an item to click. The key travels as an int to
        // match its column and is turned back into a Qt::Key when pressed.
        QTest::newRow("licence, Return") << "licence" << int(Qt::Key_Return) << "";
        QTest::newRow("licence, Enter, in the text")
            << "licence" << int(Qt::Key_Enter) << "licenseText";
        QTest::newRow("licence, Return, on Not now") << "licence" << int(Qt::Key_Return) << "tab";
        QTest::newRow("diagnostics, Return") << "diagnostics" << int(Qt::Key_Return) << "";
        QTest::newRow("diagnostics, Enter, on Open log folder")
            << "diagnostics" << int(Qt::Key_Enter) << "tab";
    }
    void sheetKeys() {
        QFETCH(QString, sheet);
        QFETCH(int, key);
        QFETCH(QString, focus);
        const bool licence = sheet == QStringLiteral("licence");
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy(builtResources() / "Licenses", *dir / "app/Vantry.app/Contents/Resources/Licenses",
                 fs::copy_options::recursive);
        open(QStringLiteral("/usr/bin/true"));
        auto* popup = find<QObject>(licence ? "licenseSheet" : "diagnosticsSheet");
        // The licence is reached through primary(), so that agreeing has a setup to carry on with;
        // the diagnostics need only their flag.
        if (licence)
            delegate->model().primary(); // stage setup: the sheet asks first
        else
            delegate->model().setShowDiagnostics(true);
        // Waits for opened, not just visible: a popup is visible during its enter transition but
        // opened only once that has ended, and the focus and clicks below need it settled.
        QTRY_VERIFY(popup->property("opened").toBool());
        if (focus == QStringLiteral("tab")) {
            // Tab on to the first button of the sheet, which is not the default one.
            for (int i = 0; i < 4 && !window->activeFocusItem()->inherits("QQuickAbstractButton");
                 ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            // visualFocus is true only for focus gained from the keyboard, which shows that Tab
            // moved it. The next check makes sure the focused button is not the default one;
            // otherwise the key press would prove nothing about the default.
            QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
            QVERIFY(window->activeFocusItem()->objectName() != (licence ? "agree" : "done"));
        } else if (!focus.isEmpty()) {
            auto* item = find(qPrintable(focus));
            // mouseClick takes window coordinates, so a point 40 by 40 inside the item is mapped
            // to the scene first.
            QTest::mouseClick(window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(40, 40)).toPoint());
            QTRY_COMPARE(window->activeFocusItem(), item);
        }
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!popup->property("visible").toBool());
        if (licence) {
            // Agreed: the marker is written and setup starts.
            QVERIFY(fs::exists(*dir / "root/license-accepted"));
            QVERIFY(!delegate->model().showLicense());
        } else {
            QVERIFY(!delegate->model().showDiagnostics());
        }
    }

    // Without its document the licence cannot be agreed to, from the keyboard either; Escape
    // still closes the sheet without agreeing.
    void licenceReturnWithoutItsDocument() {
        // No Licenses folder is copied in this test, so the sheet opens without its document.
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowLicense(true);
        auto* popup = find<QObject>("licenseSheet");
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        // Something that must not happen cannot be polled for, so the sheet gets 100 ms in which a
        // wrongly accepted Return would start to show.
        QTest::qWait(100);
        QVERIFY(popup->property("visible").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(!fs::exists(*dir / "root/license-accepted"));
        QVERIFY(!delegate->model().showLicense());
    }

    void diagnosticsSheet() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowDiagnostics(true);
        auto* sheet = find<QObject>("diagnosticsSheet");
        QTRY_VERIFY(sheet->property("visible").toBool());
        QCOMPARE(sheet->property("width").toDouble(), 640.0);
        QCOMPARE(find("done")->height(), 46.0);
        // No command has run yet, so the placeholder stands in for the output and there is nothing
        // to copy.
        QVERIFY(find("detailsPlaceholder")->isVisible());
        QVERIFY(!find("copyDetails")->isEnabled());
        // Closed from the model this time, which shows that the sheet follows the flag without any
        // key press.
        delegate->model().setShowDiagnostics(false);
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // Output that arrives while the diagnostics sheet is open is added to what it shows.
    void diagnosticsFollowTheWorkingCommand() {
        const auto file = *dir / "chatty.sh";
        writeScript(
            file,
            "for i in 1 2 3 4 5; do echo \"line $i\"; sleep 0.1; done; echo 'ERROR: done'; exit 1");
        open(QString::fromStdString(file.string()));
        delegate->model().setShowDiagnostics(true);
        delegate->model().run(Action::check);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(
            delegate->model().command().details().startsWith(QStringLiteral("line 1\nline 2\n")));
        auto* rows = find("detailsRows");
        QTRY_COMPARE(rows->property("count").toInt(), 6);
        QVERIFY(!find("detailsPlaceholder")->isVisible());
        // The text starts at the heading's edge.
        QCOMPARE(rows->mapToScene(QPointF(0, 0)).x(),
                 find("detailsHeading")->mapToScene(QPointF(0, 0)).x());
        // Emits the button's clicked signal directly, so the test needs neither its position nor a
        // scroll to it.
        QMetaObject::invokeMethod(find("copyDetails"), "clicked");
        QCOMPARE(QGuiApplication::clipboard()->text(), delegate->model().command().details());
    }

    // The output is text to select: a drag across rows selects from where it started to where
    // it ends, which Edit ▸ Copy and the keyboard copy; Select All takes all of it.
    void diagnosticsTextIsSelectable() {
        const auto file = *dir / "chatty.sh";
        writeScript(file, "for i in 1 2 3 4 5; do echo \"line $i\"; done; exit 1");
        open(QString::fromStdString(file.string()));
        delegate->model().run(Action::check);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        delegate->model().setShowDiagnostics(true);
        auto* rows = find("detailsRows");
        QTRY_COMPARE(rows->property("count").toInt(), 5);
        // Gives the item that shows a row, or null while the view has not made one, which is why
        // the last row is waited for below before any position is taken.
        const auto rowItem = [&](int row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, row));
            return item;
        };
        // Turns a character position in a row into a window point: the centre of the cursor
        // rectangle there, moved one pixel right and mapped to the scene.
        const auto at = [&](int row, int position) {
            QRectF cursor;
            QMetaObject::invokeMethod(rowItem(row), "positionToRectangle",
                                      Q_RETURN_ARG(QRectF, cursor), Q_ARG(int, position));
            return rowItem(row)->mapToScene(cursor.center() + QPointF(1, 0)).toPoint();
        };
        QTRY_VERIFY(find<QObject>("diagnosticsSheet")->property("opened").toBool());
        QTRY_VERIFY(rowItem(4) && rowItem(4)->isVisible());
        const QPoint from = at(1, 0), to = at(3, 6);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // A move halfway gives the drag a step between press and end, as a real pointer would.
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        // Row 2 lies wholly between the two ends, so all its text is selected though the pointer
        // was neither pressed nor released on it.
        QCOMPARE(rowItem(2)->property("selectedText").toString(), QStringLiteral("line 3"));

        // Emptied before each copy so that text left by an earlier one cannot satisfy the
        // comparison.
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(window, "copy"); // Edit ▸ Copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 2\nline 3\nline 4"));
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(window, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 2\nline 3\nline 4"));

        QMetaObject::invokeMethod(window, "selectAll"); // Edit ▸ Select All
        QMetaObject::invokeMethod(window, "copy");
        // Trimmed because the copied rows are joined without a line break after the last one.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 delegate->model().command().details().trimmed());
    }
};

// The application is made before the test object and outlives it, as windows need one. The number
// of failed tests becomes the exit status, so 0 means that all passed.
int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    SheetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SheetsTest.moc"
