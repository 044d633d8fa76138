#pragma once

#include "app/hud/VitalBar.h"

namespace talmire::core {
class Clock;
}
namespace talmire::game {
struct VitalBarTrail;
}

namespace talmire::app {

struct HudFrameArt;

// A value bar drawn with the brass art: the track, the fill picture of its kind, the loss
// trail's chip and an outlined text. Pictures that are missing are skipped.
class BrassBar : public VitalBar {
public:
    int kind = 0;  // 0 health, 1 mana, 2 stamina
    const HudFrameArt* art = nullptr;
    // Draws the capsule around the bar and takes the pointer.
    bool framed = false;
    float insetX = 0;  // the bar inside the capsule
    float insetY = 0;
    const game::VitalBarTrail* trail = nullptr;
    const core::Clock* clock = nullptr;

    BrassBar(int kind, const HudFrameArt* art) : kind(kind), art(art) {}

    bool hitTestable() const override { return framed; }
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
