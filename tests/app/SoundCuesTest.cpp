/*
 * Tests SoundCues, which turns game results, ability uses and world state into queued sounds,
 * along with projectileTravelMs, randomLoopDelay and MountFootfalls. Fixture tests pass results
 * through result(): resultUseAbility payloads go through game::readUseAbilityPayload into
 * onUseAbility, and every other name goes to onResult. They then move the fake clock with at() or
 * run(), so update() can release due cues into the queue that takeQueued() drains. run() records
 * the millisecond at which each sound first appears, so timed cues are checked to the exact
 * millisecond. The seeded mt19937 makes playlist picks and loop delays repeat from run to run.
 */
#include "app/feedback/SoundCues.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/feedback/MountFootfalls.h"
#include "app/FeedbackWorld.h"

namespace talmire::app {
namespace {

using testing::FeedbackWorld;

// Reduces a batch of queued sounds to their names, in queue order, so a whole batch can be
// compared with one expected vector.
std::vector<std::string> names(const std::vector<QueuedSound>& sounds) {
    std::vector<std::string> out;
    for (const auto& sound : sounds) out.push_back(sound.sound);
    return out;
}

class SoundCuesTest : public ::testing::Test {
protected:
    FeedbackWorld f;
    // Built on the fixture's fake clock, so cue due times follow f.clock.set; the fixed seed 7
    // makes every random pick repeatable.
    SoundCues cues{f.clock, std::mt19937(7)};

    // A use comes read once, as the game session hands it over; any other result as its payload.
    void result(std::string_view name, std::string_view text, bool asText = false) {
        // With asText the raw text goes in as a JSON string and is never parsed here, which is how
        // malformed text such as "[1,2" reaches onResult.
        const core::json payload = asText ? core::json(std::string(text)) : core::json::parse(text);
        if (name != "resultUseAbility") return cues.onResult(f.world, name, payload);
        // A use payload that readUseAbilityPayload rejects is dropped and never reaches the cues.
        if (auto use = game::readUseAbilityPayload(payload)) cues.onUseAbility(f.world, *use);
    }
    // Sets the clock to an absolute time, lets update() release whatever is due by then, and
    // returns the queue while emptying it.
    std::vector<QueuedSound> at(std::int64_t ms) {
        f.clock.set(ms);
        cues.update(f.world);
        return cues.takeQueued();
    }
    // Steps the clock 1 ms at a time up to `until`, noting when each sound was queued.
    std::vector<std::pair<std::int64_t, QueuedSound>> run(std::int64_t until) {
        std::vector<std::pair<std::int64_t, QueuedSound>> heard;
        // Starts at the current clock reading and includes until itself, so a cue due exactly at
        // until is heard; afterwards the clock stays at until.
        for (std::int64_t t = f.clock.now(); t <= until; ++t)
            for (auto& sound : at(t)) heard.emplace_back(t, std::move(sound));
        return heard;
    }
    // Creates or reuses the world's entry under id and sets only its id and name; other fields
    // keep earlier values, so tests that loop over one id set them again.
    game::AbilityDef& ability(const std::string& id) {
        game::AbilityDef& def = f.world.abilities[id];
        def.id = id;
        def.name = id;
        return def;
    }
};

// Pickup tiers follow item_value: 99 gives tier 0, 100 tier 1, 999 tier 2, 9999 tier 3 and 25000
// tier 4. A currency item adds pickup_gold after its tier sound. A harvest value sent as a string,
// or as 1e300, gives tier 0. A skill gain sounds at 130 but not at 131 or 0, and malformed text
// queues nothing.
TEST_F(SoundCuesTest, PickupTiersSkillGainsAndHarvestValues) {
    struct Case {
        const char* name;
        const char* payload;
        std::vector<std::string> expected;
    } cases[] = {
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","item_value":99,"item_type":"junk"})", {"pickup_item_0"}},
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","item_value":100})", {"pickup_item_1"}},
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","item_value":999})", {"pickup_item_2"}},
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","item_value":9999})", {"pickup_item_3"}},
        {"resultLootCorpseItemTaken", R"({"corpse_id":"c","inventory_item_id":"i","item_value":25000,"item_type":"currency"})",
         {"pickup_item_4", "pickup_gold"}},
        {"resultCreateCharacterInventoryItem",
         R"([{"inventory_item":{"id":"i1","item":{"id":"gold","name":"Gold","type":"currency","value":500}}}])",
         {"pickup_item_2", "pickup_gold"}},
        {"resultCreateCharacterInventoryItem", R"([{"inventory_item":{"id":"i2","item":{"id":"rag","name":"Rag"}}}])",
         {"pickup_item_0"}},
        {"resultMineHit", R"({"output_value":600})", {"pickup_item_2"}},
        {"resultForageComplete", R"({"output_value":"600"})", {"pickup_item_0"}},
        {"resultMineHit", R"({"output_value":1e300})", {"pickup_item_0"}},
        {"resultSkillGain", R"({"skill_name":"skill_mining","skill_value":130})", {"ui_skill_gain"}},
        {"resultSkillGain", R"({"skill_name":"skill_mining","skill_value":131})", {}},
        {"resultSkillGain", R"({"skill_name":"skill_mining","skill_value":0})", {}},
        {"resultSkillGain", R"([1,2)", {}},
    };
    for (const auto& c : cases) {
        result(c.name, c.payload, true);
        // These cues are queued directly by onResult, with no update() call needed.
        const auto queued = cues.takeQueued();
        EXPECT_EQ(names(queued), c.expected) << c.name << " " << c.payload;
        // None of these interface cues carries a position.
        for (const auto& sound : queued) EXPECT_FALSE(sound.positional);
    }
}

