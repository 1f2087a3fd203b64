#include "Window/MainWindow.h"

#include "App/AppDelegate.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

// The views and the objects they read are static QML modules: whatever loads a window of them
// (this, and the window that says the program couldn't open) comes through here.
Q_IMPORT_QML_PLUGIN(VantryPlugin)
Q_IMPORT_QML_PLUGIN(Vantry_ModelsPlugin)

namespace hollisk {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, AppDelegate& delegate) {
    engine.setInitialProperties({{"delegate", QVariant::fromValue(&delegate)}});
    engine.load(QUrl(QStringLiteral("qrc:/Vantry/Main.qml")));
    if (engine.rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
}

} // namespace hollisk
