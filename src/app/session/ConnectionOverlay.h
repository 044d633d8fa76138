#pragma once

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace talmire::app {

// The centred "Reconnecting..." panel with the attempt number and, after a few attempts,
// Log out and Quit. The owner wires the two buttons.
class ConnectionOverlay : public ui::Panel {
public:
    ConnectionOverlay();
    void update(int connectionState, int attempt);

    ui::Label* detail = nullptr;
    ui::Button* logOutButton = nullptr;
    ui::Button* quitButton = nullptr;
};

}  // namespace talmire::app