// The target (60, 80) lies 100 from the caster at the origin. The shoot sound plays when the 800
// ms cast ends, and the hit follows after the flight time at speed 12.
TEST_F(SoundCuesTest, SpellFromTheModelLaunchesAtCastEndAndHitsAfterTheFlight) {
    f.add("me", 0, 0);
    auto& bolt = ability("bolt");
    bolt.is_spell = true;
    bolt.spell_cast_duration = 800;
    bolt.spell_shoot_speed = 12;
    bolt.spell_shoot_spritesheet = testing::sheet("shot", 1);
    bolt.spell_hit_spritesheet = testing::sheet("hit", 1);
    bolt.spell_shoot_sound = game::SoundRef{"whoosh", "a.ogg", false};
    bolt.spell_hit_sound = game::SoundRef{"boom", "b.ogg", false};
    result("resultUseAbility", R"({"character_id":"me","ability_id":"bolt","target_x":60,"target_y":80})");
    // Runs from clock 0, so the first element of each pair is the absolute time the sound was
    // heard.
    const auto heard = run(1200);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, 800);
    EXPECT_EQ(heard[0].second.sound, "whoosh");
    EXPECT_EQ(heard[1].first, 1100) << "800 + llrint(ceil(100 / 12) x 33.33)";
    EXPECT_EQ(heard[1].second.sound, "boom");
    // The hit is placed at the use's target point.
    EXPECT_DOUBLE_EQ(heard[1].second.x, 60);
    EXPECT_TRUE(heard[1].second.positional);
}

// When the use payload carries the ability's own definition, no hit cue is scheduled. The hit
// comes only through playHitEvent.
TEST_F(SoundCuesTest, SpellCarryingItsDefinitionLeavesTheHitToTheVisuals) {
    f.add("me", 0, 0);
    result("resultUseAbility", R"({"character_id":"me","ability_id":"bolt","id":"bolt","name":"Bolt","is_spell":true,
        "spell_cast_duration":100,"spell_shoot_speed":10,"target_x":10,
        "spell_shoot_spritesheet":{"id":"t","animations":[]},"spell_hit_spritesheet":{"id":"h","animations":[]},
        "spell_hit_sound":{"id":"boom","file_path":"b.ogg"}})");
    EXPECT_TRUE(cues.pendingCues().empty()) << "the hit comes from the visuals";
    cues.playHitEvent({"me", "bolt", "", 10, 0, "boom"});
    // An event with an empty sound name queues nothing, so only one "boom" is expected.
    cues.playHitEvent({"me", "bolt", "", 10, 0, ""});
    EXPECT_EQ(names(cues.takeQueued()), std::vector<std::string>{"boom"});
}

// No shoot speed is set, so the flight cannot be timed and no hit cue is scheduled at all.
TEST_F(SoundCuesTest, ProjectileWithoutSpeedSchedulesNoHit) {
    f.add("me", 0, 0);
    auto& bolt = ability("bolt");
    bolt.is_spell = true;
    bolt.spell_shoot_spritesheet = testing::sheet("shot", 1);
    bolt.spell_hit_spritesheet = testing::sheet("hit", 1);
    bolt.spell_hit_sound = game::SoundRef{"boom", "b.ogg", false};
    result("resultUseAbility", R"({"character_id":"me","ability_id":"bolt","target_x":100})");
    EXPECT_TRUE(cues.pendingCues().empty());
}

