/*
 * Pins down, by exact expected strings, the player-facing text built from ability definitions:
 * skill display names, one-line effect descriptions, ordered tooltip lines, and the JSON bodies
 * for respawn, ability-bar saves and ability use. The tooltip cases build their expected
 * requirement line with skillDisplayName, so the two functions must agree. Payloads are compared
 * byte for byte, so key order, number format and string escaping are all part of what is checked.
 */
#include "game/combat/AbilityText.h"

#include <cmath>

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

using Lines = std::vector<std::string>;

// The prefix "skill_" is dropped only in that exact lowercase form. Underscores become spaces and
// a leading ASCII letter is capitalised. "skill" on its own keeps its letters, and an accented
// first letter is left unchanged.
TEST(AbilityText, SkillDisplayName) {
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"skill_divinity", "Divinity"},
        {"skill_two_handed", "Two handed"},
        {"skill_", ""},
        {"skill", "Skill"},
        {"Skill_magic", "Skill magic"},
        {"_x", " x"},
        {"herbalism", "Herbalism"},
        {"skill_éclat", "éclat"},
        {"", ""},
    };
    // Streaming the key names the failing row, since every case runs under one test.
    for (const auto& c : cases) EXPECT_EQ(skillDisplayName(c.key), c.name) << c.key;
}

// Percentages are the value times 100, rounded half away from zero: 0.125 gives 13, -0.125 gives
// -13 and lifesteal -0.005 gives -1. Milliseconds become seconds with trailing zeros dropped: 2500
// gives 2.5s and 750 gives 0.75s. Sentences are joined by ". " with no closing full stop. Types
// match case-sensitively, so "Slow" yields nothing, while the area sentence follows the radius
// alone, even for an unknown type such as "heal".
TEST(AbilityText, EffectDescription) {
    // With NaN lifesteal and radius, the expected text keeps both sentences and prints the
    // percentage as "nan".
    const double nan = std::nan("");
    struct Case {
        const char* type;
        double value;
        std::int64_t duration;
        std::int64_t interval;
        const char* stat;
        double lifesteal;
        double radius;
        // An empty stat still leaves its place in the buff text, hence the double space in one
        // expected string; a stagger shows no value.
        const char* text;
    } cases[] = {
        {"slow", 0.3, 2000, 0, "", 0, 0, "Slows target by 30% for 2s"},
        {"slow", 0.125, 2500, 0, "", 0.25, 0, "Slows target by 13% for 2.5s. Heals for 25% of damage dealt"},
        {"slow", -0.125, 1000, 0, "", -0.005, 0, "Slows target by -13% for 1s. Heals for -1% of damage dealt"},
        {"dot", 4.5, 6000, 1500, "", 0, 0, "Burns for 4.5 dmg/1.5s for 6s"},
        {"buff", 10, 30000, 0, "armor", 0, 0, "+10 armor for 30s"},
        {"buff", 10, 30000, 0, "", 0, 0, "+10  for 30s"},
        {"stagger", 0, 750, 0, "", 0, 3, "Staggers target for 0.75s. Hits all nearby enemies around the target"},
        {"Slow", 0.3, 2000, 0, "", 0, 0, ""},
        {"", 0, 0, 0, "", 0, 0, ""},
        {"heal", 5, 1000, 0, "", 0, 2, "Hits all nearby enemies around the target"},
        {"", 0, 0, 0, "", nan, nan, "Heals for nan% of damage dealt. Hits all nearby enemies around the target"},
    };
    for (const auto& c : cases) {
        AbilityDef a;
        a.effect_type = c.type;
        a.effect_value = c.value;
        a.effect_duration_ms = c.duration;
        a.effect_interval_ms = c.interval;
        a.effect_stat = c.stat;
        a.lifesteal_percent = c.lifesteal;
        a.spell_hit_radius = c.radius;
        EXPECT_EQ(effectDescription(a), c.text) << c.type;
    }
}

