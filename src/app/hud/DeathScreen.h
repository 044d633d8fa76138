#pragma once

#include <functional>

#include "ui/Widget.h"

namespace talmire::app {

// The full-screen overlay shown while the own character is dead; it takes all pointer input
// while shown.
class DeathScreen : public ui::Widget {
public:
    DeathScreen();
    ~DeathScreen() override;

    bool hitTestable() const override { return true; }
    bool isModal() const override { return visible; }

    // Sends the respawn request; true when it was handed to the connection.
    std::function<bool()> onRespawn;
    // From a successful respawn click until the scene clears it.
    bool respawning = false;
};

}  // namespace talmire::app
