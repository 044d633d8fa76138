/*
 * Exercises the JSON readers for characters, positions, vitals and inventory items. It pins down
 * which values are coerced from strings or numbers, which defaults fill absent or null members,
 * which members are ignored for some character types, and the exact error texts. Each reader
 * returns an expected-like result. A nested failure carries prefixes that name the member or array
 * index where reading stopped, such as "layered_appearance: layers: layers[2]: ".
 */
#include "game/world/Character.h"

#include <gtest/gtest.h>

#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

// The record mixes types on purpose: numeric ids become text, numeric strings become numbers, and
// an unknown member is ignored.
TEST(Character, ReadsTheRecord) {
    const auto c = readCharacter(json::parse(R"({
        "id": 42, "name": "Ann", "type": "npc_merchant", "disposition": "friendly", "zone_id": "z1",
        "zone_channel": "3", "x": 1.5, "y": "2", "vital_hp": 150, "vital_hp_max": 100, "is_dead": 0,
        "stat_str": 5, "effective_stat_str": 7.5, "skill_mining": 12.9,
        "equipment_bonuses": {"skill_mining": 12.9, "armor": 3, "stat_dex": 1},
        "total_armor": 9, "spritesheet_id": "top", "spritesheet": {"id": "", "selected": "idle_down"},
        "is_layered": true, "layered_appearance": {"body": "b1", "hair": "", "layers": [{"slot": "head", "key": "k"}],
                                                    "hides": {"hair": "true"}},
        "character_speed": "9.5",
        "inventory_items": [{"id": "i1"}, {"quantity": 2}, {"id": "i3", "quantity": 4}],
        "equipment": {"main_hand": {"hit_sound_playlist_id": "swords"}},
        "hit_sound_playlist_id": 7, "death_sound_playlist_id": "death",
        "mounted": "1", "mount_ride_layers": {"meta": "m", "saddle": "s", "bridle": "b", "reins": "r", "front": "f"},
        "guild_tag": 7, "unknown": [1, 2]})"));
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(c->id, "42");
    EXPECT_EQ(c->zone_channel, 3);
    EXPECT_EQ(c->y, 2);
    // 150 is above vital_hp_max of 100 and is kept as read.
    EXPECT_EQ(c->vital_hp, 150);  // not clamped
    EXPECT_EQ(c->stats.stat_str, 5);
    EXPECT_EQ(c->effective_stats.stat_str, 7.5);
    // The slot filled by skill_mining drops the fraction, 12.9 to 12, while the equipment bonus
    // for the same skill keeps 12.9.
    EXPECT_EQ(c->skills[4], 12);
    EXPECT_EQ(c->equipment_bonuses.skills[4], 12.9);
    EXPECT_EQ(c->equipment_bonuses.armor, 3);
    EXPECT_EQ(c->equipment_bonuses.stats.stat_dex, 1);
    // The top-level spritesheet_id "top" wins over the nested empty id, and with no step given,
    // animation_step defaults to 1.
    EXPECT_EQ(c->spritesheet_id, "top");
    EXPECT_EQ(c->spritesheet_selected, "idle_down");
    EXPECT_EQ(c->animation_step, 1);
    ASSERT_TRUE(c->layered_appearance.has_value());
    // An empty hair string is kept as present but empty, not as absent, and the string "true"
    // under hides counts as true.
    EXPECT_EQ(c->layered_appearance->hair, std::optional<std::string>(""));
    EXPECT_TRUE(c->layered_appearance->hidesHair);
    // The layer's third member defaults to empty when the JSON gives only slot and key.
    EXPECT_EQ(c->layered_appearance->layers, (std::vector<AppearanceLayer>{{"head", "k", ""}}));
    EXPECT_EQ(c->character_speed, 9.5);
    // For an npc_merchant, inventory_items fill merchant_items; of the three entries, the one
    // without an id is dropped, leaving i1 and i3 with quantity 4.
    ASSERT_EQ(c->merchant_items.size(), 2u);
    EXPECT_EQ(c->merchant_items[0].id, "i1");
    EXPECT_EQ(c->merchant_items[1].quantity, 4);
    EXPECT_EQ(c->main_hand_hit_sound_playlist_id, "swords");
    // The numeric playlist id 7 reads as empty, while the numeric guild_tag 7 below reads as "7".
    EXPECT_EQ(c->hit_sound_playlist_id, "");
    EXPECT_EQ(c->death_sound_playlist_id, "death");
    EXPECT_TRUE(c->mounted);
    EXPECT_EQ(c->mount_ride_layers, (MountRideLayers{"m", "s", "b", "r", "f", ""}));
    EXPECT_EQ(c->guild_tag, "7");
}

