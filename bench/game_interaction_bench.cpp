// A world click, Tab and the targeting update in a crowded zone: 2,000 characters (with sheets),
// 5,000 zone items and 200 stations. The click is what the world scene's interactionAt and
// characterAt do, with the zone art's image sizes given as constants.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Clock.h"
#include "game/play/AbilityTargeting.h"
#include "game/world/Interaction.h"
#include "game/play/TabTargetCycle.h"
#include "game/world/World.h"

namespace {

using namespace talmire::game;

class SteppedClock final : public talmire::core::Clock {
public:
    std::int64_t now() const override { return time; }
    std::int64_t time = 100'000;
};

// Characters on a 50 x 40 grid 60 units apart, the own one among them; every third a monster.
struct CrowdedZone {
    CrowdedZone() {
        world.apply("resultSpritesheetRegistry", json::parse(R"([{"id":"body","colliders":[
            {"type":"rect","x":12,"y":40,"width":24,"height":16}],"animations":[
            {"title":"idle_down","steps":[{"width":48,"height":64}]}]}])"));
        world.myCharacterId = "c-0";
        for (int i = 0; i < 2000; ++i) {
            Character c;
            c.id = "c-" + std::to_string(i);
            c.type = i == 0 ? "player" : i % 3 == 0 ? "npc_monster" : i % 3 == 1 ? "player" : "npc_merchant";
            c.x = (i % 50) * 60.0;
            c.y = (i / 50) * 60.0;
            c.vital_hp = 50;
            c.spritesheet_id = "body";
            c.spritesheet_selected = "idle_down";
            c.isMe = i == 0;
            world.characters[c.id] = c;
        }
        for (int i = 0; i < 5000; ++i) {
            ZoneItem item;
            item.id = "zi-" + std::to_string(i);
            item.x = (i % 100) * 30.0 + 7;
            item.y = (i / 100) * 48.0 + 11;
            if (i % 10 == 0) item.mining_node_id = "vein";
            world.zoneItems.add(item);
        }
        std::vector<Station> stations;
        for (int i = 0; i < 200; ++i) {
            Station s;
            s.id = "st-" + std::to_string(i);
            s.kind = static_cast<StationKind>(i % 5);
            s.x = (i % 20) * 150.0 + 40;
            s.y = (i / 20) * 240.0 + 40;
            stations.push_back(s);
        }
        world.stations.replaceAll(std::move(stations));
    }

    SteppedClock clock;
    World world{&clock};
    InteractionSizes sizes{[](const ZoneItem&) { return Vec2{32, 32}; },
                           [](const Station&) { return Vec2{96, 80}; },
                           [](const ZoneObject&) { return Vec2{64, 96}; }};
};

void WorldClick(benchmark::State& state) {
    CrowdedZone zone;
    const Vec2 point{1230, 1215};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickInteraction(zone.world, point, zone.sizes));
        benchmark::DoNotOptimize(characterAt(zone.world, point, "c-0"));
    }
}

// The whole zone on screen: every monster is a candidate, as in the worst Tab.
void NextTabTarget(benchmark::State& state) {
    CrowdedZone zone;
    TabTargetCycle cycle;
    std::optional<std::string> current;
    for (auto _ : state) {
        current = nextTabTarget(cycle, zone.world, current, [](const Character&) { return true; });
        benchmark::DoNotOptimize(current);
    }
}

// A pending use walking to a far target while auto attack follows a monster out of reach.
void TargetingUpdate(benchmark::State& state) {
    CrowdedZone zone;
    AbilityDef bolt;
    bolt.id = "bolt";
    bolt.name = "bolt";
    bolt.title = "Bolt";
    bolt.range = 150;
    bolt.is_target_character = true;
    zone.world.abilities["bolt"] = bolt;
    AbilityDef melee;
    melee.id = "m1";
    melee.name = "melee1";
    melee.range = 50;
    melee.spell_cast_duration = 600;
    melee.is_melee = true;
    zone.world.abilities["m1"] = melee;
    zone.world.abilityIdsByName = {{"bolt", "bolt"}, {"melee1", "m1"}};
    zone.world.characters["c-0"].walk = CharacterWalk{"w", {900, 900}, 7, "queued_ability_walk"};
    AbilityTargeting targeting(zone.clock);
    targeting.target = "c-1998";
    targeting.autoAttack = true;
    targeting.pending = PendingUse{"bolt", "c-1999", {2940, 2340}, zone.clock.time, zone.clock.time, false};
    for (auto _ : state) {
        zone.clock.time += 33;
        benchmark::DoNotOptimize(targeting.update(zone.world));
        targeting.pending->startedAt = zone.clock.time;  // keeps it walking, never given up
    }
}

}  // namespace

BENCHMARK(WorldClick)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextTabTarget)->Unit(benchmark::kMicrosecond);
BENCHMARK(TargetingUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
