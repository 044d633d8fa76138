/*
 * Builds the test world by applying a fixed series of named results, each from JSON text. The
 * sprite sheets come first, then the own character with its zone, the zones, characters,
 * abilities, zone items and objects, a smithing station with a recipe, quests, faction standing
 * and a guild. The codes the constructor's calls return are ignored.
 */
#include "WorldTestSupport.h"

namespace talmire::game::testing {

BootstrappedWorld::BootstrappedWorld() {
    // The sheets go in before any character names the hero sheet.
    apply("resultSpritesheetRegistry", kSheets);
    // The own character, "me" in z1, is set before the character list that holds its full record.
    apply("resultWorldState_MyCharacter", R"({"character_id":"me","zone_id":"z1"})");
    apply("resultWorldState_Zones", R"([{"id":"z1","name":"Vale"},{"id":"z2","name":"Hills"}])");
    apply("resultWorldState_Characters", R"([
      {"id":"me","type":"player","vital_hp":100,"vital_hp_max":100,"vital_mp":50,"vital_mp_max":60,
       "vital_sp":40,"vital_sp_max":70,"spritesheet":{"id":"hero","selected":"idle_down"},
       "inventory_items":[{"id":"i1","item_id":"ore","quantity":5}],
       "equipment":{"main_hand":{"id":"e1","item_id":"pick","uses_remaining":10}},
       "ability_slots":[{"slot":1,"ability_id":"a1"}]},
      {"id":"orc","type":"npc_monster","vital_hp":50,"x":100,"y":0,"spritesheet":{"id":"hero","selected":"idle_down"}},
      {"id":"shop","type":"npc_merchant","vital_hp":10,"x":-100,"y":0}
    ])");
    apply("resultWorldState_Abilities", R"([
      {"id":"a1","name":"Fireball","is_spell":true,"cooldown_ms":5000,"spell_cast_duration":1000,"cost_vital_mp":5},
      {"id":"m1","name":"Slash","is_melee":true,"melee_hit_delay_ms":300}
    ])");
    apply("resultWorldState_ZoneItems", R"([{"id":"zi1","item_id":"ore","x":50,"y":50}])");
    apply("resultWorldState_ZoneObjects", R"([{"id":"zo1","type":"object","name":"Market Board"}])");
    apply("resultWorldState_SmithingStations", R"({"stations":[{"id":"anvil1","zone_id":"z1","x":20,"y":20}],
      "knownRecipes":[{"recipe_id":"r1","name":"Nail"}]})");
    apply("resultWorldState_Quests", R"({"player_quests":[{"quest_id":"q1","status":"active"}],
      "quest_definitions":[{"id":"q1","title":"First"}],"quest_markers":{"orc":"available"}})");
    apply("resultFactionStanding", R"({"scale":{"min_standing":-100,"max_standing":100,
      "hostile_at_or_below":-50,"allied_at_or_above":50},"factions":[{"id":"f1","name":"Guards","standing":0}]})");
    apply("resultGuildInfo", R"({"guild_id":"g1","name":"Oak","tag":"OAK","motd":"","rank_id":0})");
}

ApplyCode BootstrappedWorld::apply(std::string_view name, std::string_view text, bool asText) {
    // With asText the text is not parsed here but wrapped whole as a JSON string.
    if (asText) return world.apply(name, core::json(std::string(text)));
    // json::parse throws on malformed text, so every literal given this way must be valid JSON.
    return world.apply(name, core::json::parse(text));
}

}  // namespace talmire::game::testing
