/*
 * Tests Inventory, which holds a bag of InventoryItem entries and a map of EquipmentSlot values
 * keyed by slot name, and counts each change in changeCount. It also tests the JSON readers for
 * items, slots and ItemDef, and the slot rules of ItemDef. The helpers build bags in fixed order
 * and print them as one string, so each table row can state the whole bag after a single call.
 * Every test starts from a fresh Inventory, and changeCount is compared before and after each
 * call.
 */
#include "game/items/Inventory.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// Builds an entry whose nested definition has the same item id. A maxUses value marks the entry as
// a tool, which the merge rules treat apart from stackable items.
InventoryItem bagItem(std::string id, std::string itemId, std::int64_t quantity, std::optional<std::int32_t> slot = {},
                    std::optional<std::int64_t> maxUses = {}) {
    InventoryItem item;
    item.id = std::move(id);
    item.item_id = std::move(itemId);
    item.quantity = quantity;
    item.slot_index = slot;
    item.item.id = item.item_id;
    item.item.max_uses = maxUses;
    return item;
}

// "id:item_id:quantity@slot" for each entry, so a table can state the whole bag.
std::string bag(const Inventory& inventory) {
    std::string text;
    for (const InventoryItem& item : inventory.items()) {
        // A space goes only between entries, so an empty bag prints as an empty string.
        if (!text.empty()) text += ' ';
        text += item.id + ":" + item.item_id + ":" + std::to_string(item.quantity);
        // Entries off the grid get no "@slot" suffix, which is how "b:ore:5" shows that ore has no
        // cell.
        if (item.slot_index) text += "@" + std::to_string(*item.slot_index);
    }
    return text;
}

// Two herb stacks sit in cells 3 and 9, ore has no cell, and a pick tool (max_uses 50) sits in
// cell 7. Herb "a" comes first, which decides the target of the merge without a cell.
Inventory startingBag() {
    Inventory inventory;
    inventory.setItems({bagItem("a", "herb", 2, 3), bagItem("b", "ore", 5), bagItem("t", "pick", 1, 7, 50),
                        bagItem("c", "herb", 1, 9)});
    return inventory;
}

