#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace hollisk {

// What the views draw with, read by the Theme: on a Mac its own fonts, and its symbols where
// the engine has them (image://symbols, see SymbolImages.h); elsewhere the fonts bundled with
// the program and its icon font.
class Look : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString systemFont MEMBER systemFont_ CONSTANT)
    Q_PROPERTY(QString serifFont MEMBER serifFont_ CONSTANT)
    Q_PROPERTY(QString monospacedFont MEMBER monospacedFont_ CONSTANT)
    Q_PROPERTY(QString symbolFont MEMBER symbolFont_ CONSTANT)
    Q_PROPERTY(bool systemSymbols MEMBER systemSymbols_ CONSTANT)

  public:
    // Made by QML, once for each engine.
    static Look* create(QQmlEngine* engine, QJSEngine*) { return new Look(engine); }

  private:
    explicit Look(QQmlEngine* engine);

    QString systemFont_;
    QString serifFont_;
    QString monospacedFont_;
    QString symbolFont_;
    bool systemSymbols_ = false;
};

} // namespace hollisk
