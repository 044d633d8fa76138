/*
 * Tests the readers for the server's item messages and the builders of request payloads. Each
 * reader returns a ReadResult: a value, or an error text that names the failing field and prefixes
 * it with its path. A table drives all ten readers through one helper that turns a success into a
 * marker string. The payload builders must produce compact JSON with keys in name order, escaped
 * strings, and invalid UTF-8 replaced.
 */
#include "game/items/ItemMessages.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

// A success becomes "<read>", so a reader that should have failed shows up plainly in the
// comparison.
template <class T>
std::string readErrorOf(const ReadResult<T>& result) {
    return result.has_value() ? std::string("<read>") : result.error();
}

// Some rules the table pins down: the create and destroy messages must be non-empty arrays. In
// create, a null or non-object element counts as "missing 'inventory_item'". Move errors on
// "moves" carry no index. When several fields are wrong, the first field read reports its error,
// as with "success" before "moves". In a character, equipment is read before inventory_items and
// null slots are skipped.
TEST(ItemMessages, ReaderErrors) {
    struct Case {
        const char* reader;
        const char* json;
        const char* error;
    } cases[] = {
        {"set", "[]", "setCharacterInventoryItems is not an object"},
        {"set", R"({"inventory_items": []})", "missing 'character_id'"},
        {"set", R"({"character_id": "c", "inventory_items": [{"id": "a"}, {}]})",
         "inventory_items: inventory_items[1]: missing 'id'"},
        {"set", R"({"character_id": "c", "inventory_items": {}})", "inventory_items: inventory_items is not an array"},
        {"create", "{}", "CreateCharacterInventoryItem is not a non-empty array"},
        {"create", "[]", "CreateCharacterInventoryItem is not a non-empty array"},
        {"create", "[{}]", "missing 'inventory_item'"},
        {"create", "[5]", "missing 'inventory_item'"},
        {"create", R"([{"inventory_item": null}])", "missing 'inventory_item'"},
        {"create", R"([{"inventory_item": {"quantity": 2}}])", "missing 'id'"},
        {"create", R"([{"inventory_item": "x"}])", "inventory item is not an object"},
        {"destroy", R"({"character_id": "c"})", "DestroyInventoryItem is not a non-empty array"},
        {"destroy", "[7]", "DestroyInventoryItem is not an object"},
        {"destroy", R"([{"inventory_item_id": "i"}])", "missing 'character_id'"},
        {"destroy", R"([{"character_id": "c"}])", "missing 'inventory_item_id'"},
        {"destroy", R"([{"character_id": "c", "inventory_item_id": "i", "quantity": "x"}])",
         "field 'quantity' has the wrong type"},
        {"equipAction", "[]", "resultEquipmentAction is not an object"},
        {"equipAction", R"({"message": "m"})", "missing 'status'"},
        {"equipAction", R"({"status": "ok", "slot_name": {}})", "field 'slot_name' has the wrong type"},
        {"slotUpdate", R"({"action": "set", "slot_data": "x"})", "slot_data: equipment slot is not an object"},
        {"slotUpdate", R"({"action": "set", "slot_data": {"item": 3}})", "slot_data: item: item is not an object"},
        {"move", "[]", "resultMoveInventoryItem: not an object"},
        {"move", R"({"moves": [{}]})", "moves: missing 'inventory_item_id'"},
        {"move", R"({"moves": [{"inventory_item_id": "a"}, 4]})", "moves: moves is not an object"},
        {"move", R"({"slots": {"a": 1}})", "slots is not an array"},
        {"move", R"({"slots": [{"inventory_item_id": "a", "slot_index": "x"}]})",
         "slots: field 'slot_index' has the wrong type"},
        {"move", R"({"success": [], "moves": [{}]})", "field 'success' has the wrong type"},
        {"study", "[]", "resultStudyItem: not an object"},
        {"study", R"("text")", "resultStudyItem: not an object"},
        {"study", R"({"success": "maybe", "message": []})", "field 'success' has the wrong type"},
        {"study", R"({"message": []})", "field 'message' has the wrong type"},
        {"tools", "[]", "ToolUses is not an object"},
        {"tools", R"({"uses_remaining": 3})", "missing 'slot'"},
        {"tools", R"({"slot": "main_hand", "max_uses": "many"})", "field 'max_uses' has the wrong type"},
        {"resultsV1", "{}", "resultsV1 is not an array"},
        {"resultsV1", R"([{"message": "x"}])", "resultsV1[0]: missing 'action'"},
        {"resultsV1", R"([{"action": "a"}, 3])", "resultsV1[1]: resultsV1 entry is not an object"},
        {"character", R"({"equipment": []})", "equipment is not an object"},
        {"character", R"({"equipment": {"head": null, "chest": 5}})", "equipment.chest: equipment slot is not an object"},
        {"character", R"({"inventory_items": [{}], "equipment": {"legs_feet": {"uses_remaining": "x"}}})",
         "equipment.legs_feet: field 'uses_remaining' has the wrong type"},
        {"character", R"({"inventory_items": [{}], "equipment": {}})",
         "inventory_items: inventory_items[0]: missing 'id'"},
        {"character", "3", "character is not an object"},
    };
    // Each case runs the one reader its name selects; an unmatched name would leave the error
    // empty.
    for (const Case& c : cases) {
        const json payload = json::parse(c.json);
        const std::string reader = c.reader;
        std::string error;
        if (reader == "set") error = readErrorOf(readSetCharacterInventoryItems(payload));
        if (reader == "create") error = readErrorOf(readCreateCharacterInventoryItem(payload));
        if (reader == "destroy") error = readErrorOf(readDestroyInventoryItem(payload));
        if (reader == "equipAction") error = readErrorOf(readEquipmentAction(payload));
        if (reader == "slotUpdate") error = readErrorOf(readEquipmentSlotUpdate(payload));
        if (reader == "move") error = readErrorOf(readMoveInventoryItem(payload));
        if (reader == "study") error = readErrorOf(readStudyItem(payload));
        if (reader == "tools") error = readErrorOf(readToolUses(payload));
        if (reader == "resultsV1") error = readErrorOf(readResultsV1(payload));
        if (reader == "character") error = readErrorOf(readCharacterInventory(payload));
        // Streaming the reader name and input identifies which case failed.
        EXPECT_EQ(error, c.error) << c.reader << " " << c.json;
    }
}

