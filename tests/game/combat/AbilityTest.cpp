/*
 * Tests the JSON readers for ability payloads sent by the server, and the timing helpers that turn
 * an ability into delays. Each reader returns a result that either holds the value or an error
 * text naming the failing field, with the element index in front for lists. Loose types are
 * accepted, such as numbers given as strings and booleans given as 0, 1 or "true". Malformed
 * optional parts such as sounds, sprite sheets and particle configs read as absent without failing
 * the ability. Particle config texts are parsed only within a per-result byte budget kept by
 * ParticleTextBudget, and time sums saturate at the ends of the int64 range.
 */
#include "game/combat/Ability.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/records/SaturatingMath.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using json = core::json;

// Every reader failure text, each once, with the payload that makes it.
TEST(AbilityReaders, ErrorTexts) {
    // Each case names the reader to run, the payload text and the exact error expected. Among
    // them: an empty id counts as missing, a null ability_slots counts as missing, and a number
    // too large for an integer field has the wrong type. A UseAbility payload with a name but no
    // id is read as carrying a definition and fails with an "ability:" prefix.
    struct Case {
        const char* reader;
        const char* payload;
        const char* error;
    } cases[] = {
        {"ability", "[]", "ability is not an object"},
        {"ability", R"({"name":"Smite"})", "missing 'id'"},
        {"ability", R"({"id":""})", "missing 'id'"},
        {"ability", R"({"id":"a","name":{}})", "field 'name' has the wrong type"},
        {"ability", R"({"id":"a","skill_req":"lots"})", "field 'skill_req' has the wrong type"},
        {"ability", R"({"id":"a","spell_cast_duration":1.5e300})", "field 'spell_cast_duration' has the wrong type"},
        {"ability", R"({"id":"a","cooldown_ms":"soon"})", "field 'cooldown_ms' has the wrong type"},
        {"ability", R"({"id":"a","is_melee":"yes"})", "field 'is_melee' has the wrong type"},
        {"ability", R"({"id":"a","effect_type":true,"range":"far"})", "field 'range' has the wrong type"},
        {"abilities", R"({"id":"a"})", "abilities is not an array"},
        {"abilities", R"([{"id":"a"},{"id":"b"},{"name":"c"}])", "abilities[2]: missing 'id'"},
        {"abilities", R"([7])", "abilities[0]: ability is not an object"},
        {"knowledge", R"("none")", "knowledge is not an array"},
        {"knowledge", R"([{"ability_id":"a","is_ability":"maybe"}])",
         "knowledge[0]: field 'is_ability' has the wrong type"},
        {"knowledge", R"([null])", "knowledge[0]: knowledge is not an object"},
        {"slots", R"({"slot":1})", "ability_slots is not an array"},
        {"slots", R"([{"slot":6,"ability_id":"a"}])", "ability_slots[0]: slot 6 is outside 1..5"},
        {"slots", R"([{"slot":1,"ability_id":"a"},{"slot":0,"ability_id":"b"}])",
         "ability_slots[1]: slot 0 is outside 1..5"},
        {"slots", R"([{"slot":2}])", "ability_slots[0]: missing 'ability_id'"},
        {"slots", R"([{"slot":"two","ability_id":"a"}])", "ability_slots[0]: field 'slot' has the wrong type"},
        {"slots", R"([5])", "ability_slots[0]: ability slot is not an object"},
        {"save", R"("ok")", "SaveAbilityBar is not an object"},
        {"save", R"({"success":true})", "missing 'ability_slots'"},
        {"save", R"({"success":true,"ability_slots":null})", "missing 'ability_slots'"},
        {"save", R"({"success":true,"ability_slots":[{"slot":9,"ability_id":"a"}]})",
         "ability_slots[0]: slot 9 is outside 1..5"},
        {"save", R"({"success":"sure"})", "field 'success' has the wrong type"},
        {"cancel", R"({"refunded_ability_id":"a"})", "missing 'character_id'"},
        {"cancel", "null", "AbilityCancelled is not an object"},
        {"use", R"({"failed":""})", "empty 'failed'"},
        {"use", R"({"failed":false})", "field 'failed' has the wrong type"},
        {"use", R"({"failed":"x","stop_auto_attack":[]})", "field 'stop_auto_attack' has the wrong type"},
        {"use", R"({"ability_id":"a"})", "missing 'character_id'"},
        {"use", R"({"character_id":"c"})", "missing 'ability_id'"},
        {"use", R"({"character_id":"c","ability_id":"a","release_delay_ms":"late"})",
         "field 'release_delay_ms' has the wrong type"},
        {"use", R"({"character_id":"c","ability_id":"a","name":"Smite"})", "ability: missing 'id'"},
        {"use", R"({"character_id":"c","ability_id":"a","name":"Smite","id":"a","cost_vital_mp":"x"})",
         "ability: field 'cost_vital_mp' has the wrong type"},
        {"use", "7", "UseAbility is not an object"},
        {"respawn", R"({"character_id":"c"})", "Respawn is not a non-empty array"},
        {"respawn", "[]", "Respawn is not a non-empty array"},
        {"respawn", R"(["c"])", "Respawn is not an object"},
        {"respawn", R"([{"x":1}])", "missing 'character_id'"},
        {"respawn", R"([{"character_id":"c","vital_hp":"full"}])", "field 'vital_hp' has the wrong type"},
    };
    // Every case parses its payload text first, so each payload must be valid JSON.
    for (const auto& c : cases) {
        const json payload = json::parse(c.payload);
        const std::string reader = c.reader;
        // The "(read)" marker stays when a reader succeeds, so a payload that reads without error
        // fails the comparison with a visible text.
        std::string error = "(read)";
        // The generic lambda accepts any reader's result, since it needs only the bool test and
        // error().
        const auto note = [&](const auto& result) {
            if (!result) error = result.error();
        };
        // The reader names are distinct, so at most one of these calls runs per case.
        if (reader == "ability") note(readAbility(payload));
        if (reader == "abilities") note(readWorldStateAbilities(payload));
        if (reader == "knowledge") note(readWorldStateKnowledge(payload));
        if (reader == "slots") note(readAbilitySlots(payload));
        if (reader == "save") note(readSaveAbilityBar(payload));
        if (reader == "cancel") note(readAbilityCancelled(payload));
        if (reader == "use") note(readUseAbility(payload));
        if (reader == "respawn") note(readRespawn(payload));
        EXPECT_EQ(error, c.error) << c.reader << " " << c.payload;
    }
}

