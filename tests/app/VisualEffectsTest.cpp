/*
 * Tests VisualEffects, which turns ability-use records into timed spell visuals. use() parses one
 * JSON record, gives it to the effects and then starts the caster's cast in a test world; run()
 * advances the shared fake clock one millisecond at a time, collecting particle requests, hit
 * events, the first sprite's kind and when the visuals empty. The expected times follow from the
 * record: the cast duration, then travel to the target when a shoot sheet is given, then the hit
 * for its duration. Other tests cover cancels, landed blows, zone changes, dead or missing
 * characters, and how abilities map to particle preset names.
 */
#include "app/feedback/VisualEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/FeedbackWorld.h"
#include "game/combat/Ability.h"
#include "game/particles/ParticleSystem.h"

namespace talmire::app {
namespace {

using testing::FeedbackWorld;

// A spell use carrying its definition; sheets are 20 x 10 frames.
std::string spellUse(const std::string& extra, const std::string& target = R"("target_x":100,"target_y":0)") {
    // One animation of two 20 x 10 steps at 100 ms a frame, used for both the cast and the hit
    // sheets.
    const std::string sheet = R"({"id":"s","frame_ms":100,"animations":[{"title":"a","steps":[{"width":20,"height":10},{"width":20,"height":10}]}]})";
    std::string text = R"({"character_id":"me","ability_id":"bolt","id":"bolt","name":"Bolt","is_spell":true,)" + target +
                       R"(,"spell_cast_spritesheet":)" + sheet + R"(,"spell_hit_spritesheet":)" + sheet +
                       R"(,"spell_hit_sound":{"id":"boom","file_path":"b.ogg"})";
    // Extra fields go before the closing brace, so they sit beside the defaults.
    if (!extra.empty()) text += "," + extra;
    return text + "}";
}

// Adding this sheet gives the spell a travel phase; without it the hit shows when the cast ends.
std::string shootSheet() {
    return R"("spell_shoot_spritesheet":{"id":"t","animations":[{"title":"a","steps":[{"width":20,"height":10}]}]})";
}

class VisualEffectsTest : public ::testing::Test {
protected:
    FeedbackWorld f;
    // Reads time from f.clock, the clock run() sets each millisecond.
    VisualEffects effects{f.clock};