TEST(ProjectileTravel, StepsOfAThirtiethSecondAndSaturation) {
    EXPECT_EQ(projectileTravelMs(100, 12), 300);
    EXPECT_EQ(projectileTravelMs(100, 10), 333);
    EXPECT_EQ(projectileTravelMs(0, 10), 0);
    EXPECT_EQ(projectileTravelMs(1e300, 1e-300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(projectileTravelMs(100, 0), std::nullopt);
    EXPECT_EQ(projectileTravelMs(100, -1), std::nullopt);
    EXPECT_EQ(projectileTravelMs(100, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

// A melee hit plays at melee_hit_delay_ms (400), not at the cast end (800), and is placed at the
// orc's x of 30. The caster's main-hand playlist supplies "clang". A plain melee also queues the
// ability's "thud" after it, with no fallback. A repeat melee queues only the weapon sound and
// carries "thud" as its fallback.
TEST_F(SoundCuesTest, MeleeWeaponSoundAndAbilitySoundByRepeatFlag) {
    f.add("me", 0, 0).main_hand_hit_sound_playlist_id = "sword";
    f.add("orc", 30, 0, "npc_monster");
    f.playlist("sword", {"clang"});
    for (bool repeat : {false, true}) {
        auto& slash = ability("slash");
        slash.is_melee = true;
        slash.is_repeat_melee1 = repeat;
        slash.spell_cast_duration = 800;
        slash.melee_hit_delay_ms = 400;
        slash.spell_hit_sound = game::SoundRef{"thud", "t.ogg", false};
        // Resets the clock to 0 for the second pass; the first pass's sounds were already drained
        // by run().
        f.clock.set(0);
        result("resultUseAbility",
               R"({"character_id":"me","ability_id":"slash","target_x":30,"recipient_character_id":"orc"})");
        const auto heard = run(500);
        if (repeat) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].second.fallback, "thud");
        } else {
            ASSERT_EQ(heard.size(), 2u);
            EXPECT_EQ(heard[1].second.sound, "thud");
            EXPECT_EQ(heard[0].second.fallback, "");
        }
        EXPECT_EQ(heard[0].first, 400);
        EXPECT_EQ(heard[0].second.sound, "clang");
        EXPECT_DOUBLE_EQ(heard[0].second.x, 30);
    }
}

// The target is marked dead after the use. A death at 200, 200 ms before the 400 ms hit, still
// lets the hit play; deaths at 100 or 0 drop it.
TEST_F(SoundCuesTest, HitOnATargetThatDiedShortlyBeforeStillPlays) {
    f.add("me", 0, 0);
    auto& slash = ability("slash");
    slash.is_melee = true;
    slash.melee_hit_delay_ms = 400;
    slash.spell_hit_sound = game::SoundRef{"thud", "t.ogg", false};
    for (auto [diedAt, plays] : {std::pair{100, false}, {200, true}, {0, false}}) {
        // Re-adding the orc each round brings it back alive before the next use.
        auto& orc = f.add("orc", 30, 0, "npc_monster");
        f.clock.set(0);
        result("resultUseAbility",
               R"({"character_id":"me","ability_id":"slash","target_x":30,"recipient_character_id":"orc"})");
        orc.vital_hp = 0;
        orc.is_dead = true;
        orc.diedAt = diedAt;
        EXPECT_EQ(run(400).size(), plays ? 1u : 0u) << "died at " << diedAt;
    }
}

// The shot is released at 300 ms and hits 333 ms later, because distance 100 at speed 10 takes 10
// steps. A cancel before release drops both cues; a cancel after release keeps the hit.
TEST_F(SoundCuesTest, CancelDropsAMeleeProjectileOnlyBeforeItsRelease) {
    f.add("me", 0, 0);
    f.add("orc", 100, 0, "npc_monster");
    auto& shot = ability("shot");
    shot.is_melee = true;
    shot.melee_hit_delay_ms = 300;
    shot.spell_shoot_spritesheet = testing::sheet("arrow", 1);
    shot.spell_shoot_speed = 10;
    shot.spell_shoot_sound = game::SoundRef{"twang", "t.ogg", false};
    shot.spell_hit_sound = game::SoundRef{"thock", "h.ogg", false};
    const char* use = R"({"character_id":"me","ability_id":"shot","target_x":100,"recipient_character_id":"orc"})";
    result("resultUseAbility", use);
    // The two pending cues are the release and the hit, in that order.
    ASSERT_EQ(cues.pendingCues().size(), 2u);
    EXPECT_EQ(cues.pendingCues()[1].dueTime, 300 + 333);
    // Stops one millisecond short of the release.
    at(299);
    cues.cancelCaster("me");
    EXPECT_TRUE(cues.pendingCues().empty());

    f.clock.set(1000);
    result("resultUseAbility", use);
    // The release fires here and is discarded along with at()'s return value, so the cancel that
    // follows comes after it.
    at(1300);
    result("resultAbilityCancelled", R"({"character_id":"me"})");
    const auto heard = run(1700);
    ASSERT_EQ(heard.size(), 1u);
    // The hit due at 1000 + 300 + 333 survives the cancel.
    EXPECT_EQ(heard[0].first, 1633);
    EXPECT_EQ(heard[0].second.sound, "thock");
}

// A zero-HP vitals update queues the death cry from the character's playlist. The zone change then
// removes it but keeps the unpositioned skill-gain sound.
TEST_F(SoundCuesTest, ZoneChangeKeepsOnlyFlatQueuedSounds) {
    f.add("me", 0, 0).death_sound_playlist_id = "dying";
    f.playlist("dying", {"argh"});
    result("resultSkillGain", R"({"skill_name":"skill_mining","skill_value":20})");
    result("resultUpdateCharacterVitalsById", R"([{"character_id":"me","vital_hp":0}])");
    EXPECT_EQ(cues.queued().size(), 2u);
    result("resultZoneChange", "{}");
    EXPECT_EQ(names(cues.takeQueued()), std::vector<std::string>{"ui_skill_gain"});
}

// An aggro for a known character picks one sound from the playlist and places it at that
// character; an unknown id queues nothing. After resultRemoveCharacter, the direct aggro call for
// "wolf" queues nothing either. The mount sound is placed at the rider.
TEST_F(SoundCuesTest, NpcPlaylistsAggroAndMountSounds) {
    f.add("wolf", 5, 6, "npc_monster");
    f.add("me", 1, 2);
    f.playlist("howl", {"h1", "h2", "h3"});
    f.playlist("horse", {"neigh"});
    result("resultNpcAggroSound", R"({"character_id":"wolf","sound_playlist_id":"howl"})");
    result("resultNpcAggroSound", R"({"character_id":"ghost","sound_playlist_id":"howl"})");
    auto queued = cues.takeQueued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(queued[0].sound == "h1" || queued[0].sound == "h2" || queued[0].sound == "h3");
    EXPECT_DOUBLE_EQ(queued[0].x, 5);
    // The direct call queues just as the result path did.
    cues.playNpcAggroSound(f.world, f.world.characters["wolf"]);
    EXPECT_EQ(cues.takeQueued().size(), 1u);
    result("resultRemoveCharacter", R"({"character_id":"wolf"})");
    cues.playNpcAggroSound(f.world, f.world.characters["wolf"]);
    EXPECT_TRUE(cues.takeQueued().empty());

    result("resultMountChanged", R"({"character_id":"me","mounted":true,"sound_playlist_id":"horse"})");
    queued = cues.takeQueued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].sound, "neigh");
    EXPECT_DOUBLE_EQ(queued[0].y, 2);
}

