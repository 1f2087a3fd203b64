// What every window test starts from: the real delegate and QML engine over a temporary
// folder, rendered offscreen, with ways to find the window's items and to lay on disk what a
// stage leaves there. Each test fails on a warning of the window's QML.
#pragma once

#include "App/AppDelegate.h"
#include "FakeEngine.h"
#include "ScriptedUpdater.h"
#include "TestSupport.h"

#include <QColor>
#include <QGuiApplication>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application every window test program runs in: offscreen, named as the program is,
// keeping each warning of the window's QML for the fixture to check.
std::unique_ptr<QGuiApplication> windowApplication(int& argc, char** argv);

class WindowFixture : public QObject {
    Q_OBJECT

  protected:
    std::unique_ptr<testing_support::TempDir> dir;
    std::unique_ptr<hollisk::AppDelegate> delegate;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    ScriptedFactory scripted;
    // What a test gives the delegate and the engine before the window is made.
    std::function<void(hollisk::AppDelegate&, QQmlEngine&)> beforeLoad;

    void open(const QString& executable, std::optional<QString> preview = std::nullopt,
              std::vector<hollisk::GameProfile> catalog = {hollisk::GameProfile::aoeIV()},
              std::optional<std::filesystem::path> root = std::nullopt);
    template <typename T = QQuickItem> T* find(const char* name) const {
        if (auto* found = window->findChild<T*>(QString::fromUtf8(name))) return found;
        return qobject_cast<T*>(findVisual(window->contentItem(), QString::fromUtf8(name)));
    }
    // The one item called `name` that is on screen (each page has its own message cards).
    QQuickItem* shown(const char* name) const;
    // The text an item of the window shows: a label's, a button's, the alert's parts.
    QString textOf(const char* name) const;
    // Scrolls the page that holds `item` until all of it is in the window, as the wheel would.
    void scrollIntoView(QQuickItem* item);
    // A real click in the middle of an item, scrolled into view first.
    void clickOn(QQuickItem* item);
    // A real click on one of the alert's buttons, as the user answers.
    void clickAlertButton(const char* name);

    // A command that works for two seconds.
    QString slowCommand() const;
    // A process running from inside the game's data root, as its engine would.
    std::unique_ptr<testing_support::Background> liveGame() const;
    // The game's environment under the window's data root.
    hollisk::Runtime runtime() const;
    // Files on disk that make the stage, as Steam and the commands leave them.
    void writeStage(const QString& stage);

    static QString pageName(hollisk::LibraryModel::Page page);
    // Whether `inner` lies within `outer` on screen.
    static bool inside(QQuickItem* inner, QQuickItem* outer);
    static QRectF sceneRect(QQuickItem* item);
    // Every item of the window called `name`.
    static void findAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found);
    // The contrast ratio of two colours, as accessibility guidelines measure it.
    static double contrast(QColor a, QColor b);

  protected slots:
    void init();
    void cleanup();

  private:
    // Items made by a Repeater have no object parent: search the visual tree too.
    static QQuickItem* findVisual(QQuickItem* item, const QString& name);
    // The window as a failed test left it, in the temporary folder, named after the test and
    // its row; the test's output says where.
    void keepPictureOfFailure() const;
};
