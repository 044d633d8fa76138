#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/items/ItemDef.h"
#include "game/records/ObjectReader.h"

namespace talmire::game {

// The bag shows at most this many cells; a bag position lies in 0 to kBagCells - 1.
inline constexpr std::int32_t kBagCells = 200;

// One stack or one instance of an item in a bag.
struct InventoryItem {
    std::string id;
    std::string item_id;  // the definition's id when the message leaves it out
    std::int64_t quantity = 1;
    std::optional<std::int64_t> uses_remaining;
    ItemDef item;
    std::optional<std::int32_t> slot_index;  // a bag cell, 0 to 199
};

// An equipped item, stored under the name of the slot it occupies.
struct EquipmentSlot {
    std::string id;
    std::string item_id;  // the definition's id when the message leaves it out
    std::optional<std::int64_t> uses_remaining;
    ItemDef item;
};

ReadResult<InventoryItem> readInventoryItem(const json& value);
ReadResult<std::vector<InventoryItem>> readInventoryItemArray(const json& value, std::string_view name);
ReadResult<EquipmentSlot> readEquipmentSlot(const json& value);

// The member as a bag position: absent when missing, null or outside 0 to 199 (a negative
// number too); a wrongly typed member is recorded in the reader.
std::optional<std::int32_t> readBagPosition(ObjectReader& reader, const char* key);

}  // namespace talmire::game
