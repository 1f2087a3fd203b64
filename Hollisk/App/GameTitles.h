#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace hollisk {

// The names of a game as the window shows them.
struct GameTitles {
    Q_GADGET
    QML_VALUE_TYPE(gameTitles)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString edition MEMBER edition CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)

  public:
    QString title;
    QString edition;
    QString subtitle;
};

} // namespace hollisk
