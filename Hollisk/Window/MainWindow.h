#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace hollisk {

class AppDelegate;

// Loads the main window (qrc:/Vantry/Main.qml) of `delegate` into `engine`, which keeps it.
// Null when it could not be made; the engine has printed why.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, AppDelegate& delegate);

} // namespace hollisk