    void use(const std::string& text) {
        // Read once, as the game session does: the visuals, then the world model, get the record.
        auto record = game::readUseAbility(core::json::parse(text));
        // A record without an ability still reaches the effects but starts no cast.
        if (record) effects.onUseAbility(f.world, *record);
        if (record && record->ability) {
            if (game::Character* caster = f.world.findCharacter(record->character_id))
                f.world.startCast(*record, *caster, *record->ability);
        }
    }
    // Runs the clock 1 ms at a time, noting each particle request and the phase of the first visual.
    struct Timeline {
        std::vector<std::pair<std::int64_t, std::string>> requests;
        // Keyed by the time the first sprite's kind differs from the frame before.
        std::map<std::int64_t, EffectSpriteKind> spriteKinds;  // time a sprite kind first shows
        std::vector<std::pair<std::int64_t, SpellHitEvent>> hits;
        // Stays -1 if the visuals never empty before until.
        std::int64_t goneAt = -1;
    };
    Timeline run(std::int64_t until, const std::function<void(std::int64_t)>& before = {}) {
        Timeline timeline;
        std::optional<EffectSpriteKind> last;
        // From the current clock time through until, inclusive.
        for (std::int64_t t = f.clock.now(); t <= until; ++t) {
            f.clock.set(t);
            if (before) before(t);
            effects.update(f.world);
            // Running it twice would show a request or hit produced twice as a doubled entry in
            // the timeline.
            effects.update(f.world);  // a second update at the same time changes nothing
            for (auto& request : effects.takeParticleRequests()) timeline.requests.emplace_back(t, request.preset);
            for (auto& hit : effects.takeHitEvents()) timeline.hits.emplace_back(t, hit);
            std::optional<EffectSpriteKind> kind;
            if (!effects.sprites().empty()) kind = effects.sprites()[0].kind;
            if (kind && kind != last) timeline.spriteKinds[t] = *kind;
            last = kind;
            if (effects.visuals().empty() && timeline.goneAt < 0) timeline.goneAt = t;
        }
        return timeline;
    }
    std::vector<std::int64_t> timesOf(const Timeline& timeline, const std::string& preset) {
        std::vector<std::int64_t> times;
        for (const auto& [t, name] : timeline.requests)
            if (name == preset) times.push_back(t);
        return times;
    }
};

// Caster at 0,0, target at 100,0. Cast particles every 120 ms inside the 500 ms cast; trail from
// 580 every 80 ms; hit at 834, after 334 ms of travel; gone at 834 + 200 = 1034.
TEST_F(VisualEffectsTest, CastTravelHitAndDone) {
    f.add("me", 0, 0);
    use(spellUse(shootSheet() + R"(,"spell_cast_duration":500,"spell_shoot_speed":10,"spell_hit_duration":200)"));
    ASSERT_EQ(effects.visuals().size(), 1u);
    EXPECT_EQ(effects.visuals()[0].castPreset, "spell_arcane_cast");
    EXPECT_EQ(effects.visuals()[0].castSequence, f.world.characters["me"].cast->serial);

    const auto timeline = run(1200, [&](std::int64_t t) {
        // Clearing the cast at 600, after travel began at 500, does not stop the projectile.
        if (t == 600) f.world.characters["me"].clearCast();
    });

    EXPECT_EQ(timesOf(timeline, "spell_arcane_cast"), (std::vector<std::int64_t>{120, 240, 360, 480}));
    EXPECT_EQ(timesOf(timeline, "spell_arcane_trail"), (std::vector<std::int64_t>{580, 660, 740, 820}));
    EXPECT_EQ(timesOf(timeline, "spell_arcane_hit"), std::vector<std::int64_t>{834});
    EXPECT_EQ(timeline.spriteKinds, (std::map<std::int64_t, EffectSpriteKind>{
                                        {0, EffectSpriteKind::Cast}, {500, EffectSpriteKind::Trail},
                                        {834, EffectSpriteKind::Hit}}));
    ASSERT_EQ(timeline.hits.size(), 1u);
    EXPECT_EQ(timeline.hits[0].first, 834);
    EXPECT_EQ(timeline.hits[0].second.hitSound, "boom");
    EXPECT_DOUBLE_EQ(timeline.hits[0].second.x, 100);
    EXPECT_EQ(timeline.goneAt, 1034) << "the hit lasts its 200 ms";
}

// The cast sprite is centred on the caster: x = 0 - 20/2 = -10, y = 0 - 10/2 = -5; by 534 ms the
// trail sprite has moved one step.
TEST_F(VisualEffectsTest, SpritesCarryTheirFrameAndPlace) {
    f.add("me", 0, 0);
    use(spellUse(shootSheet() + R"(,"spell_cast_duration":500,"spell_shoot_speed":10)"));
    f.clock.set(150);
    effects.update(f.world);
    ASSERT_EQ(effects.sprites().size(), 1u);
    const EffectSprite& cast = effects.sprites()[0];
    EXPECT_EQ(cast.frame.step, 2) << "150 ms at 100 ms a frame";
    EXPECT_DOUBLE_EQ(cast.x, -10);
    EXPECT_DOUBLE_EQ(cast.y, -5);
    EXPECT_DOUBLE_EQ(cast.depth, -1);
    f.clock.set(534);
    effects.update(f.world);
    const EffectSprite& trail = effects.sprites().at(0);
    EXPECT_EQ(trail.kind, EffectSpriteKind::Trail);
    EXPECT_DOUBLE_EQ(trail.x, 0) << "one step of 10 from -10";
    EXPECT_DOUBLE_EQ(trail.rotation, 0);
}

// No shoot sheet: the hit comes at the 300 ms cast end and at the recipient's x of 40, not the
// record's target_x of 1.
TEST_F(VisualEffectsTest, WithoutShootSheetTheHitShowsWhenTheCastEnds) {
    f.add("me", 0, 0);
    f.add("orc", 40, 30, "npc_monster");
    use(spellUse(R"("spell_cast_duration":300,"spell_hit_duration":100)", R"("target_x":1,"target_y":1,"recipient_character_id":"orc")"));
    const auto timeline = run(400);
    ASSERT_EQ(timeline.hits.size(), 1u);
    EXPECT_EQ(timeline.hits[0].first, 300);
    EXPECT_DOUBLE_EQ(timeline.hits[0].second.x, 40) << "at the target character";
    EXPECT_EQ(timeline.spriteKinds.at(300), EffectSpriteKind::Hit);
}

// Speed 0 gives no travel, no trail and no hit; the visual ends at 100 ms and is dropped at 120.
TEST_F(VisualEffectsTest, ProjectileWithoutSpeedEndsWithoutAHit) {
    f.add("me", 0, 0);
    use(spellUse(shootSheet() + R"(,"spell_cast_duration":100,"spell_shoot_speed":0)"));
    f.world.characters["me"].clearCast();
    const auto timeline = run(5000);
    EXPECT_TRUE(timeline.hits.empty());
    EXPECT_TRUE(timesOf(timeline, "spell_arcane_trail").empty());
    EXPECT_EQ(timeline.goneAt, 120) << "done at 100, kept until its cast particles see the cast is over";
}

// An NPC caster dying at 200 mid-cast: no projectile or hit, and the visual is gone at 500, its
// cast's full length.
TEST_F(VisualEffectsTest, NpcCasterThatDiedShowsNoProjectile) {
    auto& caster = f.add("me", 0, 0, "npc_monster");
    use(spellUse(shootSheet() + R"(,"spell_cast_duration":500,"spell_shoot_speed":10)"));
    f.clock.set(200);
    caster.vital_hp = 0;
    caster.is_dead = true;
    caster.diedAt = 200;
    caster.clearCast();
    const auto timeline = run(1000);
    EXPECT_TRUE(timeline.hits.empty());
    EXPECT_EQ(timeline.goneAt, 500);
}

// The arrow is released at 100 ms. At 150 a cancel for the caster drops the still-casting spell
// but not the flying arrow; a vitals update for that attacker and ability removes it, one for
// another ability does not; cancelCaster before release and a zone change clear what is left.
TEST_F(VisualEffectsTest, CancelsLandingsAndZoneChanges) {
    f.add("me", 0, 0);
    f.add("orc", 200, 0, "npc_monster");
    const std::string arrow = R"({"character_id":"me","ability_id":"shot","id":"shot","name":"Shot","is_melee":true,
        "release_delay_ms":100,"spell_shoot_speed":5,"target_x":200,"recipient_character_id":"orc",)" +
                              shootSheet() + "}";
    use(spellUse(R"("spell_cast_duration":500)"));
    use(arrow);
    ASSERT_EQ(effects.visuals().size(), 2u);
    EXPECT_TRUE(effects.visuals()[1].meleeProjectile);
    run(150);
    effects.onResult(f.world, "resultAbilityCancelled", core::json(R"({"character_id":"me"})"));
    ASSERT_EQ(effects.visuals().size(), 1u) << "the flying arrow stays";
    EXPECT_EQ(effects.visuals()[0].phase, SpellPhase::Travel);

