// The error and notice cards on every page, rendered offscreen: dismissed one at a time, their
// links and texts inside them, literal texts, and an action's result scrolled into view.
#include "WindowFixture.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <string>

using namespace hollisk;
using namespace testing_support;

class MessageCardsTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void messageCards() {
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("error"));
        delegate->model().setNotice(QStringLiteral("A notice"));
        QTRY_VERIFY(find("errorText")->isVisible());
        QVERIFY(find("noticeText")->isVisible());
        auto* dismiss = find("dismissError");
        QTest::mouseClick(window, Qt::LeftButton, {}, dismiss->mapToScene(QPointF(8, 8)).toPoint());
        QCOMPARE(delegate->model().error(), QString());
        QCOMPARE(delegate->model().notice(), QStringLiteral("A notice"));
    }

    // The error card's links lie inside it, right under the text, whatever the text was before:
    // a command's one-line failure, and texts of other lengths one after the other.
    void errorLinksStayInsideTheCard_data() {
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("a command's one-line failure") << QStringList{};
        QTest::newRow("long, then one line") << QStringList{
            QString(400, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")),
            QStringLiteral("No network.")};
        QTest::newRow("one line, then long")
            << QStringList{QStringLiteral("No network."), QStringLiteral("word ").repeated(120)};
    }
    void errorLinksStayInsideTheCard() {
        QFETCH(QStringList, errors);
        const auto file = *dir / "failing.sh";
        writeScript(file, "echo 'Downloading game components…'; echo 'ERROR: Could not resolve "
                          "host: example.invalid'; exit 1");
        open(QString::fromStdString(file.string()));
        if (errors.isEmpty()) {
            delegate->model().run(Action::check);
            QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
            QVERIFY(!delegate->model().error().isEmpty());
        }
        for (const QString& error : errors)
            delegate->model().setError(error);
        for (auto page : {LibraryModel::Page::Library, LibraryModel::Page::Help,
                          LibraryModel::Page::Settings}) {
            delegate->model().setPage(page);
            QTRY_VERIFY(shown("errorCard"));
            auto* card = shown("errorCard");
            auto* text = shown("errorText");
            auto* links = shown("errorLinks");
            QVERIFY(text && links);
            // Laid out: the links 9 below the text, the card's padding 17 below the links.
            QTRY_VERIFY2(inside(links, card) && inside(text, card) &&
                             std::abs(sceneRect(links).top() - sceneRect(text).bottom() - 9) < 1 &&
                             std::abs(sceneRect(card).bottom() - sceneRect(links).bottom() - 17) <
                                 1,
                         qPrintable(QStringLiteral("%1: text %2 high, links at %3, card %4 to %5")
                                        .arg(pageName(page))
                                        .arg(text->height())
                                        .arg(sceneRect(links).top())
                                        .arg(sceneRect(card).top())
                                        .arg(sceneRect(card).bottom())));
        }
    }

    // The answer of a check shows where the user looks: the page scrolls to its card.
    // An action's result card lands fully in view, on the page that shows it: the answers of
    // the checks and of closing the session, and the error that "Get help" was asked about.
    void aResultShowsInView_data() {
        QTest::addColumn<LibraryModel::Page>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<LibraryModel::Page>("shownOn");
        QTest::addColumn<QString>("card");
        using P = LibraryModel::Page;
        QTest::newRow("Settings, check passed")
            << P::Settings << "checkCompatibility" << false << P::Settings << "noticeCard";
        QTest::newRow("Settings, check failed")
            << P::Settings << "checkCompatibility" << true << P::Settings << "errorCard";
        QTest::newRow("Settings, session closed")
            << P::Settings << "closeSession" << false << P::Settings << "noticeCard";
        QTest::newRow("Help, check passed")
            << P::Help << "checkMac" << false << P::Help << "noticeCard";
        QTest::newRow("Help, check failed")
            << P::Help << "checkMac" << true << P::Help << "errorCard";
        QTest::newRow("Library, Get help")
            << P::Library << "getHelp" << true << P::Help << "errorCard";
        QTest::newRow("Settings, Get help")
            << P::Settings << "getHelp" << true << P::Help << "errorCard";
    }
    void aResultShowsInView() {
        QFETCH(LibraryModel::Page, page);
        QFETCH(QString, button);
        QFETCH(bool, fails);
        QFETCH(QString, card);
        const auto file = *dir / "command.sh";
        writeScript(file,
                    fails ? "echo 'ERROR: Rosetta is not installed.'; exit 1" : "echo 'Done…'");
        writeText(runtime().server(), ""); // an environment to close the session of
        open(QString::fromStdString(file.string()));
        // "Get help" is on the card of an error that is already there.
        if (button == u"getHelp") {
            delegate->model().run(Action::check);
            QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        }
        delegate->model().setPage(page);
        if (button == u"checkCompatibility") {
            clickOn(find("disclosure-Advanced & diagnostics"));
        }
        auto* pressed = shown(qPrintable(button));
        QTRY_VERIFY(pressed && pressed->isVisible());
        // Scrolled down to the button, as with the wheel.
        clickOn(pressed);
        auto* flick = pressed->parentItem();
        while (!flick->property("contentY").isValid())
            flick = flick->parentItem();
        if (button == u"closeSession") clickAlertButton("alertConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QTEST(delegate->model().page(), "shownOn");
        QTRY_VERIFY(shown(qPrintable(card)));
        auto* answer = shown(qPrintable(card));
        QTRY_VERIFY2(inside(answer, flick), qPrintable(QStringLiteral("card at %1..%2, view 0..%3")
                                                           .arg(sceneRect(answer).top())
                                                           .arg(sceneRect(answer).bottom())
                                                           .arg(sceneRect(flick).bottom())));
        // And stays there once everything after the command has settled.
        QTest::qWait(300);
        QVERIFY2(inside(answer, flick), qPrintable(QStringLiteral("card at %1..%2, view 0..%3")
                                                       .arg(sceneRect(answer).top())
                                                       .arg(sceneRect(answer).bottom())
                                                       .arg(sceneRect(flick).bottom())));
    }

    // Texts from the disk, the catalog and commands are shown as they are, never as markup,
    // and long ones stay inside their cards.
    void textsAreLiteralAndStayInsideTheirCards() {
        GameProfile marked = GameProfile::aoeIV();
        marked.title = "<i>Ages</i> " + std::string(300, 'W');
        const auto longRoot =
            *dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
        open(QStringLiteral("/usr/bin/true"), std::nullopt, {marked}, longRoot);
        auto* title = find("heroTitle");
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(title->property("truncated").toBool());
        QVERIFY(inside(title, find("hero")));

        const QString markup =
            QStringLiteral("<b>1.2</b> ") + QString(600, QLatin1Char('x')) + QStringLiteral(" end");
        delegate->model().setError(markup);
        delegate->model().setNotice(QStringLiteral("<a href='x'>link</a>"));
        auto* error = find("errorText");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(find("noticeText")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(error->property("text").toString(), markup);
        auto* card = shown("errorCard");
        QTRY_VERIFY(error->height() > 3 * 15);
        QVERIFY(inside(error, card));
        QVERIFY(inside(find("dismissError"), card));

        delegate->model().setPage(LibraryModel::Page::Settings);
        clickOn(find("disclosure-Advanced & diagnostics"));
        auto* path = find("dataRoot");
        QTRY_VERIFY(path->isVisible());
        QCOMPARE(path->property("text").toString(), QString::fromStdString(longRoot.string()));
        QTRY_VERIFY(path->property("lineCount").toInt() > 1);
        QVERIFY(inside(path, find("advanced")));
    }
};

int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    MessageCardsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MessageCardsTest.moc"
