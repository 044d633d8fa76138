/*
 * Reads the loot window's two server results into records, builds the two loot request payloads,
 * and keeps the window's state. LootState holds at most one corpse. show always bumps the change
 * count, while removeTaken, close and closeIfCorpse bump it only when they alter what the window
 * shows, so a view can redraw whenever the count differs from the one it last drew.
 */
#include "game/items/LootState.h"

#include <algorithm>

#include "game/records/PayloadText.h"

namespace talmire::game {

ReadResult<LootCorpse> readLootCorpse(const json& payload) {
    ObjectReader reader(payload, "LootCorpse");
    LootCorpse corpse;
    corpse.corpse_id = reader.requireString("corpse_id");
    corpse.corpse_name = reader.optionalString("corpse_name");
    corpse.items = reader.optionalInventoryItemArray("inventory_items");
    return reader.finish(std::move(corpse));
}

ReadResult<LootItemTaken> readLootCorpseItemTaken(const json& payload) {
    ObjectReader reader(payload, "LootCorpseItemTaken");
    LootItemTaken taken;
    taken.corpse_id = reader.requireString("corpse_id");
    taken.inventory_item_id = reader.requireString("inventory_item_id");
    // A missing value defaults to 0 and a missing quantity to 1, so a taken entry without them
    // still reads without error.
    taken.item_value = reader.optionalInt("item_value", 0);
    taken.item_type = reader.optionalString("item_type");
    taken.quantity = reader.optionalInt("quantity", 1);
    taken.item_name = reader.optionalString("item_name");
    return reader.finish(std::move(taken));
}

std::string lootCorpsePayload(const std::string& corpseId) { return payloadText({{"corpse_id", corpseId}}); }

std::string lootCorpseItemPayload(const std::string& corpseId, const std::string& inventoryItemId) {
    return payloadText({{"corpse_id", corpseId}, {"inventory_item_id", inventoryItemId}});
}

void LootState::show(LootCorpse corpse) {
    m_corpse = std::move(corpse);
    ++m_changeCount;
}

bool LootState::removeTaken(const LootItemTaken& taken) {
    // A take reported for another corpse, or while nothing is open, leaves the window and the
    // change count as they are.
    if (!m_corpse || m_corpse->corpse_id != taken.corpse_id) return false;
    auto& items = m_corpse->items;
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const InventoryItem& entry) { return entry.id == taken.inventory_item_id; });
    if (it == items.end()) return false;
    items.erase(it);
    ++m_changeCount;
    return true;
}

void LootState::close() {
    // Closing a window that is already closed leaves the change count alone.
    if (!m_corpse) return;
    m_corpse.reset();
    ++m_changeCount;
}

bool LootState::closeIfCorpse(std::string_view corpseId) {
    if (!m_corpse || m_corpse->corpse_id != corpseId) return false;
    m_corpse.reset();
    ++m_changeCount;
    return true;
}

}  // namespace talmire::game