// The looping cast sound starts once the cast is running and update() has run, and it tracks the
// caster's position. A new use replaces it with a new loopId. A cancel removes it without waiting
// for update(), and clearCast ends it at the next update().
TEST_F(SoundCuesTest, CastLoopFollowsTheCastAndIsReplacedByTheNext) {
    auto& me = f.add("me", 0, 0);
    auto& chant = ability("chant");
    chant.is_spell = true;
    chant.spell_cast_duration = 2000;
    chant.spell_cast_sound = game::SoundRef{"hum", "h.ogg", true};
    const char* use = R"({"character_id":"me","ability_id":"chant","target_x":5})";
    result("resultUseAbility", use);
    // The loop depends on the world's cast state as well as on the use result.
    f.world.startCast({}, me, chant);
    at(10);
    auto loops = cues.activeLoops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].sound, "hum");
    const auto firstId = loops[0].loopId;
    me.x = 40;
    at(20);
    // Moving the caster and running update() moves the loop.
    EXPECT_DOUBLE_EQ(cues.activeLoops().at(0).x, 40) << "the voice follows the caster";

    result("resultUseAbility", use);
    f.world.startCast({}, me, chant);
    at(30);
    ASSERT_EQ(cues.activeLoops().size(), 1u);
    EXPECT_NE(cues.activeLoops()[0].loopId, firstId);

    result("resultAbilityCancelled", R"({"character_id":"me"})");
    EXPECT_TRUE(cues.activeLoops().empty());

    result("resultUseAbility", use);
    f.world.startCast({}, me, chant);
    at(40);
    me.clearCast();
    at(50);
    EXPECT_TRUE(cues.activeLoops().empty()) << "the cast ended";
}

