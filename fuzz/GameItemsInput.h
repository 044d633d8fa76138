#pragma once
// Every item and loot result the game server can send goes through these readers, and the bag
// follows what they read. check(holds, what) is called for each rule the bag must keep; shared by
// the fuzz target and the test that replays its kept inputs.
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/JsonFields.h"
#include "game/items/ItemMessages.h"
#include "game/items/LootState.h"

namespace talmire::game {

template <class Check>
void feedItemsInput(std::string_view bytes, Check&& check) {
    const auto parsed = core::parseJson(bytes);
    if (!parsed) return;
    const json& payload = *parsed;

    Inventory inventory;
    if (auto read = readCharacterInventory(payload)) inventory = std::move(*read);
    if (auto set = readSetCharacterInventoryItems(payload)) inventory.setItems(std::move(set->inventory_items));
    if (auto created = readCreateCharacterInventoryItem(payload)) {
        inventory.addItem(*created);
        inventory.addItem(std::move(*created));
    }
    if (auto destroyed = readDestroyInventoryItem(payload))
        inventory.removeQuantity(destroyed->inventory_item_id, destroyed->quantity);
    if (auto move = readMoveInventoryItem(payload)) inventory.applySlotMoves(move->success ? move->moves : move->slots);
    if (auto update = readEquipmentSlotUpdate(payload); update && *update) inventory.setEquipmentSlot("main_hand", **update);
    if (auto tools = readToolUses(payload)) inventory.setToolUses(tools->slot, tools->uses_remaining, tools->max_uses);
    for (const InventoryItem& item : inventory.items()) {
        if (item.slot_index) check(static_cast<std::uint32_t>(*item.slot_index) < 200u, "bag slot below 200");
    }
    (void)readEquipmentAction(payload);
    (void)readStudyItem(payload);
    (void)readResultsV1(payload);

    LootState loot;
    if (auto corpse = readLootCorpse(payload)) loot.show(std::move(*corpse));
    if (auto taken = readLootCorpseItemTaken(payload)) loot.removeTaken(*taken);
}

}  // namespace talmire::game