// Order of the rules the table shows: a matching entry id merges into that entry and keeps its
// cell (a: 2+4=6 at 3). Otherwise the same cell and item_id merge (c: 1+4=5). Otherwise the entry
// is appended. Tools never merge, and a tool whose id is already present is dropped. With no cell,
// a non-tool merges into the first stack of its item_id in bag order.
TEST(Inventory, AddItemMergeRules) {
    struct Case {
        const char* name;
        InventoryItem added;
        const char* expected;
    } cases[] = {
        {"same id merges even from another cell", bagItem("a", "herb", 4, 20),
         "a:herb:6@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
        {"same cell and item merges", bagItem("new", "herb", 4, 9), "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:5@9"},
        {"same cell, other item appends", bagItem("new", "ore", 4, 9),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9 new:ore:4@9"},
        {"free cell appends", bagItem("new", "herb", 4, 11),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9 new:herb:4@11"},
        {"tool already present is not added", bagItem("t", "pick", 1, std::nullopt, 50),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
        {"new tool appends", bagItem("t2", "pick", 1, std::nullopt, 50),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9 t2:pick:1"},
        {"no cell merges into the first stack of the item", bagItem("new", "herb", 4),
         "a:herb:6@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
        {"no cell never merges into a tool", bagItem("new", "pick", 1),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9 new:pick:1"},
        {"no cell, unknown item appends", bagItem("new", "gem", 1),
         "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9 new:gem:1"},
    };
    // Each case starts from a new bag, so cases cannot affect one another.
    for (const Case& c : cases) {
        Inventory inventory = startingBag();
        const std::int32_t before = inventory.changeCount();
        inventory.addItem(c.added);
        EXPECT_EQ(bag(inventory), c.expected) << c.name;
        // changeCount rises by exactly one for every addItem call, including the "tool already
        // present" case that leaves the bag unchanged.
        EXPECT_EQ(inventory.changeCount(), before + 1) << c.name;
    }
}

// Merging saturates at the int64 limits instead of overflowing. kMax-1 plus 5 stops at kMax, and
// kMin+1 plus -5 stops at kMin. Both added entries have no cell, so they merge into the first
// stack of their item.
TEST(Inventory, MergedQuantitiesHoldAtTheInt64Range) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    Inventory inventory;
    inventory.setItems({bagItem("a", "herb", kMax - 1), bagItem("b", "ore", kMin + 1)});
    inventory.addItem(bagItem("x", "herb", 5));
    inventory.addItem(bagItem("y", "ore", -5));
    EXPECT_EQ(inventory.items()[0].quantity, kMax);
    EXPECT_EQ(inventory.items()[1].quantity, kMin);
}

// A stack whose quantity reaches zero or less is removed, and asking for more than it holds (99)
// removes it too. Zero, negative and int64-minimum amounts leave the stack unchanged, yet still
// return true because the id was found.
TEST(Inventory, RemoveQuantity) {
    struct Case {
        const char* id;
        std::int64_t quantity;
        bool found;
        const char* expected;
    } cases[] = {
        {"b", 2, true, "a:herb:2@3 b:ore:3 t:pick:1@7 c:herb:1@9"},
        {"b", 5, true, "a:herb:2@3 t:pick:1@7 c:herb:1@9"},
        {"b", 99, true, "a:herb:2@3 t:pick:1@7 c:herb:1@9"},
        {"b", 0, true, "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
        {"b", -4, true, "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9"},  // never grows the stack
        {"b", std::numeric_limits<std::int64_t>::min(), true, "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
        {"zz", 1, false, "a:herb:2@3 b:ore:5 t:pick:1@7 c:herb:1@9"},
    };
    for (const Case& c : cases) {
        Inventory inventory = startingBag();
        const std::int32_t before = inventory.changeCount();
        EXPECT_EQ(inventory.removeQuantity(c.id, c.quantity), c.found) << c.id << " " << c.quantity;
        EXPECT_EQ(bag(inventory), c.expected) << c.id << " " << c.quantity;
        // The count rises whenever the id is found, even when the quantity did not change, and
        // stays put for an unknown id.
        EXPECT_EQ(inventory.changeCount(), before + (c.found ? 1 : 0)) << c.id << " " << c.quantity;
    }

    // With two entries sharing id "d", only the first is acted on. Taking all 3 removes it and
    // leaves the one in cell 2.
    Inventory duplicates;
    duplicates.setItems({bagItem("d", "herb", 3, 1), bagItem("d", "herb", 3, 2)});
    duplicates.removeQuantity("d", 3);
    EXPECT_EQ(bag(duplicates), "d:herb:3@2");
}

TEST(Inventory, SlotMoves) {
    Inventory inventory;
    inventory.setItems({bagItem("a", "herb", 1, 3), bagItem("b", "ore", 1), bagItem("a", "herb", 1, 4)});
    const std::int32_t before = inventory.changeCount();

    // A call that changes nothing returns false and leaves the count alone: "b" is already off the
    // grid, "zz" is unknown, and the move list is empty.
    EXPECT_FALSE(inventory.applySlotMoves({{"b", std::nullopt}, {"zz", 5}}));
    EXPECT_FALSE(inventory.applySlotMoves({}));
    EXPECT_EQ(inventory.changeCount(), before);

    // Every entry with the id moves; a move without a position takes the entry off the grid.
    EXPECT_TRUE(inventory.applySlotMoves({{"a", 0}, {"b", 199}}));
    EXPECT_EQ(bag(inventory), "a:herb:1@0 b:ore:1@199 a:herb:1@0");
    // One changing call adds one to the count, however many entries it moved.
    EXPECT_EQ(inventory.changeCount(), before + 1);
    // "b" is already at 199, but the call still returns true because the "a" entries changed.
    EXPECT_TRUE(inventory.applySlotMoves({{"a", std::nullopt}, {"b", 199}}));
    EXPECT_EQ(bag(inventory), "a:herb:1 b:ore:1@199 a:herb:1");
    EXPECT_EQ(inventory.changeCount(), before + 2);
}

TEST(Inventory, EquipmentAndToolUses) {
    Inventory inventory;
    EquipmentSlot pick;
    pick.id = "t";
    pick.item_id = "pick";
    pick.uses_remaining = 10;
    pick.item.max_uses = 50;

    // The first equip takes a new Inventory's count from 0 to 1.
    inventory.setEquipmentSlot("main_hand", pick);
    EXPECT_EQ(inventory.changeCount(), 1);
    ASSERT_NE(inventory.findEquipped("main_hand"), nullptr);
    EXPECT_EQ(inventory.findEquipped("main_hand")->id, "t");
    // Slot lookup needs the exact name, so a prefix such as "main" finds nothing.
    EXPECT_EQ(inventory.findEquipped("main"), nullptr);

    // The cases run in order on the same slot. The count rises only when uses or max_uses actually
    // change. A nullopt max_uses keeps the current maximum, so (10, nullopt) and (10, 50) change
    // nothing, and the second (9, 60) repeats the state already set.
    struct Case {
        std::int64_t uses;
        std::optional<std::int64_t> maxUses;
        bool changes;
    } cases[] = {
        {10, std::nullopt, false}, {10, 50, false}, {9, std::nullopt, true}, {9, 60, true}, {9, 60, false},
    };
    for (const Case& c : cases) {
        const std::int32_t before = inventory.changeCount();
        // setToolUses returns true for any equipped slot, even when it changes nothing.
        EXPECT_TRUE(inventory.setToolUses("main_hand", c.uses, c.maxUses));
        EXPECT_EQ(inventory.changeCount(), before + (c.changes ? 1 : 0)) << c.uses;
        EXPECT_EQ(inventory.findEquipped("main_hand")->uses_remaining, c.uses);
    }
    // The maximum set by the (9, 60) case survives the later call that passed the same values.
    EXPECT_EQ(inventory.findEquipped("main_hand")->item.max_uses, 60);

    // An equipped item whose uses were never told takes the first value as a change.
    EquipmentSlot hammer;
    hammer.item_id = "hammer";
    inventory.setEquipmentSlot("off_hand", hammer);
    const std::int32_t before = inventory.changeCount();
    EXPECT_TRUE(inventory.setToolUses("off_hand", 0, std::nullopt));
    EXPECT_EQ(inventory.changeCount(), before + 1);
    // A slot with nothing equipped gives false and no count change.
    EXPECT_FALSE(inventory.setToolUses("head", 1, 2));
    EXPECT_EQ(inventory.changeCount(), before + 1);

    // Equipping over a slot replaces every field of it.
    EquipmentSlot sword;
    sword.id = "s";
    sword.item_id = "sword";
    inventory.setEquipmentSlot("main_hand", sword);
    EXPECT_EQ(inventory.findEquipped("main_hand")->item_id, "sword");
    EXPECT_FALSE(inventory.findEquipped("main_hand")->uses_remaining.has_value());
    EXPECT_FALSE(inventory.findEquipped("main_hand")->item.max_uses.has_value());
    // The map now holds main_hand and off_hand; replacing main_hand added no third entry.
    EXPECT_EQ(inventory.equipment().size(), 2u);

    const std::int32_t beforeClear = inventory.changeCount();
    // clearEquipmentSlot returns how many slots it removed, 0 or 1, and raises the count only when
    // it removed one.
    EXPECT_EQ(inventory.clearEquipmentSlot("head"), 0u);
    EXPECT_EQ(inventory.changeCount(), beforeClear);
    EXPECT_EQ(inventory.clearEquipmentSlot("main_hand"), 1u);
    EXPECT_EQ(inventory.changeCount(), beforeClear + 1);
    EXPECT_EQ(inventory.findEquipped("main_hand"), nullptr);
}

// setItems replaces only the bag and keeps equipment, and it raises the count even for an empty
// list. replace swaps both bag and equipment for one count step.
TEST(Inventory, SetItemsKeepsEquipmentReplaceTakesBoth) {
    Inventory inventory;
    // The aggregate fields are, in order, id, item_id, uses_remaining and the item definition.
    inventory.setEquipmentSlot("head", EquipmentSlot{"h", "cap", std::nullopt, {}});
    inventory.setItems({bagItem("a", "herb", 1)});
    EXPECT_EQ(inventory.changeCount(), 2);
    EXPECT_NE(inventory.findEquipped("head"), nullptr);
    inventory.setItems({});
    EXPECT_EQ(inventory.changeCount(), 3);
    EXPECT_TRUE(inventory.items().empty());

    inventory.replace({bagItem("b", "ore", 2)}, {{"chest", EquipmentSlot{"c", "mail", 3, {}}}});
    EXPECT_EQ(inventory.changeCount(), 4);
    EXPECT_EQ(bag(inventory), "b:ore:2");
    EXPECT_EQ(inventory.findEquipped("head"), nullptr);
    EXPECT_NE(inventory.findEquipped("chest"), nullptr);

    // findInventoryItem returns a pointer into the items vector itself, not into a copy.
    EXPECT_EQ(findInventoryItem(inventory.items(), "b"), &inventory.items()[0]);
    EXPECT_EQ(findInventoryItem(inventory.items(), "ore"), nullptr);  // by entry id, not item id
}

// An "accessory" item fits only accessory_1 and accessory_2. Other kinds need the exact,
// case-sensitive slot name. Stackable items and an empty kind fit nowhere. isEquippable holds
// exactly when the kind is non-empty and the item is not stackable.
TEST(ItemDef, SlotRules) {
    struct Case {
        const char* slotKind;
        bool stackable;
        const char* slotName;
        bool fits;
    } cases[] = {
        {"accessory", false, "accessory_1", true}, {"accessory", false, "accessory_2", true},
        {"accessory", false, "accessory", false},  {"accessory", false, "accessory_3", false},
        {"head", false, "head", true},             {"head", false, "Head", false},
        {"head", false, "chest", false},           {"head", true, "head", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        ItemDef item;
        item.equipment_slot = c.slotKind;
        item.is_stackable = c.stackable;
        EXPECT_EQ(item.fitsSlot(c.slotName), c.fits) << c.slotKind << " in " << c.slotName;
        EXPECT_EQ(item.isEquippable(), !std::string(c.slotKind).empty() && !c.stackable) << c.slotKind;
    }
    ItemDef potion;
    potion.type = "consumable";
    EXPECT_TRUE(potion.isConsumable());
    // The type check is case-sensitive.
    potion.type = "Consumable";
    EXPECT_FALSE(potion.isConsumable());
}

TEST(ItemDef, ReadsBonusLinesInTableOrder) {
    // A zero bonus makes no line and "3" counts as a number. Lines follow the reader's own table,
    // not the JSON order, so dexterity comes before weapon power. A null value leaves the field
    // unset.
    const auto item = readItemDef(json::parse(R"({"weapon_power": -2, "bonus_str": 0, "bonus_dex": "3", "value": null})"));
    ASSERT_TRUE(item.has_value()) << item.error();
    EXPECT_EQ(item->bonus_lines, (std::vector<std::string>{"Dexterity +3", "Weapon power -2"}));
    EXPECT_FALSE(item->value.has_value());
    const auto wrongValue = readItemDef(json::parse(R"({"value": [1]})"));
    EXPECT_EQ(testsupport::errorOf(wrongValue), "field 'value' has the wrong type");
    EXPECT_EQ(testsupport::errorOf(readItemDef(json::parse("[]"))), "item is not an object");
}

// From the cases: a missing quantity reads as 1, and "3" reads as 3. A decimal such as 2.9 is
// truncated to 2, and a boolean is refused. A missing or empty item_id falls back to the nested
// item's id, while an explicit item_id wins. An empty id counts as missing, and errors from the
// nested item carry an "item: " prefix.
TEST(InventoryItem, ReaderCases) {
    struct Case {
        const char* json;
        const char* error;  // empty: reads
        std::int64_t quantity;
        const char* itemId;
    } cases[] = {
        {R"({"id": "e"})", "", 1, ""},
        {R"({"id": "e", "quantity": "3"})", "", 3, ""},
        {R"({"id": "e", "quantity": 2.9})", "", 2, ""},
        {R"({"id": "e", "quantity": true})", "field 'quantity' has the wrong type", 0, ""},
        {R"({"id": "e", "item": {"id": "sword"}})", "", 1, "sword"},
        {R"({"id": "e", "item_id": "", "item": {"id": "sword"}})", "", 1, "sword"},
        {R"({"id": "e", "item_id": "axe", "item": {"id": "sword"}})", "", 1, "axe"},
        {R"({"id": ""})", "missing 'id'", 0, ""},
        {R"({"id": "e", "item": {"value": "x"}})", "item: field 'value' has the wrong type", 0, ""},
        {R"("e")", "inventory item is not an object", 0, ""},
    };
    for (const Case& c : cases) {
        const auto item = readInventoryItem(json::parse(c.json));
        // An empty error string marks a case that must read.
        if (*c.error != '\0') {
            // A read that unexpectedly succeeds is compared as "read", so the failure message
            // shows it.
            EXPECT_EQ(item.has_value() ? std::string("read") : item.error(), c.error) << c.json;
            continue;
        }
        ASSERT_TRUE(item.has_value()) << c.json << ": " << item.error();
        EXPECT_EQ(item->quantity, c.quantity) << c.json;
        EXPECT_EQ(item->item_id, c.itemId) << c.json;
    }

    // The array reader prefixes each error with the name it was given and the index; entry 2 lacks
    // an id.
    const auto list = readInventoryItemArray(json::parse(R"([{"id": "a"}, {"id": "b"}, {"quantity": 1}])"), "inventory_items");
    EXPECT_EQ(testsupport::errorOf(list), "inventory_items[2]: missing 'id'");
    const json holder = json::parse(R"({"inventory_items": [{"id": "a"}, {"id": "b"}, {}]})");
    // ObjectReader records the error instead of returning it, and the optional array comes back
    // empty. The field name is prefixed again, so "inventory_items" appears twice in the text.
    ObjectReader reader(holder, "character");
    EXPECT_TRUE(reader.optionalInventoryItemArray("inventory_items").empty());
    ASSERT_TRUE(reader.hasError());
    EXPECT_EQ(reader.error(), "inventory_items: inventory_items[2]: missing 'id'");
}

TEST(EquipmentSlot, Reader) {
    // The slot id may be missing and reads as empty. item_id comes from the nested item, and "4"
    // is accepted for uses_remaining.
    const auto slot = readEquipmentSlot(json::parse(R"({"uses_remaining": "4", "item": {"id": "pick", "max_uses": 9}})"));
    ASSERT_TRUE(slot.has_value()) << slot.error();
    EXPECT_EQ(slot->id, "");
    EXPECT_EQ(slot->item_id, "pick");
    EXPECT_EQ(slot->uses_remaining, 4);
    EXPECT_EQ(slot->item.max_uses, 9);
    // error() is called directly, so this line depends on the read failing.
    EXPECT_EQ(readEquipmentSlot(json::parse(R"({"uses_remaining": {}})")).error(), "field 'uses_remaining' has the wrong type");
    EXPECT_EQ(testsupport::errorOf(readEquipmentSlot(json::parse("5"))), "equipment slot is not an object");
}

}  // namespace
}  // namespace talmire::game