// smite fixes the line order: description, cost, scaling, effect, requirement. A zero cost (MP
// here) is left out of the cost line. The requirement and the player's skill show in hundredths
// with two decimals, so 1000 reads 10.00 and 1234.5 reads 12.35.
TEST(AbilityText, TooltipLines) {
    AbilityDef smite;
    smite.description = "A holy strike.";
    smite.cost_vital_hp = 5;
    smite.cost_vital_sp = 2.5;
    smite.skill_type = "skill_divinity";
    smite.skill_req = 1000;
    smite.spell_hit_damage_min = 3;
    smite.effect_type = "stagger";
    smite.effect_duration_ms = 1000;
    EXPECT_EQ(abilityTooltip(smite, 1234.5),
              (Lines{"A holy strike.", "Cost: HP: 5, SP: 2.5", "Scales with WIS", "Staggers target for 1s",
                     "Requires: Divinity 10.00 (yours: 12.35)"}));

    // With no skill type there is no requirement line despite skill_req 500, and a negative HP
    // cost gives no cost line, so nothing is shown.
    AbilityDef bare;
    bare.cost_vital_hp = -1;
    bare.skill_req = 500;
    EXPECT_EQ(abilityTooltip(bare, 0), Lines{});

    // Divinity scales with WIS for damage or healing, melee or not. Wizardry scales with INT only
    // for damage, and swords with STR + weapon only for melee damage. With neither damage nor heal
    // there is no scaling line.
    struct Case {
        const char* skill;
        bool melee;
        double damage;
        double heal;
        const char* line;  // the scaling line, empty for none
    } cases[] = {
        {"skill_divinity", false, 0, 4, "Scales with WIS"},
        {"skill_divinity", true, 4, 0, "Scales with WIS"},
        {"skill_wizardry", false, 4, 0, "Scales with INT"},
        {"skill_wizardry", false, 0, 4, ""},
        {"skill_wizardry", true, 0, 4, ""},
        {"skill_swords", true, 4, 0, "Scales with STR + weapon"},
        {"skill_swords", false, 4, 0, ""},
        {"skill_divinity", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        AbilityDef a;
        a.skill_type = c.skill;
        a.is_melee = c.melee;
        a.spell_hit_damage_min = c.damage;
        a.spell_hit_heal_min = c.heal;
        a.cost_vital_mp = 7;
        const Lines lines = abilityTooltip(a, 0);
        Lines expected{"Cost: MP: 7"};
        // An empty string marks a case with no scaling line.
        if (*c.line != '\0') expected.push_back(c.line);
        // The requirement line appears even when skill_req is 0, as 0.00.
        expected.push_back("Requires: " + skillDisplayName(c.skill) + " 0.00 (yours: 0.00)");
        EXPECT_EQ(lines, expected) << c.skill << " " << c.melee << " " << c.damage << " " << c.heal;
    }
}

TEST(AbilityPayloads, ExactBytes) {
    EXPECT_EQ(respawnPayload("c-1"), R"({"character_id":"c-1"})");
    // Empty ids are skipped but still count toward the numbering, so slots are 1-based input
    // positions: a is 1, c"q is 3 and e is 5. The quote inside an id is escaped.
    EXPECT_EQ(saveAbilityBarPayload({"a", "", "c\"q", "", "e"}),
              R"({"ability_slots":[{"ability_id":"a","slot":1},{"ability_id":"c\"q","slot":3},{"ability_id":"e","slot":5}]})");
    EXPECT_EQ(saveAbilityBarPayload({}), R"({"ability_slots":[]})");
    // Whole-number coordinates keep ".0" (120 becomes 120.0), and 1e21 is written as 1e+21. An
    // empty recipient is sent as JSON null.
    EXPECT_EQ(useAbilityPayload("smite", {120, -4.25}, "npc-7"),
              R"({"ability":"smite","recipient_character_id":"npc-7","x":120.0,"y":-4.25})");
    EXPECT_EQ(useAbilityPayload("smite", {0.1, 1e21}, ""),
              R"({"ability":"smite","recipient_character_id":null,"x":0.1,"y":1e+21})");
    // Text from outside keeps valid UTF-8 and replaces invalid bytes.
    EXPECT_EQ(respawnPayload("h\xc3\xa9ro\xfe"), "{\"character_id\":\"h\xc3\xa9ro\xef\xbf\xbd\"}");
    // The invalid-byte replacement applies to every string field, both for a bad lead byte and for
    // a stray continuation byte.
    EXPECT_EQ(useAbilityPayload("\xc0", {1, 2}, "\x80"),
              "{\"ability\":\"\xef\xbf\xbd\",\"recipient_character_id\":\"\xef\xbf\xbd\",\"x\":1.0,\"y\":2.0}");
}

}  // namespace
}  // namespace talmire::game
