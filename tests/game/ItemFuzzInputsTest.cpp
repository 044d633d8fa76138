// Replays the item fuzzer's seeds and every input it ever found failing: each must read or give
// an error, and applying what was read must keep the bag within its rules.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "core/JsonFields.h"
#include "game/ItemMessages.h"
#include "game/LootState.h"

namespace talmire::game {
namespace {

TEST(FuzzInputs, ItemResults) {
    const auto dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "game_items_fuzz";
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (!file.is_regular_file()) continue;
        const auto bytes = core::readFileBytes(file.path());
        // ASSERT ends the whole test at the first file that cannot be read.
        ASSERT_TRUE(bytes.has_value()) << file.path();
        ++replayed;
        const auto payload = core::parseJson(*bytes);
        // Input that is not JSON still counts as replayed but reaches no reader.
        if (!payload) continue;

        Inventory inventory;
        // Without a readable inventory the bag starts empty and the other readers act on that.
        if (auto read = readCharacterInventory(*payload)) inventory = std::move(*read);
        if (auto created = readCreateCharacterInventoryItem(*payload)) {
            // The same item is added twice, first as a copy and then moved, so adding an item
            // already in the bag is exercised.
            inventory.addItem(*created);
            inventory.addItem(std::move(*created));
        }
        if (auto destroyed = readDestroyInventoryItem(*payload))
            inventory.removeQuantity(destroyed->inventory_item_id, destroyed->quantity);
        if (auto move = readMoveInventoryItem(*payload))
            inventory.applySlotMoves(move->success ? move->moves : move->slots);
        // Applied only when the update is present and itself holds a value.
        if (auto update = readEquipmentSlotUpdate(*payload); update && *update)
            inventory.setEquipmentSlot("main_hand", **update);
        if (auto tools = readToolUses(*payload)) inventory.setToolUses(tools->slot, tools->uses_remaining, tools->max_uses);
        for (const InventoryItem& item : inventory.items()) {
            if (item.slot_index) {
                // The cast to unsigned makes a negative slot a huge number, so it fails the same
                // bound of 200.
                EXPECT_LT(static_cast<std::uint32_t>(*item.slot_index), 200u) << file.path();
            }
        }
        (void)readEquipmentAction(*payload);
        (void)readStudyItem(*payload);
        (void)readResultsV1(*payload);

        LootState loot;
        if (auto corpse = readLootCorpse(*payload)) loot.show(std::move(*corpse));
        if (auto taken = readLootCorpseItemTaken(*payload)) loot.removeTaken(*taken);
    }
    // Guards against an empty folder letting the test pass with nothing replayed.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::game
