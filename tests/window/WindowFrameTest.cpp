// The window around its pages, rendered offscreen: its size and footer, the sidebar's
// navigation and game rows, pages switched and opened at their top, the keyboard's focus and
// the menu, names for assistive technology, the bundled fonts and the system's symbols.
#include "Views/NativeWindow.h"
#include "Views/SymbolImages.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace hollisk;
using namespace testing_support;

class WindowFrameTest : public WindowFixture {
    Q_OBJECT

    // The image of the sidebar's brand symbol, as the system draws it.
    QQuickItem* brandSymbolImage() const {
        QList<QQuickItem*> images;
        findAll(window->contentItem(), QStringLiteral("systemSymbol"), images);
        for (auto* image : images)
            if (image->parentItem()->property("name").toString() ==
                QStringLiteral("gamecontroller.fill"))
                return image;
        return nullptr;
    }

    // How many points of `item`'s focus ring, just outside its edges, changed between the two
    // frames (a visible change, towards the accent), out of how many were looked at.
    static std::pair<int, int> ringChange(const QImage& before, const QImage& after,
                                          QQuickItem* item) {
        const QRect r = sceneRect(item).toRect();
        std::vector<QPoint> points;
        for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; ++x)
            points.insert(points.end(), {QPoint(x, r.top() - 2), QPoint(x, r.bottom() + 2)});
        for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
            points.insert(points.end(), {QPoint(r.left() - 2, y), QPoint(r.right() + 2, y)});
        int changed = 0;
        for (const QPoint& p : points) {
            const QColor a = before.pixelColor(p), b = after.pixelColor(p);
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue()) >
                           60 &&
                       b.red() > b.blue() + 20;
        }
        return {changed, int(points.size())};
    }

    // Tab from where the focus is until it reaches `item`; false when it never does.
    bool tabTo(QQuickItem* item) {
        for (int i = 0; i < 40 && window->activeFocusItem() != item; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        return window->activeFocusItem() == item;
    }

  private slots:
    void sizesAndLayout() {
        open(QStringLiteral("/usr/bin/true"));
        QCOMPARE(window->size(), QSize(1140, 850));
        QCOMPARE(window->minimumSize(), QSize(1020, 780));
        QCOMPARE(find("sidebar")->width(), 180.0);
        // 1140 less the sidebar and the separator leaves 959: the column shrinks with it.
        QCOMPARE(find("contentColumn")->width(), 959.0 - 64);
        // Moved by the user, a resize leaves it there: it is centred only at start.
        window->setPosition(30, 40);
        // On a wide window the column keeps 1100 with its padding and is centred.
        window->resize(1600, 900);
        QTRY_COMPARE(find("contentColumn")->width(), 1100.0 - 64);
        QCOMPARE(find("contentColumn")->x(), (1600 - 181 - 1100) / 2.0 + 32);
        QCOMPARE(window->position(), QPoint(30, 40));
        QCOMPARE(textOf("footer"),
                 QStringLiteral("VERSION ") + QCoreApplication::applicationVersion());
    }

    void previewFooter() {
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("ready"));
        QCOMPARE(textOf("footer"), QStringLiteral("DESIGN PREVIEW"));
    }

    // Each Tab moves the keyboard focus to the next control and draws a gold ring around it,
    // and the ring goes with the focus; a click focuses without a ring.
    void tabDrawsAFocusRing() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setError(QStringLiteral("No network."));
        QTRY_VERIFY(shown("errorCard"));
        const char* order[] = {"menuButton",   "nav-Library",    "nav-Help",
                               "nav-Settings", "primary-action", "showDetails",
                               "getHelp",      "dismissError",   "needAHand"};
        QQuickItem* previous = nullptr;
        QImage before = window->grabWindow();
        for (const char* name : order) {
            QTest::keyClick(window, Qt::Key_Tab);
            auto* item = shown(name);
            QVERIFY2(item, name);
            QTRY_COMPARE(window->activeFocusItem(), item);
            QTRY_VERIFY2(item->property("visualFocus").toBool(), name);
            QTRY_VERIFY2(inside(item, window->contentItem()), name);
            const QImage after = window->grabWindow();
            const auto [changed, looked] = ringChange(before, after, item);
            QVERIFY2(changed >= looked * 9 / 10,
                     qPrintable(QStringLiteral("%1: %2 of %3 ring points drawn")
                                    .arg(QString::fromUtf8(name))
                                    .arg(changed)
                                    .arg(looked)));
            if (previous) {
                // The earlier ring is gone: its points are as before it was drawn.
                const auto [gone, all] = ringChange(after, before, previous);
                QVERIFY2(gone >= all * 9 / 10, name);
            }
            previous = item;
            before = after;
        }
        auto* help = find("nav-Help");
        QTest::mouseClick(window, Qt::LeftButton, {}, help->mapToScene(QPointF(20, 21)).toPoint());
        QVERIFY(!help->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
    }

    // The "…" menu's highlighted item is readable: its text against its bar, measured on the
    // pixels, is at least 4.5:1, and so is an item that is not highlighted against the menu.
    void menuHighlightIsReadable() {
        open(QStringLiteral("/usr/bin/true"));
        auto* button = find("menuButton");
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        QTRY_VERIFY(find<QObject>("appMenu")->property("opened").toBool());
        auto* about = shown("menuItem-About Vantry");
        auto* quit = shown("menuItem-Quit Vantry");
        QVERIFY(about && quit);
        QTest::keyClick(window, Qt::Key_Down); // the first item, as the arrow keys move
        QTRY_VERIFY(about->property("highlighted").toBool());
        const QImage shot = window->grabWindow();
        // The bar is the item's commonest colour; the text, its pixel farthest from the bar.
        const auto measured = [&](QQuickItem* item) {
            const QRect r = sceneRect(item).toRect().adjusted(8, 2, -8, -2);
            QHash<QRgb, int> counts;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ++counts[shot.pixel(x, y)];
            QRgb bar = counts.begin().key();
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it.value() > counts[bar]) bar = it.key();
            double best = 1;
            for (auto it = counts.begin(); it != counts.end(); ++it)
                best = std::max(best, contrast(QColor(it.key()), QColor(bar)));
            return best;
        };
        const double highlighted = measured(about), plain = measured(quit);
        QVERIFY2(highlighted >= 4.5,
                 qPrintable(QStringLiteral("highlighted %1:1").arg(highlighted)));
        QVERIFY2(plain >= 4.5, qPrintable(QStringLiteral("not highlighted %1:1").arg(plain)));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find<QObject>("appMenu")->property("visible").toBool());
    }

    // A page opens at its top, whatever the page before was scrolled to.
    void aNewPageStartsAtTheTop() {
        open(QStringLiteral("/usr/bin/true"),
             QStringLiteral("error")); // pages taller with the error
        delegate->model().setPage(LibraryModel::Page::Help);
        auto* flick = find("helpPage")->parentItem();
        while (!flick->property("contentY").isValid())
            flick = flick->parentItem();
        QTRY_VERIFY(flick->property("contentHeight").toDouble() > flick->height() + 100);
        flick->setProperty("contentY", 100.0);
        for (auto page : {LibraryModel::Page::Settings, LibraryModel::Page::Library}) {
            delegate->model().setPage(page);
            QCOMPARE(flick->property("contentY").toDouble(), 0.0);
            flick->setProperty("contentY", 36.0);
        }
    }

    // The help page's questions and the settings' advanced section are buttons: reached by Tab,
    // opened and closed by Space, Return and Enter and by assistive technology's press, and
    // read as buttons that expand, named by their title, with their state.
    void collapsiblesAreButtons() {
        open(QStringLiteral("/usr/bin/true"));
        QAccessible::setActive(true);
        delegate->model().setPage(LibraryModel::Page::Help);
        const char* questions[] = {
            "Steam is blank or hasn't appeared", "I can't find my game in Steam",
            "Steam finished, but Play now isn't showing", "My game updated and won't launch"};
        for (const char* question : questions) {
            auto* header =
                shown(qPrintable(QStringLiteral("disclosure-") + QString::fromUtf8(question)));
            QVERIFY2(header && tabTo(header), question);
            QVERIFY(header->property("visualFocus").toBool());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8(question));
            QVERIFY2(accessible->state().expandable && accessible->state().focusable &&
                         accessible->state().focused,
                     qPrintable(QStringLiteral("%1 %2 %3")
                                    .arg(accessible->state().expandable)
                                    .arg(accessible->state().focusable)
                                    .arg(accessible->state().focused)));
            QVERIFY(!accessible->state().expanded);
            auto* entry = header->parentItem();
            const struct {
                int key;
                bool expanded;
            } presses[] = {{Qt::Key_Space, true}, {Qt::Key_Return, false}, {Qt::Key_Enter, true}};
            for (const auto& press : presses) {
                QTest::keyClick(window, Qt::Key(press.key));
                QCOMPARE(entry->property("expanded").toBool(), press.expanded);
                QCOMPARE(bool(accessible->state().expanded), press.expanded);
            }
            QVERIFY(accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(!entry->property("expanded").toBool());
            QVERIFY(!accessible->state().expanded);
        }
        // The parent assistive technology walks up to lists the button among its children.
        auto* first = shown("disclosure-Steam is blank or hasn't appeared");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(first);
        QAccessibleInterface* parent = accessible->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(accessible) >= 0);
        // Assistive technology activates again and again (AppKit on each query): the button keeps
        // its one interface and id, so a change of state reaches what a reader holds.
        const auto id = QAccessible::uniqueId(accessible);
        QAccessible::setActive(true);
        QAccessible::setActive(true);
        QCOMPARE(QAccessible::queryAccessibleInterface(first), accessible);
        QCOMPARE(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(first)), id);

        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* advanced = shown("disclosure-Advanced & diagnostics");
        QVERIFY(tabTo(advanced));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(find("resetEnvironment")->isVisible());
        QVERIFY(QAccessible::queryAccessibleInterface(advanced)->state().expanded);
    }

    // Every control on every page has a name for assistive technology.
    void everyControlHasAName() {
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("error"));
        QAccessible::setActive(true);
        for (auto page : {LibraryModel::Page::Library, LibraryModel::Page::Help,
                          LibraryModel::Page::Settings}) {
            delegate->model().setPage(page);
            QList<QQuickItem*> all;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible()) return;
                if (item->inherits("QQuickControl") && item->activeFocusOnTab()) all << item;
                for (auto* child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            QVERIFY(all.size() > 5);
            for (auto* control : all) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                         qPrintable(QStringLiteral("%1: %2 %3")
                                        .arg(pageName(page), control->metaObject()->className(),
                                             control->objectName())));
            }
        }
    }

    void pageSwitch_data() {
        QTest::addColumn<LibraryModel::Page>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("nav");
        QTest::newRow("Library") << LibraryModel::Page::Library << "libraryPage"
                                 << "nav-Library";
        QTest::newRow("Help") << LibraryModel::Page::Help << "helpPage"
                              << "nav-Help";
        QTest::newRow("Settings") << LibraryModel::Page::Settings << "settingsPage"
                                  << "nav-Settings";
    }
    void pageSwitch() {
        QFETCH(LibraryModel::Page, page);
        QFETCH(QString, shown);
        QFETCH(QString, nav);
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("ready"));
        delegate->model().setPage(page);
        for (const char* name : {"libraryPage", "helpPage", "settingsPage"})
            QCOMPARE(find(name)->isVisible(), shown == QString::fromUtf8(name));
        for (const char* name : {"nav-Library", "nav-Help", "nav-Settings"})
            QCOMPARE(find(name)->property("selected").toBool(), nav == QString::fromUtf8(name));
    }

    void gameRowsOnlyForSeveralGames() {
        open(QStringLiteral("/usr/bin/true"));
        QVERIFY(!find("game-aoe4"));
        cleanup();
        GameProfile other = GameProfile::aoeIV();
        other.id = "other";
        other.title = "Another Game";
        open(slowCommand(), std::nullopt, {GameProfile::aoeIV(), other});
        auto* row = find("game-other");
        QVERIFY(row && find("game-aoe4"));
        delegate->model().setPage(LibraryModel::Page::Help);
        QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(delegate->model().profile().id, std::string("other"));
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Library);
        delegate->model().run(Action::check);
        QVERIFY(!row->isEnabled());
        QTest::mouseClick(window, Qt::LeftButton, {},
                          find("game-aoe4")->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(delegate->model().profile().id, std::string("other"));
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    // Collapsible entries open tidy each time their page is shown.
    void collapsiblesCloseWhenTheirPageIsLeft() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* advanced = find<QQuickItem>("advanced");
        clickOn(find("disclosure-Advanced & diagnostics"));
        QVERIFY(advanced->property("expanded").toBool());
        delegate->model().setPage(LibraryModel::Page::Library);
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY(!advanced->property("expanded").toBool());
        // The new page fades in rather than snapping.
        auto* column = find("contentColumn");
        QVERIFY(column->opacity() < 1);
        QTRY_COMPARE(column->opacity(), 1.0);
    }

    // Symbols are the bundled icon font's glyphs here; where the engine has the system's own
    // (a Mac's, drawn by AppKit), each is an image of the symbol's size in the symbol's colour.
    // Then a drawing of our own stands in for AppKit's: an oval a fifth wider than its size.
    void systemSymbolsAreImagesInTheirColour() {
        open(QStringLiteral("/usr/bin/true"));
        QVERIFY(delegate->windowAlerts());
        auto* image = brandSymbolImage();
        QVERIFY(image);
        auto* glyph = qobject_cast<QQuickItem*>(image->parentItem()->childItems().first());
        if constexpr (native::available) {
            // AppKit's game controller at 22 points, drawn in gold.
            QVERIFY(image->isVisible() && !glyph->isVisible());
            QVERIFY2(
                image->width() >= 11 && image->width() <= 44 && image->height() >= 11 &&
                    image->height() <= 44,
                qPrintable(QStringLiteral("%1 x %2").arg(image->width()).arg(image->height())));
            const QImage shot = window->grabWindow();
            const QRect area = QRectF(sceneRect(image).topLeft() * shot.devicePixelRatio(),
                                      sceneRect(image).size() * shot.devicePixelRatio())
                                   .toRect();
            int gold = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    gold += std::abs(c.red() - 232) <= 3 && std::abs(c.green() - 189) <= 3 &&
                            std::abs(c.blue() - 110) <= 3;
                }
            QVERIFY2(gold >= 20, qPrintable(QStringLiteral("%1 gold pixels").arg(gold)));
        } else {
            QVERIFY(!image->isVisible());
            QCOMPARE(image->property("source").toUrl(), QUrl());
            QVERIFY(glyph->isVisible());
            QCOMPARE(glyph->property("text").toString(), QStringLiteral("sports_esports"));
        }
        cleanup();

        std::vector<std::tuple<QString, double, double>> drawn;
        beforeLoad = [&](AppDelegate&, QQmlEngine& made) {
            made.addImageProvider(
                QStringLiteral("symbols"),
                new SymbolImages([&](const QString& name, double points, double scale) {
                    drawn.emplace_back(name, points, scale);
                    QImage mask(int(std::ceil(points * 1.2 * scale)),
                                int(std::ceil(points * scale)),
                                QImage::Format_ARGB32_Premultiplied);
                    mask.fill(Qt::transparent);
                    QPainter painter(&mask);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(Qt::black);
                    painter.drawEllipse(mask.rect());
                    return mask;
                }));
        };
        open(QStringLiteral("/usr/bin/true"));
        image = brandSymbolImage();
        QVERIFY(image && image->isVisible());
        QVERIFY(std::find(drawn.begin(), drawn.end(),
                          std::tuple(QStringLiteral("gamecontroller.fill"), 22.0, 1.0)) !=
                drawn.end());
        // The symbol's own size, 27 by 22 at 22 points, and nothing of the icon font.
        QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(27, 22));
        QCOMPARE(image->parentItem()->implicitWidth(), 27.0);
        glyph = qobject_cast<QQuickItem*>(image->parentItem()->childItems().first());
        QVERIFY(!glyph->isVisible());
        QCOMPARE(glyph->property("text").toString(), QString());
        // Filled in gold where the oval is, the sidebar showing through at its corner.
        const QImage shot = window->grabWindow();
        const QRect area = sceneRect(image).toRect();
        const QColor middle = shot.pixelColor(area.center());
        QVERIFY2(std::abs(middle.red() - 232) <= 2 && std::abs(middle.green() - 189) <= 2 &&
                     std::abs(middle.blue() - 110) <= 2,
                 qPrintable(middle.name()));
        QCOMPARE(shot.pixelColor(area.topLeft()), shot.pixelColor(area.topLeft() - QPoint(2, 0)));
        // Every symbol the views name was asked for, none of them unknown to the system's set.
        for (const char* name : {"square.grid.2x2.fill", "questionmark.circle",
                                 "slider.horizontal.3", "arrow.down.circle", "sparkles"})
            QVERIFY2(std::any_of(
                         drawn.begin(), drawn.end(),
                         [&](const auto& d) { return std::get<0>(d) == QString::fromUtf8(name); }),
                     name);
    }

    // What the views ask of the symbols' images: the colour (with its alpha) from the address,
    // the pixels per point from the size Qt asks for, and nothing for an address it can't read.
    void symbolImagesFromTheirAddress() {
        double askedScale = 0;
        SymbolImages images([&](const QString& name, double points, double scale) {
            askedScale = scale;
            QImage mask(int(points * scale), int(points * scale),
                        QImage::Format_ARGB32_Premultiplied);
            mask.fill(name == QStringLiteral("play.fill") ? Qt::black : Qt::transparent);
            return name == QStringLiteral("unknown") ? QImage() : mask;
        });
        QSize size;
        const QImage image =
            images.requestImage(QStringLiteral("80ff0000/20/play.fill"), &size, QSize(40, 40));
        QCOMPARE(askedScale, 2.0);
        QCOMPARE(size, QSize(40, 40));
        QCOMPARE(image.size(), QSize(40, 40));
        const QColor pixel = image.pixelColor(10, 10);
        QCOMPARE(pixel.red(), 255);
        QCOMPARE(pixel.green(), 0);
        QVERIFY(std::abs(pixel.alpha() - 0x80) <= 1);
        QCOMPARE(images.requestImage(QStringLiteral("e8bd6e/16/xmark"), &size, QSize()).size(),
                 QSize(16, 16));
        QCOMPARE(askedScale, 1.0);
        for (const char* bad :
             {"zz/20/play.fill", "ff0000/0/play.fill", "ff0000/20/", "ff0000/20/unknown"})
            QVERIFY2(images.requestImage(QString::fromUtf8(bad), &size, QSize(20, 20)).isNull(),
                     bad);
    }

    void navigation() {
        open(QStringLiteral("/usr/bin/true"));
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Library);
        auto* help = find("nav-Help");
        QVERIFY(help);
        QTest::mouseClick(window, Qt::LeftButton, {}, help->mapToScene(QPointF(20, 21)).toPoint());
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Help);
        QVERIFY(help->property("selected").toBool());
        // Its width stays the same whichever item is selected: the dot keeps its place.
        QCOMPARE(help->width(), 140.0);
    }

    // The fonts travel inside the program (resources/fonts, compiled in): each file is there,
    // is the family and style the views ask for, and loads, whatever this machine has installed.
    void bundledFonts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::newRow("Inter") << "Inter-Regular.otf"
                               << "Inter"
                               << "Regular";
        QTest::newRow("Inter Medium") << "Inter-Medium.otf"
                                      << "Inter"
                                      << "Medium";
        QTest::newRow("Inter SemiBold") << "Inter-SemiBold.otf"
                                        << "Inter"
                                        << "Semi Bold";
        QTest::newRow("Inter Bold") << "Inter-Bold.otf"
                                    << "Inter"
                                    << "Bold";
        QTest::newRow("DejaVu Serif") << "DejaVuSerif.ttf"
                                      << "DejaVu Serif"
                                      << "Book";
        QTest::newRow("DejaVu Serif Bold") << "DejaVuSerif-Bold.ttf"
                                           << "DejaVu Serif"
                                           << "Bold";
        QTest::newRow("JetBrains Mono") << "JetBrainsMono-Regular.ttf"
                                        << "JetBrains Mono"
                                        << "Regular";
        QTest::newRow("JetBrains Mono Medium") << "JetBrainsMono-Medium.ttf"
                                               << "JetBrains Mono"
                                               << "Medium";
        QTest::newRow("symbols") << "MaterialIcons-Regular.ttf"
                                 << "Material Icons"
                                 << "Regular";
    }
    void bundledFonts() {
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, style);
        QFile font(QStringLiteral(":/fonts/") + file);
        QVERIFY2(font.open(QIODevice::ReadOnly), qPrintable(file));
        const QByteArray data = font.readAll();
        const QRawFont raw(data, 12);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
        QCOMPARE(raw.styleName(), style);
        const int id = QFontDatabase::addApplicationFontFromData(data);
        QVERIFY(id >= 0);
        const auto families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY2(families.contains(family), qPrintable(families.join(u", ")));
        QFontDatabase::removeApplicationFont(id);
    }
};

int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    WindowFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFrameTest.moc"
