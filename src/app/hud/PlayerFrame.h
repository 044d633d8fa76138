#pragma once

#include "app/hud/HudFrameArt.h"
#include "ui/Panel.h"

namespace talmire::core {
class Clock;
}

namespace talmire::app {

// The own character's name and brass health, mana and stamina bars at the top left; hidden
// while there is no own character.
class PlayerFrame : public ui::Panel {
public:
    explicit PlayerFrame(const core::Clock& clock);
    ~PlayerFrame() override;

    // A copy of the scene's art, written once the pictures are loaded.
    HudFrameArt art;

private:
    [[maybe_unused]] const core::Clock& clock;
};

}  // namespace talmire::app
