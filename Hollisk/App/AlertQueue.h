#pragma once

#include "Updates/Updater.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>

namespace hollisk {

// The window has one alert: prompts wait here until the open one is answered, so no question
// is replaced and no answer lost. Prompts that `waitForSheets` also wait while a sheet is open.
class AlertQueue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alert queue belongs to the window's delegate.")

  public:
    explicit AlertQueue(std::function<bool()> sheetOpen, QObject* parent = nullptr)
        : QObject(parent), sheetOpen_(std::move(sheetOpen)) {}

    void present(Prompt prompt, bool waitsForSheets);
    // The answer to the alert on screen; the next prompt that may show follows.
    void answer(bool confirmed);
    // Shows the first queued prompt that may show now, unless the alert is open.
    void showNext();

  signals:
    // The prompt to show, its reply kept here until answer().
    void alertRequested(const hollisk::Prompt& prompt);

  private:
    struct Queued {
        Prompt prompt;
        bool waitsForSheets;
    };

    std::function<bool()> sheetOpen_;
    std::deque<Queued> queued_;
    bool open_ = false;
    std::function<void(bool)> pendingReply_;
};

} // namespace hollisk
