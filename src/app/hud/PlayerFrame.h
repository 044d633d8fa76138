#pragma once

#include "app/hud/HudFrameArt.h"
#include "game/hud/VitalBarTrail.h"
#include "ui/Panel.h"

namespace talmire::core {
class Clock;
}
namespace talmire::game {
struct Character;
}

namespace talmire::app {

class BrassBar;
class FrameName;

// The own character's name and brass health, mana and stamina bars at the top left; hidden
// while there is no own character.
class PlayerFrame : public ui::Panel {
public:
    explicit PlayerFrame(const core::Clock& clock);
    ~PlayerFrame() override;

    // Null hides the frame and forgets the health trail.
    void setCharacter(const game::Character* character);

    bool hitTestable() const override { return true; }
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    // A copy of the scene's art, written once the pictures are loaded.
    HudFrameArt art;
    game::VitalBarTrail hpTrail;
    FrameName* nameLabel = nullptr;
    BrassBar* hpBar = nullptr;
    BrassBar* mpBar = nullptr;
    BrassBar* spBar = nullptr;

private:
    const core::Clock& clock;
};

}  // namespace talmire::app
