#pragma once

#include "windows/Updater.h"

namespace talmire::app {

// The updater of a run that cannot update itself: always not installed, never does anything.
class NotInstalledUpdater final : public Updater {
public:
    UpdateStatus status() override { return {UpdateState::NotInstalled, 0, {}}; }
    void check() override {}
    void download() override {}
    bool applyAndRestart() override { return false; }
    void cancel() override {}
};

}  // namespace talmire::app
