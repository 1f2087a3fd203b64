#pragma once

#include "App/SingleInstance.h"
#include "Core/GameProfile.h"

#include <QString>
#include <functional>
#include <vector>

namespace hollisk {

class LibraryModel;
class UpdateCoordinator;

// Answers a later start of the program that asks this window to open a game or data folder.
// The request is checked as the command line checks it (the asker is anything of this user's,
// never trusted further), and opened while the window is idle; otherwise the answer, also
// shown in an alert, says why not.
class LaterStarts {
  public:
    struct Window {
        LibraryModel& model;
        const UpdateCoordinator& updates;
        std::function<bool()> questionOpen; // a question of the model's waits for its answer
        std::function<void(const QString& message, const QString& why)> tell;
    };

    LaterStarts(std::vector<GameProfile> profiles, Window window)
        : profiles_(std::move(profiles)), window_(std::move(window)) {}

    // Empty once opened, or when the window shows it already.
    QString open(const SingleInstance::OpenRequest& request) const;

  private:
    // Why the window can't switch now: a step works, an update installs, a question waits.
    QString busy() const;

    std::vector<GameProfile> profiles_;
    Window window_;
};

} // namespace hollisk
