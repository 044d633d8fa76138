#pragma once

#include <cstdint>

namespace talmire::game {

struct ItemDef;
struct UseConsumableResult;

// The cooldown group of a consumable: potions share one, everything else is food.
enum class ConsumableKind : int { Food = 0, Potion = 1 };

ConsumableKind consumableKind(const ItemDef& item);

// The spacing of consumable requests and the server's potion and food cooldowns. Times are the
// steady clock's milliseconds; the server's absolute times are converted once, when they arrive,
// so a later change of the wall clock does not move a running cooldown.
struct ConsumableCooldowns {
    // Clock milliseconds of the last use request let through.
    std::int64_t lastRequestAt = 0;
    bool requested = false;
    // Steady-clock milliseconds when potions (food) are usable again; 0 = ready.
    std::int64_t potionReadyAt = 0;
    std::int64_t foodReadyAt = 0;

    // False within 500 ms of the last request let through; otherwise notes `now` and lets it through.
    bool mayRequest(std::int64_t now);
    // Takes the server's cooldown ends (wall-clock milliseconds) that the result holds: one not
    // above 0 clears its group, another runs for its distance from `wallNow`, at most 10 minutes.
    void apply(const UseConsumableResult& result, std::int64_t steadyNow, std::int64_t wallNow);
    // Whole seconds left, rounded up: 1 ms left reads 1.
    std::int64_t secondsLeft(ConsumableKind kind, std::int64_t now) const;

    static constexpr std::int64_t kRequestSpacingMs = 500;
    static constexpr std::int64_t kLongestCooldownMs = 600000;
};

}  // namespace talmire::game
