#pragma once

#include "app/hud/BrassActionButton.h"

namespace talmire::app {

// The "Sprint" button with the sprint meter under its label.
class SprintButton : public BrassActionButton {
public:
    // 0..1
    double meter = 0;
    bool sprinting = false;

    explicit SprintButton(const HudFrameArt* art);
};

}  // namespace talmire::app
