/*
 * Exercises four particle spawners (weather, zone-object emitters, crafting stations and loading
 * motes), each against a fresh particle system capped at 900 live particles, with time given as
 * plain milliseconds or through a fake clock. Each tick returns how much that frame produced, and
 * the tests trace those counts frame by frame. They then check where the live particles landed
 * against one shared view rectangle, and which per-object timing state the spawner kept, dropped
 * or cleared between ticks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/feedback/LoadingMotes.h"
#include "app/feedback/ObjectEmitterTimers.h"
#include "app/feedback/StationEffects.h"
#include "app/feedback/WeatherSpawner.h"
#include "game/particles/ParticleSystem.h"
#include "support/FakeClock.h"

namespace talmire::app {
namespace {

using testsupport::FakeClock;

// The view spans x 1000 to 1800 and y 500 to 1100; every placement check below is measured against
// these bounds.
const render::WorldRect kView{1000, 500, 800, 600};

// Returns the live count of the first group with that name, and 0 when no group has it, which is
// how an ungrouped preset reads as 0 below.
std::int32_t groupLive(const game::ParticleSystem& system, const std::string& name) {
    for (const auto& g : system.groups())
        if (g.name == name) return g.live;
    return 0;
}

// Case and spacing matter: a capital, a trailing space or a shorter word gives no weather, and
// "Snowing" differs from "snowing" only by its capital.
TEST(WeatherSpawner, OnlyTheExactStatusesMakeWeather) {
    WeatherSpawner weather;
    game::ParticleSystem particles(1, 900);
    for (const char* status : {"Raining", "raining ", "rain", "", "sunny", "Snowing"})
        EXPECT_EQ(weather.tick(status, kView, 1000, particles), 0) << status;
    EXPECT_EQ(particles.liveCount(), 0u);
}

TEST(WeatherSpawner, RainBurstsEverySixteenMillisecondsOverTheView) {
    WeatherSpawner weather;
    game::ParticleSystem particles(1, 900);
    FakeClock clock(0);
    struct Frame {
        std::int64_t advance;
        int bursts;
    } frames[] = {{0, 2}, {10, 0}, {6, 2}, {15, 0}, {1, 2}, {17, 2}, {17, 2}};
    for (const auto& f : frames) {
        clock.advance(f.advance);
        EXPECT_EQ(weather.tick("raining", kView, clock.now(), particles), f.bursts) << clock.now();
    }
    // Five bursting frames, each adding 8 drops and 4 splashes.
    EXPECT_EQ(groupLive(particles, "weather_rain_drop"), 5 * 8);
    EXPECT_EQ(groupLive(particles, "weather_rain_splash"), 5 * 4);
    for (const auto& p : particles.pool()) {
        if (!p.alive) continue;
        EXPECT_GE(p.x, kView.x);
        EXPECT_LE(p.x, kView.x + kView.w);
        // Texture kind 8 is what tells drops from splashes here.
        if (p.textureKind == 8) {  // drops anywhere in the view
            EXPECT_GE(p.y, kView.y);
            EXPECT_LE(p.y, kView.y + kView.h);
            EXPECT_GT(p.vy, 0);  // falling
        } else {  // splashes on the line at nine tenths of the view
            // 500 + 0.9 × 600 puts every splash at y 1040.
            EXPECT_DOUBLE_EQ(p.y, kView.y + 0.9 * kView.h);
        }
    }

    // With the interval timer cleared, a tick only 1 ms later bursts again.
    weather.reset();  // a zone change: the next frame rains at once
    EXPECT_EQ(weather.tick("raining", kView, clock.now() + 1, particles), 2);
}

TEST(WeatherSpawner, SnowRunsTwoTimersAndStaysWithinItsCaps) {
    WeatherSpawner weather;
    game::ParticleSystem particles(1, 900);
    FakeClock clock(0);
    struct Frame {
        std::int64_t at;
        int bursts;
    } frames[] = {{0, 2}, {79, 0}, {220, 1}, {300, 1}, {379, 0}, {500, 2}, {580, 1}, {1000, 2}};
    for (const auto& f : frames) {
        clock.set(f.at);
        EXPECT_EQ(weather.tick("snowing", kView, clock.now(), particles), f.bursts) << f.at;
    }
    for (const auto& p : particles.pool()) {
        if (!p.alive) continue;
        // Width 1.2 × 800 centred on the view: from 1000 − 80 = 920 to 1000 + 880 = 1880.
        EXPECT_GE(p.x, kView.x - 0.1 * kView.w);  // 1.2 view widths wide
        EXPECT_LE(p.x, kView.x + 1.1 * kView.w);
    }

    // A minute of snow with combat bursts on top: the caps and the live limit hold.
    for (int frame = 0; frame < 3600; ++frame) {
        clock.advance(16);
        weather.tick("snowing", kView, clock.now(), particles);
        if (frame % 20 == 0) particles.spawn("crit_burst", 1400, 800);
        particles.update(clock.now());
        ASSERT_LE(particles.liveCount(), 900u);
        ASSERT_LE(groupLive(particles, "weather_snow_flake"), 900);
        ASSERT_LE(groupLive(particles, "weather_snow_flake_large"), 200);
    }
    // Despite the crowding, the large flakes must still build up past 50.
    EXPECT_GT(groupLive(particles, "weather_snow_flake_large"), 50);
}

// An object at (x, y) whose spritesheet carries the given emitters under the given sheet id, which
// may be empty.
game::ZoneObject objectWithEmitters(std::string id, std::string sheetId, double x, double y,
                                    std::vector<game::SpritesheetParticle> emitters) {
    game::ZoneObject object;
    object.id = std::move(id);
    object.x = x;
    object.y = y;
    game::Spritesheet sheet;
    sheet.id = std::move(sheetId);
    sheet.particles = std::move(emitters);
    object.spritesheet = std::move(sheet);
    return object;
}

TEST(ObjectEmitterTimers, EmittersRunOnTheirIntervalsInsideTheWidenedView) {
    ObjectEmitterTimers emitters;
    game::ParticleSystem particles(1, 900);
    FakeClock clock(10'000);
    // The fire's x offset of 5 places it at 895 + 5 = 900, 100 left of the view, where the widened
    // view still takes it in.
    game::SpritesheetParticle fire{"ambient_fire", 5, -20, 200, {}};
    game::SpritesheetParticle unnamed{"", 0, 0, 50, {}};
    game::SpritesheetParticle unknown{"campfire", 0, 0, 50, {}};
    game::SpritesheetParticle smoke{"ambient_smoke", 0, 0, 300, {}};
    std::vector<game::ZoneObject> objects = {
        objectWithEmitters("torch", "torch_sheet", kView.x - 105, 700, {fire, unnamed, unknown}),  // fire at -100
        objectWithEmitters("chimney", "", 5000, 700, {smoke}),  // far outside
    };
    objects.push_back(game::ZoneObject{});  // no sheet of its own
    objects.back().id = "plain";

    // Only the fire bursts: the unnamed emitter never starts, the unknown preset starts yet makes
    // nothing, and the chimney at 5000 is far out of range.
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 1);  // on the widened edge
    EXPECT_EQ(particles.liveCount(), 6u);
    EXPECT_EQ(emitters.timers().at("torch").size(), 3u);
    EXPECT_FALSE(emitters.timers().at("torch")[1].started);  // an emitter without a name never runs
    EXPECT_TRUE(emitters.timers().at("torch")[2].started);
    EXPECT_TRUE(emitters.timers().at("chimney")[0].started);  // restarted although nothing spawned
    EXPECT_FALSE(emitters.timers().contains("plain"));

    // The fire is next due at 10200: 199 ms later nothing, 200 ms later one burst.
    clock.advance(199);
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 0);
    clock.advance(1);
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 1);

    // The chimney comes into view 200 ms into its interval: its next burst waits for the rest.
    objects[1].x = 1200;
    // The chimney's 300 ms timer last ran at 10000, so coming into view at 10200 it still waits
    // until 10300: nothing at 10299, one burst at 10300.
    clock.advance(99);
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 0);
    clock.advance(1);
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 1);
    // The burst stamps the timer with that frame's time.
    EXPECT_EQ(emitters.timers().at("chimney")[0].last, clock.now());
    clock.advance(100);
    // 10400 is 200 ms after the fire's burst at 10200.
    EXPECT_EQ(emitters.tick(objects, kView, clock.now(), particles), 1);  // the torch again

    // Every object's timer list goes.
    emitters.clear();
    EXPECT_TRUE(emitters.timers().empty());
}

TEST(ObjectEmitterTimers, SameSheetSharesADerivedPresetButNotTimers) {
    ObjectEmitterTimers emitters;
    game::ParticleSystem particles(1, 900);
    game::SpritesheetParticle blue{"ambient_sparkle", 0, 0, 200, {}};
    blue.overrides.colorStart = game::Rgb{0, 0, 255};
    blue.overrides.count = 2;
    std::vector<game::ZoneObject> objects = {
        objectWithEmitters("lamp1", "lamp", 1100, 600, {blue}),
        objectWithEmitters("lamp2", "lamp", 1300, 600, {blue}),
        objectWithEmitters("lamp3", "", 1500, 600, {blue}),
    };
    // Three bursts of count 2 make 6 particles; lamp1 and lamp2 share the preset keyed by sheet id
    // and emitter index, "lamp:0", while lamp3 without a sheet id falls back to its object id.
    EXPECT_EQ(emitters.tick(objects, kView, 0, particles), 3);
    ASSERT_EQ(particles.derivedPresets().size(), 2u);
    EXPECT_TRUE(particles.derivedPresets().contains("lamp:0"));
    EXPECT_TRUE(particles.derivedPresets().contains("lamp3:0"));  // no sheet id: the object's id
    EXPECT_EQ(particles.liveCount(), 6u);
    for (const auto& p : particles.pool())
        if (p.alive) {
            EXPECT_EQ(p.colorStart, (game::Rgb{0, 0, 255}));
        }
    // One timer list per object, although two of them share a preset.
    EXPECT_EQ(emitters.timers().size(), 3u);
}

game::Station stationAt(game::StationKind kind, std::string id, double x, double y) {
    game::Station s;
    s.kind = kind;
    s.id = std::move(id);
    s.x = x;
    s.y = y;
    return s;
}

TEST(StationEffects, FurnaceSmokesAndGlowsWhileBusy) {
    game::StationStore store;
    ASSERT_TRUE(store.add(stationAt(game::StationKind::Smelting, "furnace", 1200, 800), ""));
    ASSERT_TRUE(store.add(stationAt(game::StationKind::Smelting, "far", 9000, 800), ""));
    ASSERT_TRUE(store.startTimer("furnace", 2000, "smith"));
    ASSERT_TRUE(store.startTimer("far", 2000, "smith"));
    StationEffects effects;
    game::ParticleSystem particles(1, 900);
    FakeClock clock(0);

    struct Frame {
        std::int64_t at;
        int spawned;
    } frames[] = {{0, 2}, {339, 0}, {340, 1}, {1100, 2}, {1999, 1}, {2000, 0}};
    for (const auto& f : frames) {
        clock.set(f.at);
        EXPECT_EQ(effects.tick(store, kView, clock.now(), {}, particles), f.spawned) << f.at;
    }
    EXPECT_EQ(groupLive(particles, "craft_furnace_smoke"), 0);  // not grouped
    // A station no longer busy leaves no state behind.
    EXPECT_TRUE(effects.states().empty());  // dropped once no longer busy
    EXPECT_EQ(particles.liveCount(), 6u);
    for (const auto& p : particles.pool())
        if (p.alive) {
            // The furnace's y of 800 less 30 is 770; the tolerance of 3 is half the 6-unit spawn
            // square.
            EXPECT_NEAR(p.y, 770, 3);  // 30 above the furnace, within the 6 x 6 spawn square
        }
}

TEST(StationEffects, CookingFireWhileCooking) {
    game::StationStore store;
    auto fire = stationAt(game::StationKind::Cooking, "fire", 1200, 800);
    fire.state = "cooking";
    ASSERT_TRUE(store.add(fire, ""));
    StationEffects effects;
    game::ParticleSystem particles(1, 900);
    // The "cooking" state alone, with no timer started, keeps the fire going: 2, then nothing at
    // 499, 1 at 500, 2 at 1500.
    EXPECT_EQ(effects.tick(store, kView, 0, {}, particles), 2);
    EXPECT_EQ(effects.tick(store, kView, 499, {}, particles), 0);
    EXPECT_EQ(effects.tick(store, kView, 500, {}, particles), 1);
    EXPECT_EQ(effects.tick(store, kView, 1500, {}, particles), 2);
}

TEST(StationEffects, AnvilStrikesWhenTheSwingReachesItsMiddleFrame) {
    game::StationStore store;
    ASSERT_TRUE(store.add(stationAt(game::StationKind::Smithing, "anvil", 1200, 800), ""));
    ASSERT_TRUE(store.startTimer("anvil", 1'000'000, "smith"));
    StationEffects effects;
    game::ParticleSystem particles(1, 900);

    std::optional<game::SwingProgress> swing;
    std::string askedFor;
    // Records the id the anvil asks about, so the test can check that it is the timer's owner,
    // "smith", rather than the station's id.
    SwingLookup lookup = [&](std::string_view id) {
        askedFor = id;
        return swing;
    };
    // One tick for each listed step of a swing of `frames` frames, a negative step meaning no
    // swing at all, returning what each tick reported.
    auto strikes = [&](int frames, std::vector<int> steps) {
        std::vector<int> out;
        for (int step : steps) {
            swing = step < 0 ? std::nullopt : std::optional<game::SwingProgress>({step, frames});
            out.push_back(effects.tick(store, kView, 0, lookup, particles));
        }
        return out;
    };
    // With six frames the strike lands on step 3; a repeated step 3 strikes nothing, and the next
    // swing strikes only once it reaches step 3 again.
    EXPECT_EQ(strikes(6, {0, 1, 2, 3, 3, 4, 5, 0, 1, 2, 3}), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(askedFor, "smith");
    // Jumping back from step 5 to step 3 still counts as reaching the middle.
    EXPECT_EQ(strikes(6, {5, 3}), (std::vector<int>{0, 1}));  // a new swing that skips the start
    // Two-frame and one-frame swings both strike on step 1 and not on step 0.
    EXPECT_EQ(strikes(2, {0, 1, 1}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(strikes(1, {0, 1}), (std::vector<int>{0, 1}));
    // A pause in the swing forgets the step: the first frame after it never strikes.
    EXPECT_EQ(strikes(6, {2, -1, 3, 4}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(groupLive(particles, "craft_forge_spark"), 0);
    std::uint64_t forge = 0;
    for (const auto& p : particles.pool())
        if (p.alive) ++forge;
    // Two strikes in the first run and one in each of the next three make 5 strikes of 13
    // particles, 65 in all.
    EXPECT_EQ(forge, 5u * 13);  // twelve sparks and one puff of soot a strike

    // Out of the widened view the strike still moves the step on but spawns nothing.
    game::ParticleSystem empty(1, 900);
    render::WorldRect away{5000, 5000, 100, 100};
    swing = game::SwingProgress{2, 6};
    // This step-2 tick primes the step, so that the step-3 tick below counts as a strike.
    effects.tick(store, away, 0, lookup, empty);
    swing = game::SwingProgress{3, 6};
    EXPECT_EQ(effects.tick(store, away, 0, lookup, empty), 0);
    EXPECT_EQ(empty.liveCount(), 0u);
    // The recorded step still moves on to 3 although nothing spawned.
    EXPECT_EQ(effects.states().at("anvil").lastStep, 3);
}

// A marker with its id, position, milliseconds waited and failed flag.
render::LoadingMarker marker(std::string id, double x, double y, std::int64_t waited, bool failed = false) {
    return {std::move(id), x, y, waited, failed};
}

TEST(LoadingMotes, MotesRiseOverSpritesStillLoading) {
    LoadingMotes motes;
    game::ParticleSystem particles(1, 900);
    FakeClock clock(5'000);

    std::vector<render::LoadingMarker> markers = {marker("a", 1200, 800, 149), marker("b", 1300, 800, 150),
                                                  marker("c", 1400, 800, 400, true), marker("d", 9000, 800, 900)};
    // a has waited 149 ms, one short of 150; b at exactly 150 gets a mote at once; the failed c
    // gets a faint one; d at x 9000 is out of view.
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 2);  // b at once, c faint; a too early, d away
    EXPECT_EQ(groupLive(particles, "loading_mote"), 1);
    EXPECT_EQ(groupLive(particles, "loading_mote_faint"), 1);
    EXPECT_FALSE(motes.lastMotes().contains("a"));

    markers[0].waitedMs = 150;
    // At 5109 a has waited its 150 ms and gets its first mote; at 5110 b's next comes 110 ms after
    // its first at 5000.
    clock.advance(109);
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 1);  // a's first
    clock.advance(1);
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 1);  // b after 110
    clock.advance(240);
    // At 5350, c's next faint mote comes 350 ms after its first at 5000, while a and b last had
    // motes at 5109 and 5110.
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 3);  // a, b and the failed c after 350

    // A marker that leaves the list loses its remembered time, so when b returns it is new again
    // and gets a mote at once.
    markers.erase(markers.begin() + 1);  // b finished loading
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 0);
    EXPECT_FALSE(motes.lastMotes().contains("b"));
    markers.push_back(marker("b", 1300, 800, 150));  // loading again: a mote at once
    EXPECT_EQ(motes.tick(markers, kView, clock.now(), particles), 1);

    // An empty list forgets every marker.
    EXPECT_EQ(motes.tick({}, kView, clock.now(), particles), 0);
    EXPECT_TRUE(motes.lastMotes().empty());
}

}  // namespace
}  // namespace talmire::app
