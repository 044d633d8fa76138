#pragma once

#include <cstdint>
#include <memory>

#include "game/sprites/Spritesheet.h"

// The spell and hit visuals are made in the application and drawn by the world renderer, which
// sits below it; their frame record lives here, low enough for both to see.
namespace talmire::app {

enum class EffectSpriteKind : std::int32_t { Cast = 0, Trail = 1, Hit = 2 };

// One sprite of a spell or hit visual for the current frame.
struct EffectSprite {
    EffectSpriteKind kind = EffectSpriteKind::Cast;
    std::shared_ptr<const game::Spritesheet> sheet;
    game::AnimationFrame frame;  // the rectangle of the sheet image to draw
    double x = 0;                // top-left corner in world units
    double y = 0;
    double depth = 0;     // used as the band
    double rotation = 0;  // degrees
};

}  // namespace talmire::app