// The payload mixes loose types on purpose, and the unknown member is ignored.
TEST(AbilityReaders, FullDefinition) {
    const auto read = readAbility(json::parse(R"({
        "id": 17, "name": "smite", "title": "Smite", "description": "Strikes.", "image_icon": "i.webp",
        "skill_type": "skill_divinity", "skill_req": "1250", "range": 96.5, "spell_cast_duration": "1200",
        "melee_hit_delay_ms": 300.9, "cooldown_ms": 5000, "cost_vital_hp": 1, "cost_vital_mp": 2.5,
        "cost_vital_sp": 3, "is_melee": 1, "is_spell": "true", "is_repeat_melee1": "0", "is_target_character": true,
        "is_target_ground": false, "is_target_self": 0, "spell_hit_damage_min": 4, "spell_hit_heal_min": 5,
        "spell_hit_radius": 6, "effect_type": "slow", "effect_value": 0.3, "effect_duration_ms": 2000,
        "effect_interval_ms": 500, "effect_stat": "armor", "lifesteal_percent": 0.25,
        "spell_cast_sound": {"id": "s1", "file_path": "a.ogg", "is_loop": "1"},
        "spell_shoot_speed": 11.5, "spell_hit_duration": 700, "spell_particle_type": "holy",
        "effect_visual_type": "glow", "unknown": [1, 2]
    })"));
    ASSERT_TRUE(read.has_value()) << read.error();
    const AbilityDef& a = *read;
    // A numeric id is kept as its decimal text.
    EXPECT_EQ(a.id, "17");
    EXPECT_EQ(a.name, "smite");
    EXPECT_EQ(a.title, "Smite");
    EXPECT_EQ(a.description, "Strikes.");
    EXPECT_EQ(a.image_icon, "i.webp");
    EXPECT_EQ(a.skill_type, "skill_divinity");
    // The string "1250" reads as the integer 1250, and "1200" likewise for the cast duration.
    EXPECT_EQ(a.skill_req, 1250);
    EXPECT_EQ(a.range, 96.5);
    EXPECT_EQ(a.spell_cast_duration, 1200);
    // 300.9 for an integer field keeps only 300, dropping the fraction.
    EXPECT_EQ(a.melee_hit_delay_ms, 300);
    EXPECT_EQ(a.cooldown_ms, 5000);
    EXPECT_EQ(a.cost_vital_hp, 1);
    EXPECT_EQ(a.cost_vital_mp, 2.5);
    EXPECT_EQ(a.cost_vital_sp, 3);
    // 1 and "true" read as true, while "0", false and 0 read as false.
    EXPECT_TRUE(a.is_melee);
    EXPECT_TRUE(a.is_spell);
    EXPECT_FALSE(a.is_repeat_melee1);
    EXPECT_TRUE(a.is_target_character);
    EXPECT_FALSE(a.is_target_ground);
    EXPECT_FALSE(a.is_target_self);
    EXPECT_EQ(a.spell_hit_damage_min, 4);
    EXPECT_EQ(a.spell_hit_heal_min, 5);
    EXPECT_EQ(a.spell_hit_radius, 6);
    EXPECT_EQ(a.effect_type, "slow");
    EXPECT_EQ(a.effect_value, 0.3);
    EXPECT_EQ(a.effect_duration_ms, 2000);
    EXPECT_EQ(a.effect_interval_ms, 500);
    EXPECT_EQ(a.effect_stat, "armor");
    EXPECT_EQ(a.lifesteal_percent, 0.25);
    ASSERT_TRUE(a.spell_cast_sound.has_value());
    EXPECT_EQ(a.spell_cast_sound->id, "s1");
    EXPECT_EQ(a.spell_cast_sound->file_path, "a.ogg");
    EXPECT_TRUE(a.spell_cast_sound->is_loop);
    // Members missing from the payload leave their optionals empty.
    EXPECT_FALSE(a.spell_shoot_sound.has_value());
    EXPECT_EQ(a.spell_shoot_speed, 11.5);
    EXPECT_EQ(a.spell_hit_duration, 700);
    EXPECT_EQ(a.spell_particle_type, "holy");
    EXPECT_EQ(a.effect_visual_type, "glow");
    EXPECT_FALSE(a.spell_cast_spritesheet.has_value());
    EXPECT_FALSE(a.spell_particle_config.has_value());

    // Null and missing members take their defaults; null optionals stay absent.
    const auto bare = readAbility(json::parse(R"({"id":"a","name":null,"cooldown_ms":null,"melee_hit_delay_ms":null})"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->name, "");
    // A null optional number stays absent instead of becoming zero.
    EXPECT_FALSE(bare->cooldown_ms.has_value());
    EXPECT_FALSE(bare->melee_hit_delay_ms.has_value());
    EXPECT_FALSE(bare->is_melee);
}

TEST(AbilityReaders, MalformedSoundsAndSheetsReadAsAbsent) {
    const auto read = readAbility(json::parse(R"({
        "id": "a",
        "spell_cast_sound": {"id": "s1"},
        "spell_shoot_sound": {"id": [], "file_path": "b.ogg"},
        "spell_hit_sound": {"file_path": "c.ogg", "is_loop": "often"},
        "spell_cast_spritesheet": {"id": "sheet"},
        "spell_shoot_spritesheet": "sheet",
        "spell_particle_config": {"count": 5}
    })"));
    ASSERT_TRUE(read.has_value()) << read.error();
    // The cast sound has an id but no file_path, so it is absent.
    EXPECT_FALSE(read->spell_cast_sound.has_value());
    // A non-string id makes the whole sound absent, even with a file_path.
    EXPECT_FALSE(read->spell_shoot_sound.has_value());
    // The hit sound has no id and still reads, so file_path is what a sound needs.
    ASSERT_TRUE(read->spell_hit_sound.has_value());
    EXPECT_EQ(read->spell_hit_sound->file_path, "c.ogg");
    // An unreadable is_loop falls back to false without dropping the sound.
    EXPECT_FALSE(read->spell_hit_sound->is_loop);
    // A sheet without animations, and a sheet given as a plain string, both read as absent.
    EXPECT_FALSE(read->spell_cast_spritesheet.has_value());
    EXPECT_FALSE(read->spell_shoot_spritesheet.has_value());
    // The particle config is expected as JSON text inside a string, so an object member is absent.
    EXPECT_FALSE(read->spell_particle_config.has_value());
}

TEST(AbilityReaders, SpellSpritesheetNeedsAnimations) {
    const auto read = readAbility(json::parse(R"({
        "id": "a",
        "spell_hit_spritesheet": {"id": "burst", "animations": [{"title": "hit", "steps": [{"x": 0, "y": 0, "width": 32, "height": 32}]}]}
    })"));
    // A sheet with an id and one animation that has a title and steps reads in full.
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_TRUE(read->spell_hit_spritesheet.has_value());
    EXPECT_EQ(read->spell_hit_spritesheet->id, "burst");
    ASSERT_EQ(read->spell_hit_spritesheet->animations.size(), 1u);
    EXPECT_EQ(read->spell_hit_spritesheet->animations[0].title, "hit");

    // A sheet that fails its own reader reads as no sheet, and the ability still reads.
    const auto broken = readAbility(json::parse(R"({"id": "a", "spell_hit_spritesheet": {"animations": 5}})"));
    ASSERT_TRUE(broken.has_value()) << broken.error();
    // The ability itself still reads even though its sheet failed.
    EXPECT_FALSE(broken->spell_hit_spritesheet.has_value());
}

TEST(AbilityReaders, SpellParticleConfig) {
    // The config is placed as a string member, since the reader parses that text on its own.
    const auto configOf = [](const char* text) {
        json ability = {{"id", "a"}, {"spell_particle_config", text}};
        auto read = readAbility(ability);
        EXPECT_TRUE(read.has_value());
        return read ? read->spell_particle_config : std::nullopt;
    };
    // Without any stage keys the config is flat: staged stays false, and its members apply to all
    // three stages.
    auto flat = configOf(R"({"count": 5, "texture": "spark"})");
    ASSERT_TRUE(flat.has_value());
    EXPECT_FALSE(flat->staged);
    for (const auto* stage : {&flat->cast, &flat->trail, &flat->hit}) {
        EXPECT_EQ(stage->count, 5);
        EXPECT_EQ(stage->texture, "spark");
    }

    // Any stage key makes the config staged. A null stage and a missing stage both keep empty
    // members.
    auto staged = configOf(R"({"hit": {"count": 5}, "cast": null})");
    ASSERT_TRUE(staged.has_value());
    EXPECT_TRUE(staged->staged);
    EXPECT_EQ(staged->hit.count, 5);
    EXPECT_FALSE(staged->cast.count.has_value());
    EXPECT_FALSE(staged->trail.count.has_value());

    // A stage with a malformed member overrides nothing; the other stages keep theirs.
    auto badStage = configOf(R"({"hit": {"count": "many"}, "trail": {"count": 3}})");
    ASSERT_TRUE(badStage.has_value());
    EXPECT_FALSE(badStage->hit.count.has_value());
    EXPECT_EQ(badStage->trail.count, 3);
    // A stage that is not an object still marks the config as staged, yet sets nothing.
    auto notObject = configOf(R"({"hit": [1]})");
    ASSERT_TRUE(notObject.has_value());
    EXPECT_TRUE(notObject->staged);
    EXPECT_FALSE(notObject->hit.count.has_value());

    // Text that does not parse, or parses to something other than an object, gives no config.
    EXPECT_FALSE(configOf("not json").has_value());
    EXPECT_FALSE(configOf("[1, 2]").has_value());
    // An empty object is still a config, unstaged and with no members set.
    auto empty = configOf("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->staged);
}

// A configuration takes a few hundred bytes: a result's texts are parsed only while together
// they stay within its budget; the rest read as no configuration, unparsed, and are counted for
// the result's one warning. The readers themselves write nothing.
TEST(AbilityReaders, ParticleTextsPastTheResultsBudgetAreNoConfigurationAndAreNotParsed) {
    constexpr std::size_t kBudget = kMaxParticleTextBytesPerResult;
    // Trailing spaces are valid JSON whitespace, so each text parses as a count of 5 at exactly
    // the requested size. The size must be at least that of the base text.
    const auto padded = [](std::size_t bytes) {
        std::string text = R"({"count": 5})";
        return text + std::string(bytes - text.size(), ' ');
    };
    // The case "small ones after one left out" shows that a left-out text does not use up the
    // budget: the 300-byte texts still fit after the 70000-byte one was skipped.
    struct Case {
        const char* what;
        std::vector<std::size_t> texts;  // one ability each, in list order
        std::vector<bool> read;
    } cases[] = {
        {"one at the bound", {kBudget}, {true}},
        {"one past it", {kBudget + 1}, {false}},
        {"one of megabytes", {3u << 20}, {false}},
        {"many just under it", {60'000, 60'000, 60'000, 60'000}, {true, false, false, false}},
        {"small ones after one left out", {60'000, 70'000, 300, 300}, {true, false, true, true}},
        {"many small ones", std::vector<std::size_t>(200, 300), std::vector<bool>(200, true)},
    };
    for (const Case& c : cases) {
        json list = json::array();
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            list.push_back({{"id", "a" + std::to_string(i)}, {"spell_particle_config", padded(c.texts[i])}});
        // A fresh budget for each case, so spending in one case does not affect the next.
        ParticleTextBudget particles;
        ::testing::internal::CaptureStderr();
        // The difference in this thread's bounded-parse count before and after the read shows how
        // many texts were actually parsed.
        const std::uint64_t parses = core::boundedParsesOnThisThread();
        const auto read = readWorldStateAbilities(list, particles);
        const std::uint64_t parsed = core::boundedParsesOnThisThread() - parses;
        // Nothing may reach stderr during the read; reporting is left to the caller.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
        ASSERT_TRUE(read.has_value()) << c.what << ": the abilities still read";
        ASSERT_EQ(read->size(), c.texts.size()) << c.what;
        std::uint64_t kept = 0;
        std::size_t leftOutBytes = 0;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ((*read)[i].spell_particle_config.has_value(), c.read[i]) << c.what << " " << i;
            kept += c.read[i] ? 1 : 0;
            leftOutBytes += c.read[i] ? 0 : c.texts[i];
        }
        // Exactly one parse per kept config proves that left-out texts were never parsed.
        EXPECT_EQ(parsed, kept) << c.what;
        // leftOut is signed, so the unsigned difference is cast before comparing.
        EXPECT_EQ(particles.leftOut(), static_cast<std::int64_t>(c.texts.size() - kept)) << c.what;
        // leftOutBytes adds up the sizes of the texts that were left out.
        EXPECT_EQ(particles.leftOutBytes(), leftOutBytes) << c.what;
    }

    // A use that carries its definition spends the budget it is given.
    ParticleTextBudget particles;
    json use = {{"character_id", "c"}, {"ability_id", "a"}, {"name", "A"}, {"id", "a"},
                {"spell_particle_config", padded(kBudget + 1)}};
    // The use reader takes the budget from the caller and charges the carried definition's config
    // against it.
    const auto read = readUseAbilityPayload(use, particles);
    ASSERT_TRUE(read.has_value() && read->ability.has_value());
    EXPECT_FALSE(read->ability->spell_particle_config.has_value());
    EXPECT_EQ(particles.leftOut(), 1);
}

TEST(AbilityReaders, KnowledgeKeepsKnownAbilities) {
    // Only entries with a truthy is_ability and a non-empty ability_id are kept. A missing or 0
    // is_ability drops the entry, and a numeric id becomes text.
    const auto ids = readWorldStateKnowledge(json::parse(R"([
        {"ability_id": "a", "is_ability": true},
        {"ability_id": "b", "is_ability": "true"},
        {"ability_id": "", "is_ability": true},
        {"ability_id": "c"},
        {"ability_id": "d", "is_ability": 0},
        {"ability_id": 42, "is_ability": 1}
    ])"));
    ASSERT_TRUE(ids.has_value()) << ids.error();
    EXPECT_EQ(*ids, (std::vector<std::string>{"a", "b", "42"}));
    // An empty array reads as an empty list, not as an error.
    EXPECT_TRUE(readWorldStateKnowledge(json::parse("[]"))->empty());
    EXPECT_TRUE(readWorldStateAbilities(json::parse("[]"))->empty());

    // Abilities keep their list order; they are not sorted by id.
    const auto abilities = readWorldStateAbilities(json::parse(R"([{"id":"b"},{"id":"a"}])"));
    ASSERT_TRUE(abilities.has_value());
    ASSERT_EQ(abilities->size(), 2u);
    EXPECT_EQ((*abilities)[0].id, "b");
}

TEST(AbilityReaders, SlotsAndSaveBar) {
    // Slot n fills index n - 1, and "5" reads as slot 5. When a slot repeats, the later entry
    // wins, so slot 2 holds b. Unlisted slots stay empty.
    const auto slots = readAbilitySlots(json::parse(R"([
        {"slot": 2, "ability_id": "a"}, {"slot": "5", "ability_id": "e"}, {"slot": 2, "ability_id": "b"}
    ])"));
    ASSERT_TRUE(slots.has_value()) << slots.error();
    EXPECT_EQ(*slots, (AbilityBarSlots{"", "b", "", "", "e"}));

    const auto saved = readSaveAbilityBar(json::parse(R"({"success": true, "ability_slots": [{"slot": 1, "ability_id": "x"}]})"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->success);
    EXPECT_EQ(saved->slots[0], "x");

    // When success is false the error text is kept and the listed slots are ignored, leaving every
    // slot empty.
    const auto refused = readSaveAbilityBar(json::parse(R"({"success": false, "error": "Not known", "ability_slots": [{"slot": 1, "ability_id": "x"}]})"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->error, "Not known");
    EXPECT_EQ(refused->slots, AbilityBarSlots{});
}

TEST(AbilityReaders, UseCancelAndRespawn) {
    // With a non-empty failed, the other members are not read, so character_id stays empty
    // although it was sent.
    const auto refusal = readUseAbility(json::parse(R"({"failed": "Out of range", "character_id": "c"})"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->failed, "Out of range");
    EXPECT_FALSE(refusal->stop_auto_attack);
    EXPECT_EQ(refusal->character_id, "");

    // A null failed means the use did not fail, and "1.5" reads as a double.
    const auto use = readUseAbility(json::parse(R"({"character_id": "c", "ability_id": "a", "target_x": "1.5",
        "target_y": 2, "recipient_character_id": "r", "release_delay_ms": 250, "failed": null})"));
    ASSERT_TRUE(use.has_value()) << use.error();
    EXPECT_EQ(use->failed, "");
    EXPECT_EQ(use->target_x, 1.5);
    EXPECT_EQ(use->target_y, 2);
    EXPECT_EQ(use->recipient_character_id, "r");
    EXPECT_EQ(use->release_delay_ms, 250);
    // Without a name member the use carries no definition.
    EXPECT_FALSE(use->ability.has_value());

    // A use that carries its definition: the definition's id is the use's ability id.
    const auto carried = readUseAbility(json::parse(R"({"character_id": "c", "ability_id": "a", "id": "other",
        "name": "Smite", "is_melee": true, "melee_hit_delay_ms": 200})"));
    ASSERT_TRUE(carried.has_value()) << carried.error();
    ASSERT_TRUE(carried->ability.has_value());
    // The definition's own id "other" is replaced by the use's ability_id.
    EXPECT_EQ(carried->ability->id, "a");
    EXPECT_EQ(carried->ability->name, "Smite");
    EXPECT_TRUE(carried->ability->is_melee);
    // The release delay stays absent when the payload lacks it, even though the definition has a
    // melee delay.
    EXPECT_FALSE(carried->release_delay_ms.has_value());

    const auto cancelled = readAbilityCancelled(json::parse(R"({"character_id": "c"})"));
    ASSERT_TRUE(cancelled.has_value());
    // A missing refunded_ability_id reads as empty rather than as an error.
    EXPECT_EQ(cancelled->refunded_ability_id, "");

    // Only the first array element is read, and the trailing 7 is ignored.
    const auto respawn = readRespawn(json::parse(R"([{"character_id": "c", "x": 10, "y": "20.5", "vital_hp": 50}, 7])"));
    ASSERT_TRUE(respawn.has_value()) << respawn.error();
    EXPECT_EQ(respawn->character_id, "c");
    EXPECT_EQ(respawn->x, 10);
    EXPECT_EQ(respawn->y, 20.5);
    EXPECT_EQ(respawn->vital_hp, 50);

    const json pair = json::parse(R"([{"a": 1}, {"b": 2}])");
    // The reader returns a pointer into the given array rather than a copy, so the pointer is
    // valid only while the array lives.
    const auto single = singlePayloadObject(pair, "DestroyObject");
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(*single, &pair.front());
    const auto notArray = singlePayloadObject(json::parse("{}"), "DestroyObject");
    ASSERT_FALSE(notArray.has_value());
    EXPECT_EQ(notArray.error(), "DestroyObject is not a non-empty array");
}

TEST(AbilityTiming, CastHitAndReleaseDelays) {
    // Cast durations of zero or below mean 800 ms; others are clamped to 100..10000. Without a
    // melee delay the hit delay equals the cast duration; with one it is clamped to 0..cast, so
    // 5000 with a cast of 1000 gives 1000. For example, 0 with a melee delay of 0 gives a cast of
    // 800 and a hit of 0.
    struct Case {
        std::int64_t cast;
        std::optional<std::int64_t> melee;
        std::int64_t castMs;
        std::int64_t hitMs;
    } cases[] = {
        {0, {}, 800, 800},       {-5, {}, 800, 800},     {1, {}, 100, 100},
        {50, {}, 100, 100},      {100, {}, 100, 100},    {101, {}, 101, 101},
        {10000, {}, 10000, 10000}, {10001, {}, 10000, 10000}, {20000, {}, 10000, 10000},
        {1000, -5, 1000, 0},     {1000, 300, 1000, 300}, {1000, 5000, 1000, 1000},
        {0, 0, 800, 0},
    };
    for (const auto& c : cases) {
        AbilityDef ability;
        ability.spell_cast_duration = c.cast;
        ability.melee_hit_delay_ms = c.melee;
        EXPECT_EQ(ability.castDurationMs(), c.castMs) << c.cast;
        EXPECT_EQ(ability.hitDelayMs(), c.hitMs) << c.cast;
        UseAbilityResult use;
        // Without a server release delay, the release comes at the hit delay.
        EXPECT_EQ(abilityReleaseDelayMs(use, ability), c.hitMs);
        use.release_delay_ms = 250;
        // A server release delay takes the place of the hit delay as given.
        EXPECT_EQ(abilityReleaseDelayMs(use, ability), 250);
        use.release_delay_ms = -1;
        // A negative server release delay is raised to 0.
        EXPECT_EQ(abilityReleaseDelayMs(use, ability), 0);
    }
}

TEST(AbilityTiming, UseTimelineOnTheClock) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        // Cooldowns of 0 or -3 start no cooldown, so hasCooldown holds only for a positive value.
        std::int64_t cast;
        std::optional<std::int64_t> melee;
        std::optional<std::int64_t> cooldown;
        std::optional<std::int64_t> release;
        std::int64_t castEndsIn;
        std::int64_t releaseIn;
        std::optional<std::int64_t> cooldownEndsIn;  // absent: no cooldown starts
    } cases[] = {
        {1200, {}, 5000, {}, 1200, 1200, 5000},
        {0, 250, 0, {}, 800, 250, {}},
        {1200, {}, -3, 400, 1200, 400, {}},
        // Hostile numbers from the server: the times stay at the end of the clock's range.
        {kMax, kMax, kMax, kMax, 10000, kMax, kMax},
    };
    for (const auto& c : cases) {
        // The clock starts one million ms below the int64 maximum, so any delay above that would
        // overflow a plain sum.
        testsupport::FakeClock clock(kMax - 1'000'000);
        AbilityDef ability;
        ability.spell_cast_duration = c.cast;
        ability.melee_hit_delay_ms = c.melee;
        ability.cooldown_ms = c.cooldown;
        UseAbilityResult use;
        use.release_delay_ms = c.release;

        const std::int64_t usedAt = clock.now();
        // The cast duration is clamped to at most 10000 first, so even the kMax case ends inside
        // the range.
        const std::int64_t castEndsAt = addSaturated(usedAt, ability.castDurationMs());
        const std::int64_t releaseAt = addSaturated(usedAt, abilityReleaseDelayMs(use, ability));
        EXPECT_EQ(castEndsAt, usedAt + c.castEndsIn);
        // A release of kMax saturates at the clock's maximum instead of wrapping to a negative
        // time.
        EXPECT_EQ(releaseAt, c.releaseIn == kMax ? kMax : usedAt + c.releaseIn);
        EXPECT_EQ(ability.hasCooldown(), c.cooldownEndsIn.has_value());
        if (ability.hasCooldown()) {
            const std::int64_t cooldownEndsAt = addSaturated(usedAt, *ability.cooldown_ms);
            EXPECT_EQ(cooldownEndsAt, *c.cooldownEndsIn == kMax ? kMax : usedAt + *c.cooldownEndsIn);
            // Still running a moment before its end: a wrapped sum would have ended it long ago.
            clock.set(cooldownEndsAt - 1);
            EXPECT_LT(clock.now(), cooldownEndsAt);
        }
    }
    // Subtraction saturates too: min - 1 stays at min, and 0 - min, which would be max + 1, stops
    // at max.
    EXPECT_EQ(subtractSaturated(std::numeric_limits<std::int64_t>::min(), 1), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(subtractSaturated(0, std::numeric_limits<std::int64_t>::min()), kMax);
}

}  // namespace
}  // namespace talmire::game