// With no delays given, the first pick sounds within 750–1250 ms, repeats, and stops before 3200
// for a 3000 ms harvest started at 0. The second harvest starts at 4000 with a fixed 10 ms delay,
// so run(4010) hears exactly one pick. A harvesting cancel then silences the rest.
TEST_F(SoundCuesTest, HarvestLoopSoundsAfterADelayAndStopsAtItsEnd) {
    f.add("me", 0, 0);
    game::ZoneItem rock;
    rock.id = "rock";
    rock.x = 7;
    f.world.zoneItems.add(rock);
    result("resultMineStart", R"({"character_id":"me","zone_item_id":"rock","duration":3000,
        "harvest_sound":{"id":"pick","file_path":"p.ogg"}})");
    const auto heard = run(4000);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_GE(heard[0].first, 750);
    EXPECT_LE(heard[0].first, 1250);
    EXPECT_LT(heard.back().first, 3200);
    EXPECT_DOUBLE_EQ(heard[0].second.x, 7);

    result("resultMineStart", R"({"character_id":"me","zone_item_id":"rock","duration":3000,
        "harvest_sound":{"id":"pick","file_path":"p.ogg","loop_delay_min":10,"loop_delay_max":10}})");
    EXPECT_EQ(run(4010).size(), 1u);
    result("resultCraftCancelled", R"({"character_id":"me","action":"harvesting","target_id":"rock"})");
    EXPECT_TRUE(run(4100).empty());
}

// A station timer sounds its craft sound at once and then every 5000 ms. Restarting the timer at
// 4999 sounds again at once and moves the next sound to 9999. Clearing the timer stops it.
TEST_F(SoundCuesTest, RestartedCraftSoundsAtOnce) {
    game::Spritesheet anvilSheet = testing::sheet("anvil", 1);
    anvilSheet.craft_sound = game::LoopingSound{"clink", "c.ogg", 5000, 5000};
    f.world.spritesheets.merge({anvilSheet});
    game::Station anvil;
    anvil.id = "a1";
    anvil.x = 3;
    anvil.spritesheet_id = "anvil";
    f.world.stations.add(anvil, "");
    f.world.stations.startTimer("a1", 100000, "me");
    EXPECT_EQ(names(at(0)), std::vector<std::string>{"clink"});
    EXPECT_TRUE(at(4999).empty());
    f.world.stations.startTimer("a1", 100000, "me");
    // Same time as the empty check just above; the sound comes only from the restart.
    EXPECT_EQ(names(at(5000 - 1)), std::vector<std::string>{"clink"}) << "a new start sounds at once";
    EXPECT_TRUE(at(9000).empty());
    // 4999 + 5000, counted from the restart.
    EXPECT_EQ(at(9999).size(), 1u);
    f.world.stations.clearTimer("a1");
    EXPECT_TRUE(at(20000).empty());
}

// Equal bounds return that value. The range 0..-5 falls back to 750..1250, while 900..300 is used
// as 300..900; 200 draws check the bounds.
TEST(SoundCuesDelay, RandomLoopDelayBounds) {
    testsupport::FakeClock clock{0};
    SoundCues cues(clock, std::mt19937(1));
    EXPECT_EQ(cues.randomLoopDelay(400, 400), 400);
    for (int i = 0; i < 200; ++i) {
        const auto fallback = cues.randomLoopDelay(0, -5);
        EXPECT_TRUE(fallback >= 750 && fallback <= 1250) << fallback;
        const auto swapped = cues.randomLoopDelay(900, 300);
        EXPECT_TRUE(swapped >= 300 && swapped <= 900) << swapped;
    }
}

