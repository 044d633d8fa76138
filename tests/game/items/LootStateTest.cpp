/*
 * Tests the loot window's state together with its JSON readers and payload writers. readLootCorpse
 * and readLootCorpseItemTaken parse server records and report failures as error text. LootState
 * shows at most one corpse at a time: show replaces the shown corpse, removeTaken trims its
 * entries, and close or closeIfCorpse clears it. changeCount rises by one only on calls that alter
 * what is shown. The take and ids helpers build take records and turn the shown entries into one
 * string, so each step can be checked with a single comparison.
 */
#include "game/items/LootState.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// Sets only the two ids and leaves every other field at its default, which is enough because
// removal is matched by corpse id and entry id.
LootItemTaken take(std::string corpseId, std::string entryId) {
    LootItemTaken taken;
    taken.corpse_id = std::move(corpseId);
    taken.inventory_item_id = std::move(entryId);
    return taken;
}

// Lists the shown entry ids in order, each followed by a space, or the closed marker when nothing
// is shown, so an emptied but still open window reads as an empty string.
std::string ids(const LootState& loot) {
    std::string text;
    if (!loot.corpse()) return "<closed>";
    for (const InventoryItem& item : loot.corpse()->items) text += item.id + " ";
    return text;
}

TEST(Loot, Readers) {
    // The second entry's quantity arrives as a numeric string and still reads as 3, and the first
    // entry takes its item_id from the nested item object.
    const auto corpse = readLootCorpse(json::parse(R"({"corpse_id": "c1", "corpse_name": "Wolf",
        "inventory_items": [{"id": "i1", "item": {"id": "pelt"}}, {"id": "i2", "quantity": "3"}]})"));
    ASSERT_TRUE(corpse.has_value()) << corpse.error();
    EXPECT_EQ(corpse->corpse_name, "Wolf");
    ASSERT_EQ(corpse->items.size(), 2u);
    EXPECT_EQ(corpse->items[0].item_id, "pelt");
    EXPECT_EQ(corpse->items[1].quantity, 3);
    // A corpse with no inventory_items key is still valid and reads with an empty item list.
    EXPECT_TRUE(readLootCorpse(json::parse(R"({"corpse_id": "c1"})"))->items.empty());

    const auto taken = readLootCorpseItemTaken(json::parse(R"({"corpse_id": "c1", "inventory_item_id": "i1",
        "item_value": "25", "item_type": "material", "item_name": "Pelt"})"));
    ASSERT_TRUE(taken.has_value()) << taken.error();
    EXPECT_EQ(taken->item_value, 25);
    // A take record with no quantity field reads as a quantity of 1.
    EXPECT_EQ(taken->quantity, 1);
    EXPECT_EQ(taken->item_type, "material");
    EXPECT_EQ(taken->item_name, "Pelt");

    // Each case names the reader to call, its input and the exact error text expected; errors
    // inside the item list carry the field path as a prefix, as the empty id of the second entry
    // shows.
    struct Case {
        bool corpseReader;
        const char* json;
        const char* error;
    } cases[] = {
        {true, "[]", "LootCorpse is not an object"},
        {true, R"({"corpse_name": "Wolf"})", "missing 'corpse_id'"},
        {true, R"({"corpse_id": "c", "inventory_items": [{"id": "a"}, {"id": ""}]})",
         "inventory_items: inventory_items[1]: missing 'id'"},
        {true, R"({"corpse_id": "c", "corpse_name": {}})", "field 'corpse_name' has the wrong type"},
        {false, "null", "LootCorpseItemTaken is not an object"},
        {false, R"({"inventory_item_id": "i"})", "missing 'corpse_id'"},
        {false, R"({"corpse_id": "c", "inventory_item_id": ""})", "missing 'inventory_item_id'"},
        {false, R"({"corpse_id": "c", "inventory_item_id": "i", "quantity": "lots"})",
         "field 'quantity' has the wrong type"},
    };
    for (const Case& c : cases) {
        const json payload = json::parse(c.json);
        // Both readers are compared through the same error-text helper, so one loop covers all the
        // cases.
        const std::string error = c.corpseReader ? testsupport::errorOf(readLootCorpse(payload)) : testsupport::errorOf(readLootCorpseItemTaken(payload));
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(Loot, StateThroughShowTakeAndClose) {
    LootState loot;
    EXPECT_FALSE(loot.isOpen());
    loot.close();
    EXPECT_EQ(loot.changeCount(), 0);
    // Closing or taking while nothing is shown does nothing and leaves the count at zero.
    EXPECT_FALSE(loot.removeTaken(take("c1", "i1")));

    // The shown list keeps the duplicate id i1 in third place, which the later takes depend on.
    loot.show(*readLootCorpse(json::parse(R"({"corpse_id": "c1", "inventory_items": [{"id": "i1"}, {"id": "i2"}, {"id": "i1"}]})")));
    EXPECT_TRUE(loot.isOpen());
    EXPECT_EQ(loot.changeCount(), 1);

    // Another corpse's take and an entry that is not shown change nothing.
    EXPECT_FALSE(loot.removeTaken(take("c2", "i1")));
    EXPECT_FALSE(loot.removeTaken(take("c1", "i9")));
    EXPECT_EQ(loot.changeCount(), 1);

    // A take removes the first entry of that id, whatever quantity the record names.
    LootItemTaken taken = take("c1", "i1");
    taken.quantity = 0;
    EXPECT_TRUE(loot.removeTaken(taken));
    // Only the first i1 was removed, and the later duplicate stays in its place.
    EXPECT_EQ(ids(loot), "i2 i1 ");
    EXPECT_TRUE(loot.removeTaken(take("c1", "i1")));
    EXPECT_TRUE(loot.removeTaken(take("c1", "i2")));
    EXPECT_EQ(ids(loot), "");  // emptied, still open
    // One show plus three accepted takes gives four changes; the two refused takes added none.
    EXPECT_EQ(loot.changeCount(), 4);

    // A second corpse replaces the first with one change.
    loot.show(*readLootCorpse(json::parse(R"({"corpse_id": "c2", "corpse_name": "Bear", "inventory_items": [{"id": "b1"}]})")));
    EXPECT_EQ(loot.changeCount(), 5);
    EXPECT_EQ(loot.corpse()->corpse_name, "Bear");
    EXPECT_EQ(ids(loot), "b1 ");

    loot.close();
    EXPECT_EQ(ids(loot), "<closed>");
    EXPECT_EQ(loot.changeCount(), 6);
    // A second close on a window that is already closed is not counted.
    loot.close();
    EXPECT_EQ(loot.changeCount(), 6);
}

TEST(Loot, CorpseLeavingTheZoneClosesItsWindow) {
    LootState loot;
    // closeIfCorpse acts only when the shown corpse has the given id, and it returns whether the
    // window was closed.
    EXPECT_FALSE(loot.closeIfCorpse("c1"));
    // A corpse built directly with no items is enough to open the window.
    loot.show(LootCorpse{"c1", "Wolf", {}});
    EXPECT_FALSE(loot.closeIfCorpse("c2"));
    EXPECT_TRUE(loot.isOpen());
    EXPECT_EQ(loot.changeCount(), 1);
    EXPECT_TRUE(loot.closeIfCorpse("c1"));
    EXPECT_FALSE(loot.isOpen());
    EXPECT_EQ(loot.changeCount(), 2);
    EXPECT_FALSE(loot.closeIfCorpse("c1"));
}

TEST(Loot, PayloadBytes) {
    // Payloads are compact JSON with keys in this order, and the quote and newline inside ids come
    // out escaped.
    EXPECT_EQ(lootCorpsePayload("c1"), R"({"corpse_id":"c1"})");
    EXPECT_EQ(lootCorpseItemPayload("c1", "i9"), R"({"corpse_id":"c1","inventory_item_id":"i9"})");
    EXPECT_EQ(lootCorpseItemPayload("c\"1", "i\n"), R"({"corpse_id":"c\"1","inventory_item_id":"i\n"})");
}

}  // namespace
}  // namespace talmire::game
