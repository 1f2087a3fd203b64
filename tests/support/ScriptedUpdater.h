#pragma once

// A test double of the software-update framework's updater: its state is set by the test, it
// counts what the coordinator asks of it, and it hands out the delegate it was made with.
#include "Updates/Updater.h"

#include <mutex>
#include <thread>
#include <vector>

class ScriptedUpdater : public hollisk::Updater {
  public:
    bool started = false;
    int userChecks = 0;
    bool session = false;

    void start() override { started = true; }
    void checkForUpdates() override { ++userChecks; }
    bool canCheckForUpdates() const override { return canCheck_; }
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool automatic) override {
        automatic_ = automatic;
        notify(automaticObservers_);
    }
    bool sessionInProgress() const override { return session; }
    Observation observeCanCheck(Observer observer) override {
        return observe(canCheckObservers_, std::move(observer));
    }
    Observation observeAutomatic(Observer observer) override {
        return observe(automaticObservers_, std::move(observer));
    }

    // Changes the can-check state and tells the observers from another thread, as a
    // framework may.
    void setCanCheckElsewhere(bool canCheck) {
        canCheck_ = canCheck;
        std::thread([this] { notify(canCheckObservers_); }).join();
    }

  private:
    using Observers = std::vector<std::shared_ptr<Observer>>;
    Observation observe(Observers& observers, Observer observer) {
        auto kept = std::make_shared<Observer>(std::move(observer));
        observers.push_back(kept);
        (*kept)();
        return kept;
    }
    static void notify(const Observers& observers) {
        for (const auto& observer : observers)
            (*observer)();
    }

    bool canCheck_ = false;
    bool automatic_ = false;
    Observers canCheckObservers_;
    Observers automaticObservers_;
};

// Makes a scripted updater for a coordinator and remembers it and the delegate.
struct ScriptedFactory {
    ScriptedUpdater* updater = nullptr;
    hollisk::UpdaterDelegate* delegate = nullptr;
    hollisk::Presenter present;
    int made = 0;

    std::function<std::unique_ptr<hollisk::Updater>(hollisk::UpdaterDelegate&, hollisk::Presenter)>
    factory() {
        return [this](hollisk::UpdaterDelegate& d, hollisk::Presenter p) {
            auto made_ = std::make_unique<ScriptedUpdater>();
            updater = made_.get();
            delegate = &d;
            present = std::move(p);
            ++made;
            return made_;
        };
    }
};
