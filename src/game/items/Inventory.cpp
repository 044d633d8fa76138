/*
 * Keeps the entry list and the equipment map and counts changes. Most mutators raise the counter
 * only when they alter something, but addItem, setEquipmentSlot, setItems and replace always raise
 * it. Lookups scan the list in order and stop at the first match.
 */
#include "game/items/Inventory.h"

#include <algorithm>

#include "game/records/SaturatingMath.h"

namespace talmire::game {
namespace {

// The pointer points into the vector, so addItem uses it before any push_back could move the
// elements.
InventoryItem* findFirst(std::vector<InventoryItem>& items, auto&& matches) {
    const auto it = std::find_if(items.begin(), items.end(), matches);
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

Inventory::Inventory(std::vector<InventoryItem> items, EquipmentMap equipment)
    : m_items(std::move(items)), m_equipment(std::move(equipment)) {}

void Inventory::addItem(InventoryItem item) {
    // The change is counted before the tool check below, so an ignored repeat of a tool still
    // counts.
    changed();
    InventoryItem* target = nullptr;
    if (item.slot_index) {
        // With a bag position, an entry with the same id wins over a same-cell stack of the item.
        target = findFirst(m_items, [&](const InventoryItem& entry) { return entry.id == item.id; });
        if (target == nullptr) {
            target = findFirst(m_items, [&](const InventoryItem& entry) {
                return entry.slot_index == item.slot_index && entry.item_id == item.item_id;
            });
        }
    } else if (item.item.max_uses) {
        // A tool is one instance: the server may announce it again, but it never stacks.
        if (findFirst(m_items, [&](const InventoryItem& entry) { return entry.id == item.id; }) != nullptr) return;
    } else {
        // An entry with no bag position and no max_uses joins the first stack of its item that
        // also has no max_uses, wherever that stack sits.
        target = findFirst(m_items, [&](const InventoryItem& entry) {
            return entry.item_id == item.item_id && !entry.item.max_uses;
        });
    }
    if (target != nullptr) {
        target->quantity = addSaturated(target->quantity, item.quantity);
    } else {
        m_items.push_back(std::move(item));
    }
}

bool Inventory::removeQuantity(std::string_view entryId, std::int64_t quantity) {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const InventoryItem& entry) { return entry.id == entryId; });
    if (it == m_items.end()) return false;
    quantity = std::max<std::int64_t>(quantity, 0);
    // Example: taking 3 from 5 leaves 2, and taking 5 or more erases the entry.
    if (quantity < it->quantity) {
        it->quantity -= quantity;
    } else {
        m_items.erase(it);
    }
    changed();
    return true;
}

bool Inventory::applySlotMoves(const std::vector<SlotMove>& moves) {
    bool moved = false;
    for (const SlotMove& move : moves) {
        for (InventoryItem& entry : m_items) {
            // An entry already at the target position is skipped, so a repeated move neither
            // counts as a change nor makes the result true. When two moves name the same id, the
            // later one wins.
            if (entry.id != move.inventory_item_id || entry.slot_index == move.slot_index) continue;
            entry.slot_index = move.slot_index;
            moved = true;
        }
    }
    if (moved) changed();
    return moved;
}

void Inventory::setEquipmentSlot(const std::string& slotName, EquipmentSlot slot) {
    m_equipment.insert_or_assign(slotName, std::move(slot));
    changed();
}

std::size_t Inventory::clearEquipmentSlot(std::string_view slotName) {
    const auto it = m_equipment.find(slotName);
    if (it == m_equipment.end()) return 0;
    m_equipment.erase(it);
    changed();
    return 1;
}

bool Inventory::setToolUses(std::string_view slotName, std::int64_t usesRemaining,
                            std::optional<std::int64_t> maxUses) {
    const auto it = m_equipment.find(slotName);
    if (it == m_equipment.end()) return false;
    EquipmentSlot& slot = it->second;
    const bool sameUses = slot.uses_remaining == usesRemaining;
    const bool sameMax = !maxUses || slot.item.max_uses == maxUses;
    // An unchanged slot still returns true but leaves the counter as it is.
    if (sameUses && sameMax) return true;
    slot.uses_remaining = usesRemaining;
    if (maxUses) slot.item.max_uses = maxUses;
    changed();
    return true;
}

void Inventory::setItems(std::vector<InventoryItem> items) {
    m_items = std::move(items);
    changed();
}

void Inventory::replace(std::vector<InventoryItem> items, EquipmentMap equipment) {
    m_items = std::move(items);
    m_equipment = std::move(equipment);
    changed();
}

const EquipmentSlot* Inventory::findEquipped(std::string_view slotName) const {
    const auto it = m_equipment.find(slotName);
    // std::map keeps this pointer valid until the slot is erased or the map is replaced.
    return it == m_equipment.end() ? nullptr : &it->second;
}

const InventoryItem* findInventoryItem(const std::vector<InventoryItem>& items, std::string_view id) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const InventoryItem& entry) { return entry.id == id; });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace talmire::game
