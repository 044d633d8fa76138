/*
 * Table tests for the free functions in ItemSlots. itemTooltipLines turns an ItemDef plus optional
 * remaining uses into tooltip lines, and the slot helpers map equipment slot keys to full labels
 * and to short empty-slot labels.
 */
#include "app/panels/ItemSlots.h"

#include <gtest/gtest.h>

#include "app/panels/EquipmentPanel.h"
#include "game/items/ItemDef.h"

namespace talmire::app {
namespace {

TEST(ItemSlots, TooltipLines) {
    game::ItemDef sword;
    sword.name = "Iron Sword";
    sword.type = "equipment";
    sword.equipment_slot = "main_hand";
    sword.bonus_lines = {"Strength +2", "Armor -1"};
    sword.max_uses = 10;

    game::ItemDef potion;
    potion.type = "consumable";
    potion.restore_hp = 50;
    potion.restore_mp = 0;
    potion.restore_sp = 5;

    game::ItemDef slotOnly;
    slotOnly.name = "Band";
    slotOnly.equipment_slot = "legs_feet";

    game::ItemDef bare;
    bare.name = "Pebble";

    // Each case holds a reference to one of the definitions above, so those locals must outlive
    // the table.
    struct Case {
        const char* what;
        const game::ItemDef& def;
        std::optional<std::int64_t> uses;
        std::vector<std::string> lines;
    } cases[] = {
        {"kind and slot, bonuses, uses left", sword, 3,
         {"Iron Sword", "Equipment, Main hand", "Strength +2", "Armor -1", "Uses 3/10"}},
        {"uses default to the maximum", sword, std::nullopt,
         {"Iron Sword", "Equipment, Main hand", "Strength +2", "Armor -1", "Uses 10/10"}},
        {"no name, restores above 0 only", potion, std::nullopt, {"Unknown item", "Consumable", "Restores 50 HP", "Restores 5 SP"}},
        {"a slot without a type has no comma", slotOnly, std::nullopt, {"Band", "Legs and feet"}},
        {"nothing but the name", bare, 4, {"Pebble"}},
    };
    // The expected lines give the order: name or "Unknown item", then kind and slot joined by a
    // comma, bonus lines, then uses as left/max. Restores of 0 are skipped, and the Pebble case
    // passes 4 uses and still gets only its name.
    for (const Case& c : cases) EXPECT_EQ(itemTooltipLines(c.def, c.uses), c.lines) << c.what;
}

TEST(ItemSlots, SlotLabels) {
    struct Case {
        const char* key;
        const char* label;
        const char* empty;
    } cases[] = {
        {"head", "Head", "Head"},
        {"chest", "Chest", "Chest"},
        {"legs_feet", "Legs and feet", "Legs"},
        {"main_hand", "Main hand", "Main"},
        {"off_hand", "Off hand", "Off"},
        {"accessory_1", "Accessory 1", "Acc 1"},
        {"accessory_2", "Accessory 2", "Acc 2"},
        {"appearance", "Appearance", "Look"},
        {"mount_deed", "Mount deed", "Mount deed"},
        {"", "", ""},
        {"_x", " x", " x"},
    };
    // The last two rows show that unlisted keys fall through to a plain conversion where
    // underscores become spaces, and an empty key yields empty labels.
    for (const Case& c : cases) {
        EXPECT_EQ(equipmentSlotLabel(c.key), c.label) << c.key;
        EXPECT_EQ(emptySlotLabel(c.key), c.empty) << c.key;
    }
    EXPECT_EQ(hideHelmLabel(true), "Hide helm: On");
    EXPECT_EQ(hideHelmLabel(false), "Hide helm: Off");
}

}  // namespace
}  // namespace talmire::app
