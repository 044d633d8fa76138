/*
 * Tests how result messages become on-screen notification lines, each a numeric kind plus text.
 * Messages are looked up by exact name in a table of fourteen rules. notificationLinesFor applies
 * a rule to a payload and the local character's id, and gives an empty list for names not in the
 * table or for payloads a rule cannot use. pickupLine and quantityLine build the shared "+N name"
 * texts, and combatText covers the separate evade pop-up.
 */
#include "game/world/ResultNotifications.h"

#include <gtest/gtest.h>

#include <set>

namespace talmire::game {
namespace {

using json = core::json;

// Joins lines as "kind:text|" so a whole result compares as one string, with "" meaning no lines.
std::string describe(const std::vector<NotificationLine>& lines) {
    std::string out;
    for (const NotificationLine& line : lines) out += std::to_string(line.kind) + ":" + line.text + "|";
    return out;
}

// resultCombatText is not a table name, so it gives no lines here and is left to combatText.
TEST(ResultNotificationsTest, TheTableHoldsFourteenNamesOnce) {
    std::set<std::string_view> names;
    for (const ResultNotification& row : resultNotifications()) names.insert(row.name);
    EXPECT_EQ(resultNotifications().size(), 14u);
    EXPECT_EQ(names.size(), 14u);
    EXPECT_TRUE(isNotificationResult("resultForageComplete"));
    EXPECT_FALSE(isNotificationResult("resultForage"));
    EXPECT_FALSE(isNotificationResult("resultForageCompleteX"));
    EXPECT_TRUE(notificationLinesFor("resultCombatText", json::object(), "me").empty());
}

// Missing or non-positive counts usually show as 1; quantityLine keeps negatives, so -2 shows as
// "+-2". Missing names fall back to "item", or "potion" for brews. For skills the stored value is
// a hundredth of a point, so 1230 shows as 12.3. A "skill_" prefix is dropped and underscores
// become spaces. Only the local character ("me") sees a cancelled craft.
TEST(ResultNotificationsTest, LinesOfEachRule) {
    struct Case {
        const char* name;
        const char* payload;
        const char* lines;  // kind:text| per line
    } cases[] = {
        {"resultCreateCharacterInventoryItem",
         R"([{"inventory_item":{"id":"i1","quantity":25,"item":{"id":"gold","name":"Gold","type":"currency"}}}])",
         "7:+25g|"},
        {"resultCreateCharacterInventoryItem",
         R"([{"inventory_item":{"id":"i2","quantity":0,"item":{"id":"ore","name":"Copper Ore"}}}])", "6:+1 Copper Ore|"},
        {"resultCreateCharacterInventoryItem", R"([{"inventory_item":{"id":"i3","quantity":2,"item":{"id":"x"}}}])",
         "6:+2 item|"},
        {"resultCreateCharacterInventoryItem", R"({"inventory_item":{"id":"i3"}})", ""},
        {"resultLootCorpseItemTaken",
         R"({"corpse_id":"c","inventory_item_id":"i","quantity":3,"item_type":"junk","item_name":"Fang"})", "6:+3 Fang|"},
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","quantity":3})", ""},
        {"resultAcceptQuest", R"({"quest_state":{"quest_id":"q1"},"quest_def":{"id":"q1","title":"Wolves"}})",
         "7:Quest accepted: Wolves|"},
        {"resultAcceptQuest", R"({"quest_def":{"id":"q1","title":"Wolves"}})", ""},
        {"resultTurnInQuest",
         R"({"quest_id":"q1","quest_title":"","rewards":[{"type":"gold","amount":5},{"type":"knowledge","id":"k"},
            {"type":"item","item_id":"x","amount":2},{"type":"gold","amount":7}]})",
         "7:+5g|7:+7g|"},
        {"resultTurnInQuest", R"({"quest_id":"q1","quest_title":"Wolves","rewards":[]})", "7:Quest complete: Wolves|"},
        {"resultSmeltComplete", R"({"output_name":"Iron Bar","quantity":2})", "8:+2 Iron Bar|"},
        {"resultSmithComplete", R"({"quantity":"x"})", "8:+1 item|"},
        {"resultCookComplete", R"({"output_name":[5],"quantity":-2})", "8:+-2 item|"},
        {"resultAlchemyBrewCollected", R"({"output_name":""})", "8:+1 potion|"},
        {"resultAlchemyBrewCollected", R"([1])", ""},
        {"resultFarmCropHarvested", R"({"quantity":0})", "8:+1 item|"},
        {"resultFarmCropHarvested", R"({"quantity":4,"item_name":"Turnip"})", "8:+4 Turnip|"},
        {"resultFarmCropMatured", R"("not read")", "8:Crop Ready|"},
        {"resultCraftCancelled", R"({"character_id":"me","action":"smelting"})", "9:Cancelled|"},
        {"resultCraftCancelled", R"({"character_id":"other","action":"smelting"})", ""},
        {"resultSkillGain", R"({"skill_name":"skill_animal_handling","skill_value":1230})", "10:+0.1 Animal handling (12.3)|"},
        {"resultSkillGain", R"({"skill_name":"skill_animal_handling","skill_value":1235})", ""},
        {"resultSkillGain", R"({"skill_name":"mining","skill_value":30})", "10:+0.1 Mining (0.3)|"},
        {"resultSkillGain", R"({"skill_name":"skill_mining","skill_value":0})", ""},
        {"resultSkillGain", R"({"skill_name":"skill_mining","skill_value":-10})", ""},
        {"resultMineHit", R"({"item_name":"Copper Ore","quantity":2})", "6:+2 Copper Ore|"},
        {"resultForageComplete", R"({})", "6:+1 item|"},
        {"resultForageComplete", R"(null)", ""},
    };
    // Every payload is parsed from text first, so non-object cases such as null or a bare string
    // reach the rules as those JSON types.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(notificationLinesFor(c.name, json::parse(c.payload), "me")), c.lines)
            << c.name << " " << c.payload;
    }
}