TEST(ItemMessages, InventoryResults) {
    const auto set = readSetCharacterInventoryItems(
        json::parse(R"({"character_id": 12, "inventory_items": [{"id": "a", "slot_index": 4}, {"id": "b"}]})"));
    ASSERT_TRUE(set.has_value()) << set.error();
    // A numeric character_id is turned into the string "12", and a missing inventory_items array
    // reads as an empty list.
    EXPECT_EQ(set->character_id, "12");
    ASSERT_EQ(set->inventory_items.size(), 2u);
    EXPECT_EQ(set->inventory_items[0].slot_index, 4);
    EXPECT_TRUE(readSetCharacterInventoryItems(json::parse(R"({"character_id": "c"})"))->inventory_items.empty());

    const auto created = readCreateCharacterInventoryItem(
        json::parse(R"([{"inventory_item": {"id": "n", "quantity": 3, "item": {"id": "herb"}}}, {"ignored": 1}])"));
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(created->id, "n");
    EXPECT_EQ(created->item_id, "herb");
    EXPECT_EQ(created->quantity, 3);

    const auto destroyed = readDestroyInventoryItem(json::parse(R"([{"character_id": "c", "inventory_item_id": "i"}])"));
    ASSERT_TRUE(destroyed.has_value()) << destroyed.error();
    // A missing quantity reads as 0, where an inventory item defaults to 1.
    EXPECT_EQ(destroyed->quantity, 0);
    EXPECT_EQ(readDestroyInventoryItem(json::parse(R"([{"character_id": "c", "inventory_item_id": "i", "quantity": "4"}])"))
                  ->quantity,
              4);

    const auto tools = readToolUses(json::parse(R"({"slot": "main_hand", "uses_remaining": "7", "max_uses": null})"));
    ASSERT_TRUE(tools.has_value()) << tools.error();
    // "7" is read as a number and a null max_uses stays unset. A missing uses_remaining reads as
    // 0.
    EXPECT_EQ(tools->uses_remaining, 7);
    EXPECT_FALSE(tools->max_uses.has_value());
    EXPECT_EQ(readToolUses(json::parse(R"({"slot": "main_hand", "max_uses": 20})"))->max_uses, 20);
    EXPECT_EQ(readToolUses(json::parse(R"({"slot": "main_hand"})"))->uses_remaining, 0);
}

