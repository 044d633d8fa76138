/*
 * Spaces consumable use requests at least 500 ms apart and reports the whole seconds left on the
 * potion or food cooldown.
 */
#include "game/ConsumableCooldowns.h"

#include <algorithm>

#include "game/ItemDef.h"
#include "game/SaturatingMath.h"

namespace talmire::game {
namespace {
constexpr std::int64_t kRequestSpacingMs = 500;
}  // namespace

ConsumableKind consumableKind(const ItemDef& def) {
    // Any consumable type other than "potion" counts as food.
    return def.consumable_type == "potion" ? ConsumableKind::Potion : ConsumableKind::Food;
}

bool ConsumableCooldowns::mayRequest(std::int64_t now) {
    // A request that is let through records its own time, so each successful call uses up the next
    // 500 ms.
    if (requested && subtractSaturated(now, lastRequestAt) < kRequestSpacingMs) return false;
    lastRequestAt = now;
    requested = true;
    return true;
}

std::int64_t ConsumableCooldowns::secondsLeft(ConsumableKind kind, std::int64_t now) const {
    const std::int64_t readyAt = kind == ConsumableKind::Potion ? potionReadyAt : foodReadyAt;
    const std::int64_t ms = std::max<std::int64_t>(subtractSaturated(readyAt, now), 0);
    // Rounds up, so 1,001 ms left shows 2 seconds and a passed ready time shows 0.
    return ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
}

}  // namespace talmire::game
