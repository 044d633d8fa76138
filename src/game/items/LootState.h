#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/records/ObjectReader.h"

namespace talmire::game {

// What one corpse holds, as resultLootCorpse lists it.
struct LootCorpse {
    std::string corpse_id;  // the dead character's id
    std::string corpse_name;
    std::vector<InventoryItem> items;  // "inventory_items"
};

// One entry taken from a corpse (resultLootCorpseItemTaken).
struct LootItemTaken {
    std::string corpse_id;
    std::string inventory_item_id;  // the entry's own id
    std::int64_t item_value = 0;
    std::string item_type;
    std::int64_t quantity = 1;
    std::string item_name;
};

ReadResult<LootCorpse> readLootCorpse(const json& payload);
ReadResult<LootItemTaken> readLootCorpseItemTaken(const json& payload);

std::string lootCorpsePayload(const std::string& corpseId);
std::string lootCorpseItemPayload(const std::string& corpseId, const std::string& inventoryItemId);

// The loot window's model: open exactly while it holds a corpse. Operations that do not apply
// change nothing and answer false.
class LootState {
public:
    const std::optional<LootCorpse>& corpse() const { return m_corpse; }
    bool isOpen() const { return m_corpse.has_value(); }
    std::int32_t changeCount() const { return m_changeCount; }

    // Opens the corpse, replacing any open one.
    void show(LootCorpse corpse);
    // Drops the first entry with the taken id from the open corpse it came from; the whole entry
    // leaves the window whatever quantity was taken.
    bool removeTaken(const LootItemTaken& taken);
    void close();
    // Closes the window when it shows that corpse (the corpse left the zone).
    bool closeIfCorpse(std::string_view corpseId);

private:
    std::optional<LootCorpse> m_corpse;
    std::int32_t m_changeCount = 0;
};

}  // namespace talmire::game
