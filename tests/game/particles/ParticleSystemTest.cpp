/*
 * Checks ParticleSystem, a fixed pool of 1024 slots driven by a seeded generator, with a live
 * limit given to its constructor, and the free particleSprite function that turns one particle
 * into draw values. Bursts are predicted by replaying the generator locally in the system's draw
 * order. Other tests cover the live limit, per-preset group caps, reuse of the shortest-lived slot
 * when the pool is full, time steps capped at a tenth of a second, drag per sixtieth of a second,
 * and death at exactly zero life. The rest cover clear, named and per-emitter presets, and sprite
 * opacity, size, rotation and colour steps. State flows through spawn or spawnPreset, which fill
 * slots and groups, and update, which ages particles by the millisecond clock passed in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "game/particles/ParticleSystem.h"

namespace talmire::game {
namespace {

constexpr double kPi = std::numbers::pi;

// The system's generator written out again, to predict a burst draw by draw.
struct Lcg {
    // The seed given to ParticleSystem; after a burst it must equal the system's rngState.
    std::uint32_t state;
    double next() {
        // Unsigned arithmetic wraps modulo 2^32; the top 24 bits divided by 2^24 give a value in
        // [0, 1).
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// Copies the alive slots in pool order, the order the burst checks replay draws in.
std::vector<Particle> live(const ParticleSystem& system) {
    std::vector<Particle> out;
    for (const auto& p : system.pool())
        if (p.alive) out.push_back(p);
    return out;
}

// Returns -1 when no group has that name, so an absent group differs from an empty one.
std::int32_t groupLive(const ParticleSystem& system, const std::string& name) {
    for (const auto& g : system.groups())
        if (g.name == name) return g.live;
    return -1;
}

TEST(ParticleSystem, StartsEmptyWithSlotDefaults) {
    // The second argument is the live limit; the pool is 1024 slots whatever the limit.
    ParticleSystem system(7, 900);
    ASSERT_EQ(system.pool().size(), 1024u);
    EXPECT_EQ(system.liveCount(), 0u);
    EXPECT_EQ(system.rngState(), 7u);
    const Particle& p = system.pool()[1023];
    EXPECT_FALSE(p.alive);
    EXPECT_EQ(p.maxLife, 1.0);
    EXPECT_EQ(p.alpha, 1.0);
    EXPECT_EQ(p.drag, 0.95);
    EXPECT_EQ(p.colorStart, (Rgb{255, 255, 255}));
    // Group -1 means the slot belongs to no group.
    EXPECT_EQ(p.group, -1);
}

TEST(ParticleSystem, BurstFollowsTheSeededDrawOrder) {
    ParticleSystem system(1, 900);
    const ParticlePreset& spark = *findParticlePreset("hit_spark");  // no direction, no spin
    ASSERT_EQ(system.spawn("hit_spark", 100, 200), 16);

    Lcg rng{1};
    auto particles = live(system);
    ASSERT_EQ(particles.size(), 16u);
    // Each particle takes seven draws in this order: angle over the full circle (the preset has no
    // direction), speed, life, size, x and y jitter of ±3 around the spawn point, and rotation.
    // Sixteen particles use 112 draws.
    for (const auto& p : particles) {
        double angle = rng.next() * 2 * kPi;
        double speed = 100 + rng.next() * 140;
        double life = 0.22 + rng.next() * (0.48 - 0.22);
        double size = 4 + rng.next() * 8;
        double x = 100 + (rng.next() - 0.5) * 6;
        double y = 200 + (rng.next() - 0.5) * 6;
        double rotation = rng.next() * 2 * kPi;
        EXPECT_DOUBLE_EQ(p.vx, std::cos(angle) * speed);
        EXPECT_DOUBLE_EQ(p.vy, std::sin(angle) * speed);
        EXPECT_DOUBLE_EQ(p.life, life);
        EXPECT_EQ(p.maxLife, p.life);
        EXPECT_DOUBLE_EQ(p.size, size);
        EXPECT_DOUBLE_EQ(p.x, x);
        EXPECT_DOUBLE_EQ(p.y, y);
        EXPECT_DOUBLE_EQ(p.rotation, rotation);
        EXPECT_EQ(p.rotationSpeed, 0);
        EXPECT_EQ(p.colorEnd, spark.colorEnd);
        EXPECT_TRUE(p.additive);
        // hit_spark uses the ember texture, whose index is 6.
        EXPECT_EQ(p.textureKind, 6);
        EXPECT_EQ(p.group, -1);
    }
    EXPECT_EQ(system.rngState(), rng.state);

    // A preset with a direction and a spin draws its angle in the spread and one more value.
    ParticleSystem chips(9, 900);
    ASSERT_EQ(chips.spawn("mine_chip", 0, 0), 16);
    Lcg again{9};
    // With a direction, the angle is direction + (r - 0.5) × spread, here -π/2 ± 13π/40. After
    // speed come the same five draws as before, then one more for spin in ±rotationSpeed (±7), so
    // eight draws per particle.
    for (const auto& p : live(chips)) {
        double angle = (again.next() - 0.5) * (13 * kPi / 20) - kPi / 2;
        double speed = 80 + again.next() * 130;
        for (int i = 0; i < 5; ++i) again.next();
        double spin = (again.next() - 0.5) * 7 * 2;
        // The angle stays within (-π, π), so atan2 gives it back directly.
        EXPECT_DOUBLE_EQ(std::atan2(p.vy, p.vx), angle);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), speed, 1e-9);
        EXPECT_DOUBLE_EQ(p.rotationSpeed, spin);
    }
    EXPECT_EQ(chips.rngState(), again.state);
}

TEST(ParticleSystem, SpawnsNothingForZeroCountUnknownNameOrFullSystem) {
    ParticleSystem system(1, 900);
    ParticlePreset none("none", 0, false, 0);
    // A zero-count preset and an unknown name spawn nothing and draw nothing from the generator.
    EXPECT_EQ(system.spawnPreset(none, 0, 0), 0);
    EXPECT_EQ(system.spawn("no_such_preset", 0, 0), 0);
    EXPECT_EQ(system.rngState(), 1u);

    ParticlePreset many("many", 1000, false, 0);
    many.lifeMin = many.lifeMax = 5;
    // 1000 requested against a limit of 900 gives 900; with a life of 5 none die before the next
    // spawn.
    EXPECT_EQ(system.spawnPreset(many, 0, 0), 900);
    EXPECT_EQ(system.liveCount(), 900u);
    auto before = live(system);
    std::uint32_t rng = system.rngState();
    // At the limit, a spawn returns 0 without drawing and without replacing live particles, as the
    // unchanged positions show.
    EXPECT_EQ(system.spawn("hit_spark", 50, 50), 0);
    EXPECT_EQ(system.rngState(), rng);
    auto after = live(system);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].x, before[i].x);
}

TEST(ParticleSystem, SnowAndCombatTogetherStayWithinTheLiveLimit) {
    ParticleSystem system(1, 900);
    int spawned = 0;
    std::int64_t now = 0;
    // Every 16 ms, snow bursts every 5 frames, large snow every 30 and crit bursts every 3. The
    // live count must never pass 900, must equal the alive slots, and the grouped alive slots must
    // equal the two snow groups' counts, since crit_burst is ungrouped.
    for (int frame = 0; frame < 600; ++frame) {  // ten seconds of snow at 60 frames per second
        now += 16;
        if (frame % 5 == 0) spawned += system.spawn("weather_snow_flake", 500, 300);
        if (frame % 30 == 0) spawned += system.spawn("weather_snow_flake_large", 500, 300);
        if (frame % 3 == 0) spawned += system.spawn("crit_burst", 400, 300);
        system.update(now);
        ASSERT_LE(system.liveCount(), 900u);
        std::uint64_t counted = live(system).size();
        ASSERT_EQ(system.liveCount(), counted);
        std::int64_t grouped = 0;
        for (const auto& p : system.pool())
            if (p.alive && p.group >= 0) ++grouped;
        ASSERT_EQ(grouped, groupLive(system, "weather_snow_flake") + groupLive(system, "weather_snow_flake_large"));
    }
    EXPECT_GT(spawned, 900);
    EXPECT_GE(system.liveCount(), 800u);  // the limit, not the pool, bounds the snow
}

TEST(ParticleSystem, GroupCapEndsABurstAndFreesWithDeaths) {
    ParticleSystem system(3, 900);
    int total = 0;
    // Fifteen bursts of 4 fill the cap of 60, so the last five return 0 and a further spawn also
    // returns 0.
    for (int i = 0; i < 20; ++i) total += system.spawn("weather_rain_splash", 0, 0);  // 4 a burst, cap 60
    EXPECT_EQ(total, 60);
    EXPECT_EQ(groupLive(system, "weather_rain_splash"), 60);
    EXPECT_EQ(system.spawn("weather_rain_splash", 0, 0), 0);

    ParticlePreset capped("capped", 10, false, 0);
    capped.grouped = true;
    capped.groupCap = 15;
    capped.lifeMin = capped.lifeMax = 1;
    EXPECT_EQ(system.spawnPreset(capped, 0, 0), 10);
    // A burst stops part way when its group reaches the cap: 10 live plus 5 more reaches 15.
    EXPECT_EQ(system.spawnPreset(capped, 0, 0), 5);  // stops at the cap
    // Groups are listed in the order they were first created.
    EXPECT_EQ(system.groups().back().name, "capped");

    // The first update, from time 0, steps 0.1 s and each later one another 0.1 s. The splashes,
    // living at most 0.2 s, are gone by 300, while the capped particles with life 1 remain and
    // leave room for a new splash burst.
    system.update(100);
    system.update(200);
    system.update(300);  // the splashes live at most 0.2 s
    EXPECT_EQ(groupLive(system, "weather_rain_splash"), 0);
    EXPECT_EQ(groupLive(system, "capped"), 15);
    EXPECT_EQ(system.liveCount(), 15u);
    EXPECT_EQ(system.spawn("weather_rain_splash", 0, 0), 4);
}

TEST(ParticleSystem, FullPoolReusesTheShortestLife) {
    ParticleSystem system(1, 5000);  // a limit above the pool: the pool itself fills
    ParticlePreset longLived("long", 1024, false, 0);
    longLived.lifeMin = 5;
    longLived.lifeMax = 9;
    // Lives are drawn between 5 and 9, so exactly one slot holds the shortest.
    ASSERT_EQ(system.spawnPreset(longLived, 0, 0), 1024);
    std::size_t shortest = 0;
    for (std::size_t i = 1; i < 1024; ++i)
        if (system.pool()[i].life < system.pool()[shortest].life) shortest = i;

    ParticlePreset grouped("g", 1, false, 3);
    grouped.grouped = true;
    grouped.groupCap = 10;
    grouped.lifeMin = grouped.lifeMax = 20;
    // With all 1024 slots alive and the limit not reached, the new particle takes the
    // shortest-lived slot and joins group 0, the first group created; the live count stays 1024.
    ASSERT_EQ(system.spawnPreset(grouped, 0, 0), 1);
    EXPECT_EQ(system.liveCount(), 1024u);
    EXPECT_EQ(system.pool()[shortest].textureKind, 3);
    EXPECT_EQ(system.pool()[shortest].group, 0);

    // Reusing a grouped slot takes it out of its group.
    ParticlePreset again("again", 1, false, 4);
    again.lifeMin = again.lifeMax = 30;
    // The next slot to be reused is found the same way over the lives as they are now.
    std::size_t next = 0;
    for (std::size_t i = 1; i < 1024; ++i)
        if (system.pool()[i].life < system.pool()[next].life) next = i;
    ASSERT_EQ(system.spawnPreset(again, 0, 0), 1);
    EXPECT_EQ(system.pool()[next].textureKind, 4);
    EXPECT_EQ(system.liveCount(), 1024u);
}

TEST(ParticleSystem, UpdateStepsWithTimeCapAndDrag) {
    ParticleSystem system(1, 900);
    ParticlePreset mover("mover", 1, false, 0);
    mover.lifeMin = mover.lifeMax = 10;
    mover.speedMin = mover.speedMax = 60;
    mover.hasDirection = true;
    mover.spread = 0;  // straight along +x
    ASSERT_EQ(system.spawnPreset(mover, 0, 0), 1);
    Particle start = live(system)[0];

    // The step is capped at 0.1 s, and drag applies once per sixtieth of a second: 0.95^6.
    // Position moves by the velocity after drag times 0.1, and life falls by 0.1.
    system.update(5000);  // a first update after a long wait moves by a tenth of a second
    Particle p = live(system)[0];
    double f = std::pow(0.95, 6.0);
    EXPECT_DOUBLE_EQ(p.vx, f * 60);
    EXPECT_DOUBLE_EQ(p.x, start.x + f * 60 * 0.1);
    EXPECT_DOUBLE_EQ(p.life, 10 - 0.1);
    EXPECT_EQ(system.lastUpdateMs(), 5000);

    // Zero elapsed time steps nothing.
    system.update(5000);  // the same time again moves nothing
    EXPECT_EQ(live(system)[0].x, p.x);

    ParticleSystem sixtieth(1, 900);
    ASSERT_EQ(sixtieth.spawnPreset(mover, 0, 0), 1);
    // The first update only sets the clock for the 50 ms step that follows.
    sixtieth.update(1000);
    double vx = live(sixtieth)[0].vx;
    // 16.666.. ms is not a whole millisecond; over 50 ms the factor is 0.95 ^ 3.
    sixtieth.update(1050);
    EXPECT_NEAR(live(sixtieth)[0].vx, vx * std::pow(0.95, 3.0), 1e-9);

    // Gravity and acceleration add after the drag; rotation follows its speed.
    ParticleSystem falling(1, 900);
    ParticlePreset drop("drop", 1, false, 0);
    drop.lifeMin = drop.lifeMax = 10;
    // Drag 1 keeps velocity. The starting speed is 0, so vy becomes 100 × 0.1 = 10 and vx becomes
    // -50 × 0.1 = -5, and y moves by the new vy × 0.1 = 1.
    drop.drag = 1;
    drop.gravity = 100;
    drop.accelX = -50;
    drop.rotationSpeed = 2;
    ASSERT_EQ(falling.spawnPreset(drop, 0, 0), 1);
    Particle before = live(falling)[0];
    falling.update(100);
    Particle after = live(falling)[0];
    EXPECT_DOUBLE_EQ(after.vy, 10);
    EXPECT_DOUBLE_EQ(after.vx, -5);
    EXPECT_DOUBLE_EQ(after.y, before.y + 1);
    EXPECT_DOUBLE_EQ(after.rotation, before.rotation + before.rotationSpeed * 0.1);
}

TEST(ParticleSystem, ParticleDiesWhenLifeReachesExactlyZero) {
    ParticleSystem system(1, 900);
    ParticlePreset brief("brief", 3, false, 0);
    brief.lifeMin = brief.lifeMax = 0.0625;
    brief.grouped = true;
    brief.groupCap = 5;
    ASSERT_EQ(system.spawnPreset(brief, 0, 0), 3);
    // 62 ms leaves 0.0625 - 0.062 of life; the next 63 ms takes it below zero.
    system.update(62);  // a little life is left
    EXPECT_EQ(system.liveCount(), 3u);
    system.update(125);
    EXPECT_EQ(system.liveCount(), 0u);
    ParticleSystem exact(1, 900);
    ParticlePreset quarter = brief;
    quarter.lifeMin = quarter.lifeMax = 0.1;
    ASSERT_EQ(exact.spawnPreset(quarter, 0, 0), 3);
    // 100 ms takes a life of 0.1 to exactly zero, and that counts as death: the group count
    // returns to 0 and every slot's group goes back to -1.
    exact.update(100);
    EXPECT_EQ(exact.liveCount(), 0u);
    EXPECT_EQ(groupLive(exact, "brief"), 0);
    for (const auto& p : exact.pool()) EXPECT_EQ(p.group, -1);
}

TEST(ParticleSystem, ClearKeepsTheGeneratorAndPresets) {
    ParticleSystem system(1, 900);
    // setPresets registers presets that spawn can find by name next to the built-in table.
    system.setPresets({ParticlePreset("mine", 2, false, 0)});
    system.spawn("loading_mote", 0, 0);
    system.spawn("mine", 0, 0);
    system.update(40);
    std::uint32_t rng = system.rngState();
    // clear removes live particles and groups and resets the clock. The generator state and the
    // named presets stay, so "mine" still spawns 2.
    system.clear();
    EXPECT_EQ(system.liveCount(), 0u);
    EXPECT_TRUE(system.groups().empty());
    EXPECT_EQ(system.lastUpdateMs(), 0);
    EXPECT_EQ(system.rngState(), rng);
    EXPECT_EQ(system.spawn("mine", 0, 0), 2);
}

TEST(ParticleSystem, NamedPresetsComeAfterTheBuiltInTable) {
    ParticleSystem system(1, 900);
    ParticlePreset shadow("hit_spark", 2, false, 0);
    ParticlePreset first("custom", 1, false, 0);
    ParticlePreset second("custom", 3, false, 0);
    // Named presets are kept per name, so the two "custom" entries leave two names. A built-in
    // name always wins over a named preset, and among duplicates the later one is used.
    system.setPresets({shadow, first, second});
    EXPECT_EQ(system.namedPresets().size(), 2u);
    EXPECT_EQ(system.spawn("hit_spark", 0, 0), 16);  // the built-in one
    EXPECT_EQ(system.spawn("custom", 0, 0), 3);       // the later of a name
    // An empty list removes every named preset.
    system.setPresets({});
    EXPECT_EQ(system.spawn("custom", 0, 0), 0);
}

TEST(ParticleSystem, EmitterOverridesDeriveOnePresetPerOwnerAndIndex) {
    ParticleSystem system(1, 900);
    SpritesheetParticle plain{"ambient_fire", 0, 0, 200, {}};
    // With no overrides the built-in preset itself is returned, not a copy. An unknown base name
    // gives null even when overrides are set.
    EXPECT_EQ(system.presetForEmitter("sheet", 0, plain), findParticlePreset("ambient_fire"));
    SpritesheetParticle unknown{"campfire", 0, 0, 200, {}};
    unknown.overrides.count = 3;
    EXPECT_EQ(system.presetForEmitter("sheet", 0, unknown), nullptr);

    SpritesheetParticle tinted = plain;
    tinted.overrides.texture = "leaf";
    tinted.overrides.colorStart = Rgb{1, 2, 3};
    tinted.overrides.alphaStart = 0.5;
    tinted.overrides.count = 2;
    tinted.overrides.drag = 0.5;
    // The derived preset is named "zo_" + owner + ":" + index. The leaf texture is index 7,
    // overridden fields replace the base's, and the rest, such as gravity -80, come from
    // ambient_fire.
    const ParticlePreset* derived = system.presetForEmitter("sheet", 1, tinted);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->name, "zo_sheet:1");
    EXPECT_EQ(derived->textureKind, 7);
    EXPECT_EQ(derived->colorStart, (Rgb{1, 2, 3}));
    EXPECT_EQ(derived->colorEnd, findParticlePreset("ambient_fire")->colorEnd);
    EXPECT_EQ(derived->alpha, 0.5);
    EXPECT_EQ(derived->count, 2);
    EXPECT_EQ(derived->drag, 0.5);
    EXPECT_EQ(derived->gravity, -80);

    // Derived presets are cached per owner and index. Later override changes are ignored, another
    // owner gets its own, and clear() keeps the cache.
    tinted.overrides.count = 9;  // built once: later overrides change nothing
    EXPECT_EQ(system.presetForEmitter("sheet", 1, tinted), derived);
    EXPECT_EQ(derived->count, 2);
    EXPECT_NE(system.presetForEmitter("other", 1, tinted), derived);
    system.clear();
    EXPECT_EQ(system.presetForEmitter("sheet", 1, tinted), derived);

    ParticleEmitterSpec badTexture;
    badTexture.texture = "Leaf";
    // Texture names are matched exactly; an unknown one falls back to index 0.
    EXPECT_EQ(applyEmitterOverrides(*findParticlePreset("ambient_fire"), badTexture).textureKind, 0);

    // A grouped derived preset counts in a group of its own.
    SpritesheetParticle mote{"loading_mote", 0, 0, 200, {}};
    mote.overrides.count = 200;
    const ParticlePreset* own = system.presetForEmitter("npc", 0, mote);
    // loading_mote's cap of 160 bounds the 200 requested. The derived preset counts in the group
    // "zo_npc:0", so the built-in mote's group still has room.
    EXPECT_EQ(system.spawnPreset(*own, 0, 0), 160);
    EXPECT_EQ(groupLive(system, "zo_npc:0"), 160);
    EXPECT_EQ(system.spawn("loading_mote", 0, 0), 1);
}

// The opacity and size checks below work on the life fraction life / maxLife.
Particle liveParticle(double life, double maxLife) {
    Particle p;
    p.alive = true;
    p.life = life;
    p.maxLife = maxLife;
    p.size = 10;
    return p;
}

// Curve opacity is linear between points. For K1 at 0.225, halfway from (0.45, 1) to (0, 0), it
// gives 0.5. For K3 at 0.55, halfway from (0.8, 1) to (0.3, 0.7), it gives 0.85. With no curve,
// additive particles give 0.8 at 0.8 and 0.16 at 0.2, and others match sin(π × fraction) at both
// sampled points.
TEST(ParticleSprite, OpacityFromCurveOrDefaultFade) {
    struct Case {
        std::vector<CurvePoint> curve;
        bool additive;
        double b;
        double opacity;
    } cases[] = {
        {{{1, 1}, {0.45, 1}, {0, 0}}, false, 1.0, 1.0},
        {{{1, 1}, {0.45, 1}, {0, 0}}, false, 0.6, 1.0},
        {{{1, 1}, {0.45, 1}, {0, 0}}, false, 0.225, 0.5},
        {{{1, 0}, {0.8, 1}, {0.3, 0.7}, {0, 0}}, false, 0.9, 0.5},
        {{{1, 0}, {0.8, 1}, {0.3, 0.7}, {0, 0}}, false, 0.55, 0.85},
        {{{0.5, 0.4}}, false, 0.9, 0.4},  // one point: its value all life
        {{{0.5, 0.4}}, false, 0.1, 0.4},
        {{{1, 1}, {0.5, 0.8}}, false, 0.25, 0.8},  // below every point: the last value
        {{}, true, 0.8, 0.8},
        {{}, true, 0.2, 0.2 * 0.8},
        {{}, false, 0.5, 1.0},
        {{}, false, 0.25, std::sin(kPi * 0.25)},
    };
    for (const auto& c : cases) {
        Particle p = liveParticle(c.b * 2, 2);
        p.additive = c.additive;
        // The particle holds its curve in a fixed array with curveCount live entries.
        std::copy(c.curve.begin(), c.curve.end(), p.curve.begin());
        p.curveCount = static_cast<std::int32_t>(c.curve.size());
        p.alpha = 0.5;
        auto s = particleSprite(p);
        ASSERT_TRUE(s.has_value()) << c.b;
        // Sprite alpha is the opacity times the particle's own alpha, and halfSize is size ×
        // √fraction.
        EXPECT_NEAR(s->alpha, c.opacity * 0.5, 1e-12) << c.b;
        EXPECT_NEAR(s->halfSize, std::sqrt(c.b) * 10, 1e-12);
    }
}

TEST(ParticleSprite, ThresholdsRotationAndColourSteps) {
    Particle p = liveParticle(1, 1);
    p.curve[0] = {1, 0.015};
    p.curveCount = 1;
    // Opacity must be strictly above 0.015 to be drawn.
    EXPECT_FALSE(particleSprite(p).has_value());  // opacity 0.015 is not drawn
    p.curve[0] = {1, 0.0151};
    EXPECT_TRUE(particleSprite(p).has_value());
    p.size = 0.5;
    // At full life halfSize equals size, so a size of 0.5 is the smallest drawn.
    EXPECT_TRUE(particleSprite(p).has_value());  // half a pixel is drawn
    p.size = 0.49;
    EXPECT_FALSE(particleSprite(p).has_value());

    Particle spun = liveParticle(1, 1);
    spun.additive = true;
    spun.rotation = 2;
    // The stored rotation is used only when the particle spins; with alignToVelocity the angle
    // comes from atan2(vy, vx), π/2 for (0, 3).
    EXPECT_EQ(particleSprite(spun)->rotation, 0);  // no spin, no alignment: unrotated
    spun.rotationSpeed = 1;
    EXPECT_EQ(particleSprite(spun)->rotation, 2);
    spun.alignToVelocity = true;
    spun.vx = 0;
    spun.vy = 3;
    EXPECT_DOUBLE_EQ(particleSprite(spun)->rotation, kPi / 2);

    Particle c = liveParticle(1, 1);
    c.additive = true;
    c.colorStart = {255, 245, 120};
    c.colorEnd = {255, 70, 0};
    // The colour moves in eight steps: step = ⌊(1 - fraction) × 8⌋, kept at most 7, so 0.875 gives
    // 1 and 0.1 gives 7. Each channel is start + (end - start) × step / 7, truncated: green 245 -
    // 175 / 7 = 220 and blue 120 - 120 / 7 = 102 at step 1.
    struct Step {
        double b;
        std::int32_t step, green, blue;
    } steps[] = {{1.0, 0, 245, 120}, {0.876, 0, 245, 120}, {0.875, 1, 220, 102}, {0.5, 4, 145, 51}, {0.125, 7, 70, 0},
                 {0.1, 7, 70, 0}};
    for (const auto& s : steps) {
        c.life = s.b;
        auto sprite = particleSprite(c);
        ASSERT_TRUE(sprite.has_value()) << s.b;
        EXPECT_EQ(sprite->colorStep, s.step) << s.b;
        EXPECT_EQ(sprite->red, 255);
        EXPECT_EQ(sprite->green, s.green) << s.b;
        EXPECT_EQ(sprite->blue, s.blue) << s.b;
    }
}

TEST(ParticleSprite, ColoursFromOutsideCannotOverflow) {
    Particle p = liveParticle(0.5, 1);
    p.additive = true;
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t small = std::numeric_limits<std::int32_t>::min();
    p.colorStart = {small, big, -40};
    p.colorEnd = {big, small, 400};
    // Channels are interpolated without int32 overflow and clamped to 0..255, so int32 min to max
    // gives 255 and max to min gives 0 at step 4.
    auto s = particleSprite(p);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->colorStep, 4);
    EXPECT_EQ(s->red, 255);
    EXPECT_EQ(s->green, 0);
    EXPECT_EQ(s->blue, 211);  // -40 + 440 x 4 / 7

    Particle empty = liveParticle(0, 0);  // a zero life gives no sprite rather than a NaN
    EXPECT_FALSE(particleSprite(empty).has_value());
}

// Across -1..10, only kinds 8 and 9 count as image particles.
TEST(ParticleSystem, ImageKinds) {
    for (int kind = -1; kind <= 10; ++kind) EXPECT_EQ(isImageParticleKind(kind), kind == 8 || kind == 9) << kind;
}

}  // namespace
}  // namespace talmire::game