// For an npc_guard, inventory_items are ignored, a null speed falls back to 7.0, the nested
// spritesheet id is used, and ride layers with an empty front read as all defaults.
TEST(Character, DefaultsAndIgnoredMembers) {
    const auto c = readCharacter(json::parse(R"({"id": "a", "type": "npc_guard", "character_speed": null,
        "inventory_items": [{"id": "x"}], "spritesheet": {"id": "s", "animation_step": 4},
        "mount_ride_layers": {"meta": "m", "saddle": "s", "bridle": "b", "reins": "r", "front": ""}})"));
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(c->character_speed, 7.0);
    EXPECT_TRUE(c->merchant_items.empty());
    EXPECT_EQ(c->spritesheet_id, "s");
    EXPECT_EQ(c->animation_step, 4);
    EXPECT_FALSE(c->layered_appearance.has_value());
    EXPECT_EQ(c->mount_ride_layers, MountRideLayers{});
}

// Each input holds one faulty member, or one that is reported first. "1 " with a trailing space
// and "1.5" for a skill are both rejected. With guild_tag 1.5 and mounted "x", the error names
// mounted.
TEST(Character, ErrorTexts) {
    struct Case { const char* json; const char* error; } cases[] = {
        {R"("id")", "character is not an object"},
        {R"({"id": ""})", "missing 'id'"},
        {R"({"id": "a", "character_speed": true})", "field 'character_speed' has the wrong type"},
        {R"({"id": "a", "x": "1 ", "y": []})", "field 'x' has the wrong type"},
        {R"({"id": "a", "effective_stat_cha": {}})", "field 'effective_stat_cha' has the wrong type"},
        {R"({"id": "a", "skill_cooking": "1.5"})", "field 'skill_cooking' has the wrong type"},
        {R"({"id": "a", "equipment_bonuses": {"armor": "x"}})", "equipment_bonuses: field 'armor' has the wrong type"},
        {R"({"id": "a", "equipment_bonuses": 3})", "equipment_bonuses: equipment_bonuses is not an object"},
        {R"({"id": "a", "spritesheet": []})", "spritesheet: spritesheet is not an object"},
        {R"({"id": "a", "spritesheet": {"animation_step": "one"}})", "spritesheet: field 'animation_step' has the wrong type"},
        {R"({"id": "a", "layered_appearance": {}})", "layered_appearance: missing 'body'"},
        {R"({"id": "a", "layered_appearance": {"body": "b", "hides": "all"}})",
         "layered_appearance: hides: hides is not an object"},
        {R"({"id": "a", "layered_appearance": {"body": "b", "layers": [{"key": "a"}, {"key": "b"}, {"slot": "c"}]}})",
         "layered_appearance: layers: layers[2]: missing 'key'"},
        {R"({"id": "a", "layered_appearance": {"body": "b", "layers": [3]}})",
         "layered_appearance: layers: layers[0]: layer is not an object"},
        {R"({"id": "a", "is_dead": "no"})", "field 'is_dead' has the wrong type"},
        {R"({"id": "a", "guild_tag": 1.5, "mounted": "x"})", "field 'mounted' has the wrong type"},
    };
    for (const auto& c : cases) {
        const auto read = readCharacter(json::parse(c.json));
        // Asserted so that error() below is only read on a failed result.
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error(), c.error) << c.json;
    }
}

