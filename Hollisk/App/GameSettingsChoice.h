#pragma once

#include "Core/GameSettings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hollisk {

// The Settings page's "Game" section: what the player chose for the game, read in the model's
// background refresh, and whether it waits for Steam's next start (chosen while Steam is open).
// A change is a command the model runs. The switch shows the new choice at once, and the next
// refresh what the data folder holds: the choice, or the old one when the command failed.
class GameSettingsChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(bool retina READ retina NOTIFY changed)
    Q_PROPERTY(bool commandIsCtrl READ commandIsCtrl NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)

  public:
    using QObject::QObject;

    void take(const GameSettings& chosen, bool waiting);

    bool retina() const { return chosen_.retina; }
    bool commandIsCtrl() const { return chosen_.commandIsCtrl; }
    bool waiting() const { return waiting_; }

    Q_INVOKABLE void chooseRetina(bool on);
    Q_INVOKABLE void chooseCommandIsCtrl(bool on);

  signals:
    void changed();
    void retinaRequested(bool on);
    void commandIsCtrlRequested(bool on);

  private:
    GameSettings chosen_;
    bool waiting_ = false;
};

} // namespace hollisk