// While trotting, frames 1 and 5 of an 8-frame walk cycle sound, and a repeated frame sounds only
// once. While sprinting, the second frame source drives the gallop on frames 1, 2, 4, 5, 9, 10, 12
// and 13, placed at the rider. An idle sheet makes the rider forgotten, so frame 1 sounds again
// afterwards.
TEST(MountFootfallsTest, TrotAndGallopFrames) {
    FeedbackWorld f;
    auto& rider = f.add("rider", 10, 20);
    rider.mounted = true;
    rider.spritesheet_selected = "walk_right";
    rider.trot_sound_playlist_id = "trot";
    rider.gallop_sound_playlist_id = "gallop";
    f.playlist("trot", {"t"});
    f.playlist("gallop", {"g"});
    std::mt19937 random(3);
    MountFootfalls footfalls(random);
    int frame = 0;
    // Returns the shared frame whatever sheet name is asked for; none keeps the other gait at
    // frame 0.
    const auto source = [&](std::string_view) { return frame; };
    const auto none = [](std::string_view) { return 0; };
    std::vector<int> sounded;
    for (int i = 0; i < 16; ++i) {
        frame = i % 8 + 1;
        if (!footfalls.collect(f.world, source, none).empty()) sounded.push_back(frame);
        EXPECT_TRUE(footfalls.collect(f.world, source, none).empty()) << "the same frame sounds once";
    }
    EXPECT_EQ(sounded, (std::vector<int>{1, 5, 1, 5}));

    rider.sprinting = true;
    sounded.clear();
    for (frame = 1; frame <= 16; ++frame) {
        const auto sounds = footfalls.collect(f.world, none, source);
        if (!sounds.empty()) {
            EXPECT_EQ(sounds[0].sound, "g");
            EXPECT_DOUBLE_EQ(sounds[0].x, 10);
            sounded.push_back(frame);
        }
    }
    EXPECT_EQ(sounded, (std::vector<int>{1, 2, 4, 5, 9, 10, 12, 13}));

    rider.sprinting = false;
    frame = 1;
    // After the sprint ended on frame 16, frame 1 of the trot is new and sounds.
    EXPECT_EQ(footfalls.collect(f.world, source, none).size(), 1u);
    rider.spritesheet_selected = "idle_right";
    EXPECT_TRUE(footfalls.collect(f.world, source, none).empty());
    rider.spritesheet_selected = "walk_right";
    EXPECT_EQ(footfalls.collect(f.world, source, none).size(), 1u) << "a rider that stopped is forgotten";
}

}  // namespace
}  // namespace talmire::app

namespace talmire::app {
namespace {

// A spell whose definition came from the model: its hit cue sounds at the target character, unless
// its NPC caster died before the cast ended.
TEST_F(SoundCuesTest, SpellHitCueFollowsTheTargetAndSkipsACasterDeadTooEarly) {
    // Without a shoot spritesheet the hit comes at the 300 ms cast end. It is placed where the
    // target stands when it plays, not where the target stood at the use.
    auto& caster = f.add("imp", 0, 0, "npc_monster");
    auto& target = f.add("me", 50, 0);
    auto& bolt = ability("bolt");
    bolt.is_spell = true;
    bolt.spell_cast_duration = 300;
    bolt.spell_hit_spritesheet = testing::sheet("hit", 1);
    bolt.spell_hit_sound = game::SoundRef{"boom", "b.ogg", false};
    const char* use = R"({"character_id":"imp","ability_id":"bolt","target_x":50,"recipient_character_id":"me"})";
    result("resultUseAbility", use);
    target.x = 80;
    auto heard = run(300);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, 300);
    EXPECT_DOUBLE_EQ(heard[0].second.x, 80) << "at the target's anchor when it plays";

    // The cast runs from 1000 to 1300. A caster dying exactly at 1300 still lets the hit play; a
    // death at 1299 drops it.
    for (auto [diedAt, plays] : {std::pair{1300, true}, {1299, false}}) {
        f.clock.set(1000);
        // Revives the caster so each round's use is accepted from a living caster.
        caster.is_dead = false;
        caster.vital_hp = 100;
        result("resultUseAbility", use);
        caster.is_dead = true;
        caster.diedAt = diedAt;
        EXPECT_EQ(run(1300).size(), plays ? 1u : 0u) << "died at " << diedAt;
    }
}

}  // namespace
}  // namespace talmire::app
