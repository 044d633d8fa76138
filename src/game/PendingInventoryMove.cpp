/*
 * Tracks a single optimistic inventory move. Starting one is refused while another is pending, and
 * a move lapses 3 seconds after it began. While it is pending, it produces display slots that show
 * the moved item at its target and any item already there at the moved item's old slot.
 */
#include "game/PendingInventoryMove.h"

#include <utility>

#include "game/Inventory.h"
#include "game/SaturatingMath.h"

namespace talmire::game {
namespace {
constexpr std::int64_t kPendingMoveMs = 3000;
}  // namespace

bool startInventoryMove(std::optional<PendingInventoryMove>& pending, std::string itemId, std::int32_t toSlot,
                        std::int64_t now) {
    // The existing move is kept, and the new one is refused.
    if (pending) return false;
    pending = PendingInventoryMove{std::move(itemId), toSlot, now};
    return true;
}

void expireInventoryMove(std::optional<PendingInventoryMove>& pending, std::int64_t now) {
    if (pending && subtractSaturated(now, pending->startedAt) >= kPendingMoveMs) pending.reset();
}

std::map<std::string, std::optional<std::int32_t>> inventoryDisplaySlots(
    const std::optional<PendingInventoryMove>& pending, const std::vector<InventoryItem>& items) {
    std::map<std::string, std::optional<std::int32_t>> slots;
    if (!pending) return slots;
    const InventoryItem* moved = findInventoryItem(items, pending->itemId);
    // When the moved item is no longer listed, no slots are overridden, and the move stays pending
    // until it expires.
    if (moved == nullptr) return slots;
    for (const InventoryItem& item : items) {
        // Swaps for display: each other item in the target slot is shown at the moved item's
        // current slot, which is empty if that item had no slot.
        if (&item != moved && item.slot_index == pending->toSlot) slots[item.id] = moved->slot_index;
    }
    slots[moved->id] = pending->toSlot;
    return slots;
}

}  // namespace talmire::game
