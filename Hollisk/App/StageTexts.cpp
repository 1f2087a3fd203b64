#include "App/StageTexts.h"

namespace hollisk {

int guideStep(GameStage stage) {
    switch (stage) {
    case GameStage::setup:
        return 0;
    case GameStage::signIn:
        return 1;
    default:
        return 2;
    }
}

bool playable(GameStage stage) {
    return stage == GameStage::ready || stage == GameStage::running;
}

QString statusText(GameStage stage, bool busy) {
    if (busy) return QStringLiteral("Working on it");
    switch (stage) {
    case GameStage::setup:
        return QStringLiteral("Setup needed");
    case GameStage::signIn:
        return QStringLiteral("Sign in to Steam");
    case GameStage::install:
        return QStringLiteral("Ready to install");
    case GameStage::downloading:
        return QStringLiteral("Installing");
    case GameStage::ready:
        return QStringLiteral("Ready to play");
    case GameStage::running:
        return QStringLiteral("Running");
    }
    return {};
}

QString primaryTitle(GameStage stage, bool busy, const QString& activity, bool launching) {
    if (busy) return activity.isEmpty() ? QStringLiteral("Getting ready…") : activity;
    if (launching) return QStringLiteral("Opening your game…");
    switch (stage) {
    case GameStage::setup:
        return QStringLiteral("Get started");
    case GameStage::signIn:
        return QStringLiteral("Open Steam to sign in");
    case GameStage::install:
        return QStringLiteral("Install with Steam");
    case GameStage::downloading:
        return QStringLiteral("Open Steam");
    case GameStage::ready:
        return QStringLiteral("Play now");
    case GameStage::running:
        return QStringLiteral("Open Steam");
    }
    return {};
}

QString primarySymbol(GameStage stage) {
    switch (stage) {
    case GameStage::setup:
        return QStringLiteral("arrow.right");
    case GameStage::install:
        return QStringLiteral("arrow.down.to.line");
    case GameStage::ready:
        return QStringLiteral("play.fill");
    default:
        return QStringLiteral("arrow.up.forward");
    }
}

} // namespace hollisk
