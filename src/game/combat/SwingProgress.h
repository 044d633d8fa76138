#pragma once

#include <cstdint>

namespace talmire::game {

// Where a character's melee animation stands: the step shown and the animation's frame count.
struct SwingProgress {
    std::int32_t step = 0;
    std::int32_t frameCount = 0;
};

}  // namespace talmire::game
