#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/ItemDef.h"
#include "game/ObjectReader.h"

namespace talmire::game {

// One stack or one instance of an item in a bag.
struct InventoryItem {
    std::string id;
    std::string item_id;  // the definition's id when the message leaves it out
    std::int64_t quantity = 1;
    std::optional<std::int64_t> uses_remaining;
    ItemDef item;
    std::optional<std::int32_t> slot_index;  // a bag cell, 0 to 199
};

ReadResult<InventoryItem> readInventoryItem(const json& value);

}  // namespace talmire::game