    effects.onResult(f.world, "resultUpdateCharacterVitalsById",
                     core::json::parse(R"([{"character_id":"orc","vital_hp":5,"attacker_id":"me","ability_id":"other"}])"));
    EXPECT_EQ(effects.visuals().size(), 1u);
    effects.onResult(f.world, "resultUpdateCharacterVitalsById",
                     core::json::parse(R"([{"character_id":"orc","vital_hp":5,"attacker_id":"me","ability_id":"shot"}])"));
    EXPECT_TRUE(effects.visuals().empty()) << "the blow landed";
    EXPECT_TRUE(run(2000).hits.empty());

    use(arrow);
    effects.cancelCaster("me");
    EXPECT_TRUE(effects.visuals().empty()) << "an arrow not yet released goes";

    use(spellUse(R"("spell_cast_duration":500)"));
    use(arrow);
    effects.onResult(f.world, "resultZoneChange", core::json::object());
    EXPECT_TRUE(effects.visuals().empty());
}

TEST_F(VisualEffectsTest, MeleeProjectileNeedsALivingTarget) {
    f.add("me", 0, 0);
    auto& orc = f.add("orc", 200, 0, "npc_monster");
    const std::string arrow = R"({"character_id":"me","ability_id":"shot","id":"shot","name":"Shot","is_melee":true,
        "release_delay_ms":100,"spell_shoot_speed":50,"target_x":200,"recipient_character_id":"orc",)" +
                              shootSheet() + "}";
    struct Case {
        std::int64_t diedAt;  // 0: alive
        bool flies;
    } cases[] = {{0, true}, {100, true}, {99, false}};
    for (const auto& c : cases) {
        f.clock.set(0);
        effects.clear();
        orc.is_dead = c.diedAt != 0;
        orc.vital_hp = c.diedAt != 0 ? 0 : 100;
        orc.diedAt = c.diedAt;
        use(arrow);
        const auto timeline = run(150);
        EXPECT_EQ(timeline.spriteKinds.count(100) == 1, c.flies) << "died at " << c.diedAt;
        EXPECT_TRUE(timesOf(timeline, "spell_arcane_trail").empty()) << "melee projectiles leave no trail";
    }
    f.world.characters.erase("orc");
    f.clock.set(0);
    effects.clear();
    use(arrow);
    // With the target gone from the world, no sprite shows at all.
    EXPECT_TRUE(run(150).spriteKinds.empty()) << "a target that left";
}

