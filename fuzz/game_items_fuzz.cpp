// Every item and loot result the game server can send goes through these readers, and the bag
// follows what they read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/JsonFields.h"
#include "game/ItemMessages.h"
#include "game/LootState.h"

using namespace talmire::game;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = talmire::core::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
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
    (void)readEquipmentAction(payload);
    (void)readStudyItem(payload);
    (void)readResultsV1(payload);

    LootState loot;
    if (auto corpse = readLootCorpse(payload)) loot.show(std::move(*corpse));
    if (auto taken = readLootCorpseItemTaken(payload)) loot.removeTaken(*taken);
    return 0;
}