// readPayloadJson accepts the array either as parsed JSON or as a JSON string holding it; both
// give the same indexed error for the third element.
TEST(Character, ListAsValueOrText) {
    const char* text = R"([{"id": "a"}, {"id": "b"}, {"id": "c", "x": "east"}])";
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto list = readCharacterList(*readPayloadJson(payload));
        ASSERT_FALSE(list.has_value());
        EXPECT_EQ(list.error(), "characters[2]: field 'x' has the wrong type");
    }
    // An object that wraps the array under "characters" is not accepted.
    EXPECT_EQ(readCharacterList(json::parse(R"({"characters": []})")).error(), "characters is not an array");
    const auto two = readCharacterList(json::parse(R"([{"id": "a"}, {"id": 2}])"));
    ASSERT_TRUE(two.has_value());
    // The numeric id 2 is read as the text "2".
    EXPECT_EQ((*two)[1].id, "2");
}

TEST(Character, PositionAndVitals) {
    const auto position = readCharacterPosition(json::parse(R"({"character_id": "c", "x": 1, "y": "2", "reason": "warp"})"));
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->y, 2);
    EXPECT_EQ(position->reason, "warp");
    // errorOf is the test helper that pulls the error text out of a result.
    EXPECT_EQ(testsupport::errorOf(readCharacterPosition(json::parse("{}"))), "missing 'character_id'");
    EXPECT_EQ(testsupport::errorOf(readCharacterPosition(json::parse("[]"))), "position is not an object");

    // The string "5" coerces to 5, and the number 1 reads as true for regen.
    const auto vitals = readCharacterVitals(json::parse(R"([{"character_id": "c", "vital_hp": "5", "regen": 1}])"));
    ASSERT_TRUE(vitals.has_value());
    EXPECT_EQ((*vitals)[0].vital_hp, 5);
    EXPECT_TRUE((*vitals)[0].regen);
    // A null element is reported with its index, 1, under the "vitals" prefix.
    EXPECT_EQ(readCharacterVitals(json::parse(R"([{"character_id": "c"}, null])")).error(), "vitals[1]: vitals is not an object");
    EXPECT_EQ(testsupport::errorOf(readCharacterVitals(json::parse("{}"))), "vitals is not an array");
}

// item_id comes from the nested item's id, quantity defaults to 1, and a null uses_remaining stays
// absent.
TEST(InventoryItem, ReadsEntriesWithTheirDefinition) {
    const auto item = readInventoryItem(json::parse(R"({"id": "e1", "slot_index": 200, "uses_remaining": null,
        "item": {"id": "sword", "value": "12", "bonus_str": 2, "armor": -1, "max_uses": 3}})"));
    ASSERT_TRUE(item.has_value()) << item.error();
    EXPECT_EQ(item->item_id, "sword");
    EXPECT_EQ(item->quantity, 1);
    EXPECT_FALSE(item->slot_index.has_value());
    EXPECT_FALSE(item->uses_remaining.has_value());
    EXPECT_EQ(item->item.value, 12);
    EXPECT_EQ(item->item.max_uses, 3);
    // Bonus lines are built from the bonus members, here "Strength +2" first and then "Armor -1".
    EXPECT_EQ(item->item.bonus_lines, (std::vector<std::string>{"Strength +2", "Armor -1"}));
    // Slot indexes -1 and 200 read as absent, while 199 is kept.
    EXPECT_EQ(readInventoryItem(json::parse(R"({"id": "e1", "slot_index": -1})"))->slot_index, std::nullopt);
    EXPECT_EQ(readInventoryItem(json::parse(R"({"id": "e1", "slot_index": 199})"))->slot_index, 199);
    EXPECT_EQ(readInventoryItem(json::parse(R"({"id": "e1", "item": {"name": []}})")).error(),
              "item: field 'name' has the wrong type");
    // An item_id member does not stand in for the required id.
    EXPECT_EQ(readInventoryItem(json::parse(R"({"item_id": "x"})")).error(), "missing 'id'");
}

}  // namespace
}  // namespace talmire::game