TEST(ItemMessages, MovesAndStudy) {
    const auto move = readMoveInventoryItem(json::parse(R"({"success": 1, "reason": "r", "message": 5,
        "moves": [{"inventory_item_id": "a", "slot_index": 250}, {"inventory_item_id": "b", "slot_index": "199"},
                  {"inventory_item_id": "c", "slot_index": -1}, {"inventory_item_id": "d", "slot_index": 0}],
        "slots": null})"));
    ASSERT_TRUE(move.has_value()) << move.error();
    // A success of 1 counts as true and a numeric message becomes "5". slot_index values 250 and
    // -1 read as no position rather than an error, while 0 and "199" are kept. A null slots field
    // gives an empty list.
    EXPECT_TRUE(move->success);
    EXPECT_EQ(move->message, "5");
    ASSERT_EQ(move->moves.size(), 4u);
    EXPECT_FALSE(move->moves[0].slot_index.has_value());
    EXPECT_EQ(move->moves[1].slot_index, 199);
    EXPECT_FALSE(move->moves[2].slot_index.has_value());
    EXPECT_EQ(move->moves[3].slot_index, 0);
    EXPECT_TRUE(move->slots.empty());

    // A failed move hands back the server's own positions.
    const auto refused = readMoveInventoryItem(json::parse(R"({"success": false, "slots": [{"inventory_item_id": "a", "slot_index": 2}]})"));
    ASSERT_TRUE(refused.has_value()) << refused.error();
    EXPECT_FALSE(refused->success);
    ASSERT_EQ(refused->slots.size(), 1u);
    EXPECT_EQ(refused->slots[0].slot_index, 2);

    const auto study = readStudyItem(json::parse(R"({"success": "true", "message": "Learned."})"));
    ASSERT_TRUE(study.has_value()) << study.error();
    // The string "true" is accepted as success, and a missing success reads as false.
    EXPECT_TRUE(study->success);
    EXPECT_EQ(study->message, "Learned.");
    EXPECT_FALSE(readStudyItem(json::parse("{}"))->success);
}

TEST(ItemMessages, EquipmentResults) {
    const auto action = readEquipmentAction(json::parse(R"({"status": "slot_occupied", "action": "equip",
        "slot_name": "head", "message": "Replace?", "item_name": "Cap", "swapped_item_name": "Hood",
        "current_item": {"name": "Hood"}, "new_item": {"name": 3}, "inventory_item_id": "e1"})"));
    ASSERT_TRUE(action.has_value()) << action.error();
    EXPECT_EQ(action->status, "slot_occupied");
    // Nested item names are taken from objects, and a numeric name becomes text.
    EXPECT_EQ(action->current_item_name, "Hood");
    EXPECT_EQ(action->new_item_name, "3");
    EXPECT_EQ(action->inventory_item_id, "e1");
    // Unreadable nested items leave their names empty and are no error.
    const auto loose = readEquipmentAction(json::parse(R"({"status": "error", "current_item": "Hood", "new_item": {"name": []}})"));
    ASSERT_TRUE(loose.has_value()) << loose.error();
    EXPECT_EQ(loose->current_item_name, "");
    EXPECT_EQ(loose->new_item_name, "");

    // An update yields a slot only for the exact action "set" with slot_data that has an item id,
    // taken from item_id or the nested item. "clear", other spellings, a non-string action or a
    // non-object root give no slot without any error. Only "set" with a broken slot_data is an
    // error.
    struct Case {
        const char* json;
        const char* itemId;  // null: no slot
    } cases[] = {
        {R"({"action": "set", "slot_data": {"id": "e", "item": {"id": "cap"}}})", "cap"},
        {R"({"action": "set", "slot_data": {"item_id": "mail"}})", "mail"},
        {R"({"action": "set", "slot_data": {"id": "e"}})", nullptr},
        {R"({"action": "set", "slot_data": null})", nullptr},
        {R"({"action": "set"})", nullptr},
        {R"({"action": "clear", "slot_data": {"item_id": "mail"}})", nullptr},
        {R"({"action": "clear", "slot_data": "junk"})", nullptr},
        {R"({"action": "SET", "slot_data": {"item_id": "mail"}})", nullptr},
        {R"({"action": [], "slot_data": {"item_id": "mail"}})", nullptr},
        {R"([1, 2])", nullptr},
    };
    for (const Case& c : cases) {
        const auto slot = readEquipmentSlotUpdate(json::parse(c.json));
        // The result wraps an optional slot, so a read can succeed and still hold no slot.
        ASSERT_TRUE(slot.has_value()) << c.json << ": " << slot.error();
        if (c.itemId == nullptr) {
            EXPECT_FALSE(slot->has_value()) << c.json;
        } else {
            ASSERT_TRUE(slot->has_value()) << c.json;
            EXPECT_EQ((*slot)->item_id, c.itemId) << c.json;
        }
    }
}

