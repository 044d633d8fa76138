/*
 * Converts the server's wall-clock cooldown ends into steady-clock ready times for the potion and
 * food groups. It also spaces use requests and reports whole seconds left. apply runs on each use
 * result, and secondsLeft and mayRequest read the state it leaves.
 */
#include "game/combat/ConsumableCooldowns.h"

#include <algorithm>
#include <optional>

#include "game/items/ItemDef.h"
#include "game/items/ItemMessages.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {
namespace {

// An absent end leaves the group's ready time untouched.
void applyEnd(std::int64_t& readyAt, const std::optional<std::int64_t>& end, std::int64_t steadyNow,
              std::int64_t wallNow) {
    if (!end) return;
    if (*end <= 0) {
        readyAt = 0;
        return;
    }
    // Past ends clamp to 0, so the group becomes ready at steadyNow. An end 90000 ms after wallNow
    // makes it ready at steadyNow + 90000.
    const std::int64_t remaining =
        std::clamp(subtractSaturated(*end, wallNow), std::int64_t{0}, ConsumableCooldowns::kLongestCooldownMs);
    readyAt = addSaturated(steadyNow, remaining);
}

}  // namespace

// Any other type, including an empty one, falls in the food group.
ConsumableKind consumableKind(const ItemDef& item) {
    return item.consumable_type == "potion" ? ConsumableKind::Potion : ConsumableKind::Food;
}

bool ConsumableCooldowns::mayRequest(std::int64_t now) {
    // The `requested` flag lets the very first request through whatever `now` is.
    if (requested && now - lastRequestAt < kRequestSpacingMs) return false;
    lastRequestAt = now;
    requested = true;
    return true;
}

void ConsumableCooldowns::apply(const UseConsumableResult& result, std::int64_t steadyNow, std::int64_t wallNow) {
    applyEnd(potionReadyAt, result.potion_cooldown_until, steadyNow, wallNow);
    applyEnd(foodReadyAt, result.food_cooldown_until, steadyNow, wallNow);
}

std::int64_t ConsumableCooldowns::secondsLeft(ConsumableKind kind, std::int64_t now) const {
    const std::int64_t readyAt = kind == ConsumableKind::Potion ? potionReadyAt : foodReadyAt;
    const std::int64_t ms = std::max(subtractSaturated(readyAt, now), std::int64_t{0});
    // Rounds up: 1500 ms left gives 2.
    return ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
}

}  // namespace talmire::game