// pickupLine treats a non-positive quantity as 1 and gives currency the "g" form with kind 7; any
// other type gets kind 6 and the item name.
TEST(ResultNotificationsTest, PickupAndQuantityLines) {
    struct Pickup {
        std::int64_t quantity;
        const char* type;
        const char* expected;
        int kind;
    } pickups[] = {{25, "currency", "+25g", 7}, {0, "currency", "+1g", 7}, {-4, "", "+1 Rope", 6}, {3, "junk", "+3 Rope", 6}};
    for (const Pickup& p : pickups) {
        const NotificationLine line = pickupLine(p.quantity, p.type, "Rope");
        EXPECT_EQ(line.text, p.expected);
        EXPECT_EQ(line.kind, p.kind);
    }
    // The largest 64-bit integer comes out exactly, while 1e300, which no integer can hold, falls
    // back to 1.
    const NotificationLine big = quantityLine(json::parse(R"({"quantity":9223372036854775807,"n":"Ore"})"), "n", "item");
    EXPECT_EQ(big.text, "+9223372036854775807 Ore");
    EXPECT_EQ(quantityLine(json::parse(R"({"quantity":1e300})"), "n", "item").text, "+1 item");
}

// A pop-up needs an object payload with kind "evade" and a non-empty string character_id. Arrays
// and JSON text inside a string are refused, unlike the message readers.
TEST(ResultNotificationsTest, CombatTextIsOnlyAnEvadeOfANamedCharacter) {
    struct Case {
        const char* payload;
        bool shown;
    } cases[] = {
        {R"({"character_id":"npc-1","kind":"evade"})", true},  {R"({"character_id":"npc-1","kind":"crit"})", false},
        {R"({"character_id":"","kind":"evade"})", false},      {R"({"character_id":{},"kind":"evade"})", false},
        {R"({"kind":"evade"})", false},                        {R"([{"character_id":"npc-1","kind":"evade"}])", false},
        {R"("{\"character_id\":\"npc-1\",\"kind\":\"evade\"}")", false},
    };
    for (const Case& c : cases) {
        const auto text = combatText(json::parse(c.payload));
        ASSERT_EQ(text.has_value(), c.shown) << c.payload;
        if (!text) continue;
        EXPECT_EQ(text->characterId, "npc-1");
        EXPECT_EQ(text->kind, 11);
        EXPECT_EQ(text->text, "Evade");
    }
}

}  // namespace
}  // namespace talmire::game