TEST(ItemMessages, ResultsV1AndCharacterInventory) {
    const auto entries = readResultsV1(json::parse(R"([{"action": "noticeMessage"},
        {"action": "setCharacterInventoryItems", "message": {"character_id": "c"}}, {"action": "x", "message": "hi"}])"));
    ASSERT_TRUE(entries.has_value()) << entries.error();
    ASSERT_EQ(entries->size(), 3u);
    // A missing message reads as JSON null, and other messages are kept as raw JSON of any kind.
    EXPECT_TRUE((*entries)[0].message.is_null());
    EXPECT_EQ((*entries)[1].message, json::parse(R"({"character_id": "c"})"));
    EXPECT_EQ((*entries)[2].message, "hi");
    EXPECT_TRUE(readResultsV1(json::parse("[]"))->empty());

    const auto inventory = readCharacterInventory(json::parse(R"({"id": "me", "inventory_items": [{"id": "a"}],
        "equipment": {"main_hand": {"id": "s", "item": {"id": "sword"}}, "head": null, "accessory_1": {}}})"));
    ASSERT_TRUE(inventory.has_value()) << inventory.error();
    // Reading a character leaves changeCount at 0. The null head slot is skipped, the empty
    // accessory_1 object counts as a slot, and the slots are ordered by name.
    EXPECT_EQ(inventory->changeCount(), 0);
    ASSERT_EQ(inventory->items().size(), 1u);
    ASSERT_EQ(inventory->equipment().size(), 2u);
    EXPECT_EQ(inventory->equipment().begin()->first, "accessory_1");
    ASSERT_NE(inventory->findEquipped("main_hand"), nullptr);
    EXPECT_EQ(inventory->findEquipped("main_hand")->item_id, "sword");
    EXPECT_EQ(inventory->findEquipped("head"), nullptr);

    // An empty object reads as an empty bag with no equipment.
    const auto bare = readCharacterInventory(json::parse("{}"));
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_TRUE(bare->items().empty());
    EXPECT_TRUE(bare->equipment().empty());
}

TEST(ItemMessages, PayloadBytes) {
    struct Case {
        const char* request;
        std::string payload;
        const char* expected;
    } cases[] = {
        {"requestCharacterInventoryItemDrop", dropItemPayload("abc", 1), R"({"inventory_item_id":"abc","quantity":1})"},
        {"requestCharacterInventoryItemDrop", dropItemPayload("a\"b\\", 1),
         R"({"inventory_item_id":"a\"b\\","quantity":1})"},
        {"requestEquipItem", equipItemPayload("abc", false), R"({"force":false,"inventory_item_id":"abc"})"},
        {"requestEquipItem", equipItemPayload("abc", true), R"({"force":true,"inventory_item_id":"abc"})"},
        {"requestUnequipItem", unequipItemPayload("main_hand"), R"({"slot_name":"main_hand"})"},
        {"requestMoveInventoryItem", moveInventoryItemPayload("abc", 5), R"({"inventory_item_id":"abc","to_slot":5})"},
        {"requestUseConsumable", inventoryItemIdPayload("p1"), R"({"inventory_item_id":"p1"})"},
        {"requestStudyItem", inventoryItemIdPayload("bk"), R"({"inventory_item_id":"bk"})"},
        {"requestSummonMount", inventoryItemIdPayload("whistle"), R"({"inventory_item_id":"whistle"})"},
        {"requestMount", mountPayload("h7"), R"({"horse_id":"h7"})"},
        {"requestCharacterPickupZoneItem", pickupZoneItemPayload("abc"), R"([{"zone_item_id":"abc"}])"},
        {"requestHarvestForageItem", zoneItemIdPayload("abc"), R"({"zone_item_id":"abc"})"},
        {"requestHarvestMiningNode", zoneItemIdPayload("n\u00e9"), "{\"zone_item_id\":\"n\xc3\xa9\"}"},
        {"requestSprint", sprintPayload(true), R"({"on":true})"},
        {"requestSprint", sprintPayload(false), R"({"on":false})"},
        {"requestSetHideHelm", setHideHelmPayload(true), R"({"hide":true})"},
        {"requestSetHideHelm", setHideHelmPayload(false), R"({"hide":false})"},
    };
    // The request name labels each failure, since several cases share a builder.
    for (const Case& c : cases) EXPECT_EQ(c.payload, c.expected) << c.request;

    // Bytes that are not UTF-8 in an id become U+FFFD instead of failing the request.
    EXPECT_EQ(mountPayload("h\xff"), "{\"horse_id\":\"h\xef\xbf\xbd\"}");
}

}  // namespace
}  // namespace talmire::game