// Names pick a base when there is no config: Frostfire Bolt gives fire, Price of SLICE gives ice,
// others arcane; a config makes it ability_<id>, and a type without config makes it spell_<type>.
TEST(SpellParticles, BasesAndAbilityPresets) {
    struct Case {
        const char* name;
        const char* type;
        bool config;
        const char* base;
    } cases[] = {
        {"Frostfire Bolt", "", false, "spell_fire"}, {"Arcane Missile", "", false, "spell_arcane"},
        {"Heal", "", false, "spell_arcane"},         {"Price of SLICE", "", false, "spell_ice"},
        {"Whatever", "fire", true, "ability_x"},     {"Whatever", "fire", false, "spell_fire"},
    };
    for (const auto& c : cases) {
        game::AbilityDef ability;
        ability.id = "x";
        ability.name = c.name;
        ability.spell_particle_type = c.type;
        if (c.config) ability.spell_particle_config = game::SpellParticleConfig{};
        EXPECT_EQ(spellParticleBase(ability), c.base) << c.name;
    }

    FeedbackWorld f;
    game::AbilityDef& fire = f.world.abilities["x"];
    fire.id = "x";
    fire.spell_particle_type = "fire";
    game::SpellParticleConfig config;
    config.trail.count = 77;
    fire.spell_particle_config = config;
    game::AbilityDef& odd = f.world.abilities["y"];
    odd.id = "y";
    odd.spell_particle_type = "nothing_like_it";
    odd.spell_particle_config = config;
    // Only x yields presets: y's unknown type yields none, so the three are x's cast, trail and
    // hit.
    const auto presets = abilityParticlePresets(f.world);
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].name, "ability_x_cast");
    EXPECT_EQ(presets[1].name, "ability_x_trail");
    EXPECT_EQ(presets[1].count, 77);
    EXPECT_EQ(presets[2].name, "ability_x_hit");
    // The hit count, left at the config's default, matches the spell_fire_hit preset.
    EXPECT_EQ(presets[2].count, game::findParticlePreset("spell_fire_hit")->count);

    game::ParticleSystem particles(1, 1024);
    registerAbilityParticlePresets(f.world, particles);
    // spawn returns how many particles it made: 77 for the registered trail, 0 for an unregistered
    // name.
    EXPECT_EQ(particles.spawn("ability_x_trail", 0, 0), 77);
    EXPECT_EQ(particles.spawn("ability_y_trail", 0, 0), 0);
}

}  // namespace
}  // namespace talmire::app
