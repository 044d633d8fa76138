#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talmire::game {

struct InventoryItem;
struct MoveInventoryItemResult;

// An inventory move shown before the server confirms it; at most one is pending.
struct PendingInventoryMove {
    std::string itemId;
    std::int32_t toSlot = 0;
    // Clock milliseconds.
    std::int64_t startedAt = 0;
};

// Stores the move unless one is pending already (then the drop is ignored: false).
bool startInventoryMove(std::optional<PendingInventoryMove>& pending, std::string itemId, std::int32_t toSlot,
                        std::int64_t now);
// An unanswered move is forgotten after 3 seconds.
void expireInventoryMove(std::optional<PendingInventoryMove>& pending, std::int64_t now);
// A refused move is forgotten, and so is one the server carried out; any other answer leaves it.
void confirmInventoryMove(std::optional<PendingInventoryMove>& pending, const MoveInventoryItemResult& result);
// The grid's slot overrides while a move is pending: the moved item in its new slot and the item
// it displaced in the moved item's old slot (none when that had no slot).
std::map<std::string, std::optional<std::int32_t>> inventoryDisplaySlots(
    const std::optional<PendingInventoryMove>& pending, const std::vector<InventoryItem>& items);

inline constexpr std::int64_t kInventoryMoveTimeoutMs = 3000;

}  // namespace talmire::game
