/*
 * Tracks one inventory move from the drop until the server answers, through free functions that
 * work on an optional the caller holds. startInventoryMove fills it, expireInventoryMove and
 * confirmInventoryMove clear it, and inventoryDisplaySlots turns it into per-item slot overrides
 * for drawing the grid.
 */
#include "game/items/PendingInventoryMove.h"

#include <algorithm>

#include "game/items/InventoryItem.h"
#include "game/items/ItemMessages.h"

namespace talmire::game {

bool startInventoryMove(std::optional<PendingInventoryMove>& pending, std::string itemId, std::int32_t toSlot,
                        std::int64_t now) {
    if (pending) return false;
    pending = PendingInventoryMove{std::move(itemId), toSlot, now};
    return true;
}

void expireInventoryMove(std::optional<PendingInventoryMove>& pending, std::int64_t now) {
    // With the 3000 ms timeout, a move started at 10000 is dropped by any call at 13000 or later.
    if (pending && now - pending->startedAt >= kInventoryMoveTimeoutMs) pending.reset();
}

void confirmInventoryMove(std::optional<PendingInventoryMove>& pending, const MoveInventoryItemResult& result) {
    if (!pending) return;
    if (!result.success) {
        pending.reset();
        return;
    }
    // A success that lists only other moves leaves this one waiting for a later answer or the
    // timeout.
    const bool carriedOut = std::ranges::any_of(result.moves, [&](const SlotMove& move) {
        return move.inventory_item_id == pending->itemId && move.slot_index == pending->toSlot;
    });
    if (carriedOut) pending.reset();
}

std::map<std::string, std::optional<std::int32_t>> inventoryDisplaySlots(
    const std::optional<PendingInventoryMove>& pending, const std::vector<InventoryItem>& items) {
    std::map<std::string, std::optional<std::int32_t>> slots;
    if (!pending) return slots;
    const auto moved = std::ranges::find(items, pending->itemId, &InventoryItem::id);
    if (moved == items.end()) return slots;
    for (const InventoryItem& item : items) {
        // Only items in the target slot swap; example: a move from slot 2 to 5 shows the item in 5
        // at 2.
        if (item.id != pending->itemId && item.slot_index == pending->toSlot) slots[item.id] = moved->slot_index;
    }
    slots[pending->itemId] = pending->toSlot;
    return slots;
}

}  // namespace talmire::game
