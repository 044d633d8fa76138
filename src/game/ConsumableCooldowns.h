#pragma once

#include <cstdint>

namespace talmire::game {

struct ItemDef;

// The cooldown group of a consumable: potions share one, every other consumable is food.
enum class ConsumableKind : std::int32_t { Food = 0, Potion = 1 };

ConsumableKind consumableKind(const ItemDef& def);

// The spacing of consumable requests and the server's potion and food cooldowns.
struct ConsumableCooldowns {
    // Clock milliseconds of the last use request let through.
    std::int64_t lastRequestAt = 0;
    bool requested = false;
    // Steady-clock milliseconds when potions (food) are usable again; 0 = ready.
    std::int64_t potionReadyAt = 0;
    std::int64_t foodReadyAt = 0;

    // False within 500 ms of the last request let through; otherwise notes `now` and lets it through.
    bool mayRequest(std::int64_t now);
    // Whole seconds left on the group's cooldown at `now`, rounded up; 0 when ready.
    std::int64_t secondsLeft(ConsumableKind kind, std::int64_t now) const;
};

}  // namespace talmire::game
