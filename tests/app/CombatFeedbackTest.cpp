/*
 * Checks the melee hit feedback and three timed effect trackers, driven only by explicit
 * millisecond times. The first test covers which effect name and particle preset a melee ability
 * gets and how many particles a hit spawns. CleaveCrescents, StaggerEffects and EnrageHighlights
 * are each fed with add, mark, start or set. They are then advanced with tick, shakeOffsets,
 * intensities or prune, and the counts and values these return are compared with numbers worked
 * out by hand.
 */
#include "app/feedback/CombatFeedback.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/combat/Ability.h"
#include "game/particles/ParticleSystem.h"

namespace talmire::app {
namespace {

// Builds a melee ability whose particle config sets the hit count to 2. A preset count of 2 can
// only come from this override, so the count shows whether the config reached the preset.
game::AbilityDef melee(const char* particleType, bool repeat = false) {
    game::AbilityDef ability;
    ability.id = "a";
    ability.is_melee = true;
    ability.spell_particle_type = particleType;
    ability.is_repeat_melee1 = repeat;
    game::SpellParticleConfig config;
    config.hit.count = 2;
    ability.spell_particle_config = config;
    return ability;
}

// Only a melee particle type keeps its name. A repeating stun falls back to the regular effect,
// and so does a non-melee type such as fire.
TEST(MeleeHits, EffectNamesAndPresets) {
    struct Case {
        const char* type;
        bool repeat;
        const char* name;
    } cases[] = {
        {"melee_power", false, "melee_power"}, {"melee_cleave", false, "melee_cleave"},
        {"melee_stun", false, "melee_stun"},   {"melee_stun", true, "melee_regular"},
        {"fire", false, "melee_regular"},      {"melee_regular", false, "melee_regular"},
    };
    for (const auto& c : cases) {
        const auto ability = melee(c.type, c.repeat);
        EXPECT_EQ(meleeEffectName(&ability), c.name) << c.type;
        const auto preset = meleeHitPreset(&ability);
        EXPECT_EQ(preset.name, c.name);
        const bool overridden = std::string(c.name) != "melee_regular";
        EXPECT_EQ(preset.count == 2, overridden) << c.type << ": only named effects take the overrides";
    }
    EXPECT_EQ(meleeEffectName(nullptr), "melee_regular");

    game::ParticleSystem particles(1, 1024);
    const auto power = melee("melee_power");
    const int flash = game::findParticlePreset("melee_power_flash")->count;
    // A power hit spawns its flash preset plus the 2 hit particles of the override. With no
    // ability, only the regular preset's particles come.
    EXPECT_EQ(spawnMeleeHitEffects(particles, &power, 0, 0, {1.0, true}), flash + 2);
    EXPECT_EQ(spawnMeleeHitEffects(particles, nullptr, 0, 0, {}), game::findParticlePreset("melee_regular")->count);
}

TEST(CleaveCrescentsTest, OnePerSwingAndTwelvePuffsOnTheArc) {
    CleaveCrescents crescents;
    // Adds at 1000, 1249 and 1250 by the same attacker show that a new arc is accepted only from
    // 250 ms after the last accepted one. Another attacker is not held back.
    EXPECT_TRUE(crescents.add("orc", {0, 0}, {10, 0}, 1000));
    EXPECT_FALSE(crescents.add("orc", {0, 0}, {0, 10}, 1000)) << "the second target of one swing";
    EXPECT_FALSE(crescents.add("orc", {0, 0}, {0, 10}, 1249));
    // A target on the attacker's own point gives no direction, so no arc is added.
    EXPECT_FALSE(crescents.add("elf", {5, 5}, {5, 5}, 1000)) << "a target on the attacker's point";
    EXPECT_TRUE(crescents.add("elf", {5, 5}, {5, 6}, 1001));
    EXPECT_TRUE(crescents.add("orc", {0, 0}, {0, 10}, 1250));
    ASSERT_EQ(crescents.crescents().size(), 3u);

    game::ParticleSystem particles(1, 1024);
    const int puff = game::findParticlePreset("melee_cleave_crescent")->count;
    // All three arcs spawn their first puff at the first tick, even the one added for 1250.
    EXPECT_EQ(crescents.tick(1000, particles), 3 * puff) << "the first puff of each at once, also of those not yet started";
    EXPECT_EQ(crescents.crescents()[0].spawned, 1);
    crescents.tick(1150, particles);
    // 150 ms into a 300 ms arc: 150 * 11 / 300 is 5 in integer division, plus the first puff,
    // gives 6 of the 12 puffs.
    EXPECT_EQ(crescents.crescents()[0].spawned, 150 * 11 / 300 + 1);
    EXPECT_EQ(crescents.crescents()[2].spawned, 1);
    // The remainders are 12 - 6, 12 - 6 (the arc from 1001 also reached 6 at 1150) and 12 - 1.
    // Finished arcs are then dropped.
    EXPECT_EQ(crescents.tick(2300, particles), (6 + 6 + 11) * puff) << "every puff is due";
    EXPECT_TRUE(crescents.crescents().empty());
}

// A mark at 0 lets a stagger start at 999 but not at 1000. A start uses up the mark, and a zero
// duration starts nothing.
TEST(StaggerEffectsTest, OnlyAStaggerSoonAfterAStunShows) {
    StaggerEffects staggers;
    EXPECT_FALSE(staggers.start("orc", 500, 0)) << "no stun hit";
    staggers.mark("orc", 0);
    EXPECT_FALSE(staggers.start("orc", 500, 1000));
    staggers.mark("orc", 0);
    EXPECT_TRUE(staggers.start("orc", 500, 999));
    EXPECT_FALSE(staggers.start("orc", 500, 999)) << "the mark was used";
    staggers.mark("elf", 0);
    EXPECT_FALSE(staggers.start("elf", 0, 10));

    game::ParticleSystem particles(1, 1024);
    const int crackle = game::findParticlePreset("melee_stun_crackle")->count;
    bool here = true;
    const auto position = [&](std::string_view) -> std::optional<game::Vec2> {
        if (!here) return std::nullopt;
        return game::Vec2{1, 2};
    };
    // Crackles come 60 ms apart: at 999 and 1059, none at 1058.
    EXPECT_EQ(staggers.tick(999, position, particles), crackle);
    EXPECT_EQ(staggers.tick(1058, position, particles), 0);
    EXPECT_EQ(staggers.tick(1059, position, particles), crackle);

    const auto shake = staggers.shakeOffsets(999 + 85);
    ASSERT_EQ(shake.size(), 1u);
    EXPECT_EQ(shake.at("orc"), (game::Vec2{2, 1}));
    EXPECT_EQ(staggers.shakeOffsets(999 + 40 * 7).at("orc"), (game::Vec2{-2, 2}));
    // A stagger started at 999 for 500 ms is gone at 1499.
    EXPECT_EQ(staggers.tick(1499, position, particles), 0);
    EXPECT_TRUE(staggers.empty()) << "it ended";

    staggers.mark("orc", 2000);
    staggers.start("orc", 500, 2000);
    // When the position callback finds no character, the tick drops its stagger.
    here = false;
    staggers.tick(2001, position, particles);
    EXPECT_TRUE(staggers.empty()) << "its character is gone";
}

TEST(EnrageHighlightsTest, RampPulseAndFade) {
    EnrageHighlights glows;
    EXPECT_TRUE(glows.set("orc", true, 0));
    EXPECT_FALSE(glows.set("orc", true, 100)) << "a running glow is left alone";
    // The pulse is a cosine over a 1000 ms period, ranging from 0.45 to 0.9. At 75 ms it is scaled
    // by a ramp factor of 0.5. Later it peaks at 0.9 at 500 ms and is back at 0.45 at 1000 ms.
    EXPECT_DOUBLE_EQ(glows.intensities(75).at("orc"), (0.45 + 0.45 * (0.5 - 0.5 * std::cos(2 * M_PI * 0.075))) * 0.5);
    EXPECT_NEAR(glows.intensities(500).at("orc"), 0.9, 1e-12);
    EXPECT_NEAR(glows.intensities(1000).at("orc"), 0.45, 1e-12);
    EXPECT_TRUE(glows.intensities(0).empty()) << "nothing at the first instant";

    EXPECT_FALSE(glows.set("orc", false, 500));
    // Switched off at 500, the glow keeps the 0.9 it had then, and by 700 the fade has halved it.
    EXPECT_NEAR(glows.intensities(700).at("orc"), 0.9 * 0.5, 1e-12) << "frozen at its last pulse, half faded";
    const auto alive = [](std::string_view) { return true; };
    glows.prune(899, alive);
    EXPECT_FALSE(glows.empty());
    // Switching it on during the fade starts a new glow, so set returns true.
    EXPECT_TRUE(glows.set("orc", true, 800)) << "enraged again during the fade";
    EXPECT_TRUE(glows.intensities(800).empty()) << "the ramp restarts from 0";
    glows.prune(5000, alive);
    EXPECT_FALSE(glows.empty());
    // Only a prune whose callback reports the character gone removes a glow that is still on.
    glows.prune(5000, [](std::string_view) { return false; });
    EXPECT_TRUE(glows.empty());
}

}  // namespace
}  // namespace talmire::app
