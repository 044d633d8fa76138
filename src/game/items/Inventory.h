#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/InventoryItem.h"

namespace talmire::game {

// One new bag position of an entry, as the server reports a move.
struct SlotMove {
    std::string inventory_item_id;
    std::optional<std::int32_t> slot_index;  // absent: the entry leaves the grid
};

// Equipped items by slot name ("head", "main_hand", "accessory_1", ...), in byte order of the name.
using EquipmentMap = std::map<std::string, EquipmentSlot, std::less<>>;

// The own character's bags and equipment as the server last described them. Entry ids need not
// be unique: each operation acts on the first matching entry in list order, except
// applySlotMoves, which moves every one. changeCount grows with every change the panels show.
class Inventory {
public:
    Inventory() = default;
    // A freshly read inventory; its counter starts at 0.
    Inventory(std::vector<InventoryItem> items, EquipmentMap equipment);

    const std::vector<InventoryItem>& items() const& { return m_items; }
    const EquipmentMap& equipment() const& { return m_equipment; }
    // A freshly read inventory hands its parts on without copying them.
    std::vector<InventoryItem> items() && { return std::move(m_items); }
    EquipmentMap equipment() && { return std::move(m_equipment); }
    std::int32_t changeCount() const { return m_changeCount; }

    // A newly created entry: it merges into an entry of the same id (when it has a bag position),
    // into one in the same cell with the same item, or into a stack of the same item without
    // uses; a tool already present is not added twice. Counts as a change in every case.
    void addItem(InventoryItem item);
    // Takes quantity off the first entry with the id, removing it when nothing would be left;
    // a quantity below 0 takes nothing. False when no entry has the id.
    bool removeQuantity(std::string_view entryId, std::int64_t quantity);
    // Gives every entry named by a move the move's bag position; true when any entry moved.
    bool applySlotMoves(const std::vector<SlotMove>& moves);
    void setEquipmentSlot(const std::string& slotName, EquipmentSlot slot);
    // The number of slots removed: 0 or 1.
    std::size_t clearEquipmentSlot(std::string_view slotName);
    // False when nothing is equipped under the name; a given max_uses replaces the definition's.
    bool setToolUses(std::string_view slotName, std::int64_t usesRemaining, std::optional<std::int64_t> maxUses);
    // The entries change; the equipment stays.
    void setItems(std::vector<InventoryItem> items);
    void replace(std::vector<InventoryItem> items, EquipmentMap equipment);

    const EquipmentSlot* findEquipped(std::string_view slotName) const;

private:
    void changed() { ++m_changeCount; }

    std::vector<InventoryItem> m_items;
    EquipmentMap m_equipment;
    std::int32_t m_changeCount = 0;
};

// The first entry with the id, or null; the pointer lives until the list changes.
const InventoryItem* findInventoryItem(const std::vector<InventoryItem>& items, std::string_view id);

}  // namespace talmire::game
