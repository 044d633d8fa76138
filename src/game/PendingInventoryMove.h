#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talmire::game {

struct InventoryItem;

// An inventory move shown before the server confirms it; at most one is pending.
struct PendingInventoryMove {
    std::string itemId;
    std::int32_t toSlot = 0;
    // Clock milliseconds.
    std::int64_t startedAt = 0;
};

// Stores the move unless one is pending already; true when stored.
bool startInventoryMove(std::optional<PendingInventoryMove>& pending, std::string itemId, std::int32_t toSlot,
                        std::int64_t now);
// Forgets a move 3 seconds after it started.
void expireInventoryMove(std::optional<PendingInventoryMove>& pending, std::int64_t now);
// The grid slots to show instead of the items' own while a move is pending: the moved item in its
// new slot, an item already there in the moved item's old slot (absent when it had none).
std::map<std::string, std::optional<std::int32_t>> inventoryDisplaySlots(
    const std::optional<PendingInventoryMove>& pending, const std::vector<InventoryItem>& items);

}  // namespace talmire::game
