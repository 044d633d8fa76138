#pragma once

#include <cstdint>

namespace talmire::game {

// The spacing of consumable requests and the server's potion and food cooldowns.
struct ConsumableCooldowns {
    // Clock milliseconds of the last use request let through.
    std::int64_t lastRequestAt = 0;
    bool requested = false;
    // Steady-clock milliseconds when potions (food) are usable again; 0 = ready.
    std::int64_t potionReadyAt = 0;
    std::int64_t foodReadyAt = 0;
};

}  // namespace talmire::game
