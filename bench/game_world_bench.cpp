// The world model's hot paths: applying the big bootstrap results (beside a plain parse of the
// same bytes in the same run), a flood of zone-item drops and destroys, and the per-frame tick with
// walking characters among colliders.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GameServerFixtures.h"
#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/world/World.h"

namespace {

using talmire::game::json;
using talmire::game::World;
using talmire::bench::inlineSheet;
using talmire::bench::named;

json character(int i) {
    return talmire::bench::characterRecord(i, i % 2 == 0 ? "player" : "npc_monster", (i % 70) * 40.0, (i / 70) * 40.0);
}

class FixedClock final : public talmire::core::Clock {
public:
    std::int64_t now() const override { return 1000; }
};

// The list as text. A tree's own text has each record's members in the order of their names; a
// server writes them in the order its code sets them. `unsorted` writes each record's members
// from the last name to the first, so that no member comes after those before it in that order.
std::string characterList(int count, bool unsorted) {
    if (!unsorted) {
        json list = json::array();
        for (int i = 0; i < count; ++i) list.push_back(character(i));
        return list.dump();
    }
    using ordered = nlohmann::ordered_json;
    ordered list = ordered::array();
    for (int i = 0; i < count; ++i) {
        const json record = character(i);
        ordered written = ordered::object();
        for (auto member = record.crbegin(); member != record.crend(); ++member) {
            // The member's key: reverse iterators of a json object do not give it.
            const auto forward = std::prev(member.base());
            written[forward.key()] = ordered::parse(member->dump());
        }
        list.push_back(std::move(written));
    }
    return list.dump();
}

const std::string& characterListText(int count, bool unsorted = false) {
    static std::map<std::pair<int, bool>, std::string> texts;
    auto& text = texts[{count, unsorted}];
    if (text.empty()) text = characterList(count, unsorted);
    return text;
}

void PlainParseCharacterList(benchmark::State& state) {
    const std::string& text = characterListText(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The client's own parse of the same text (the one every peer's text goes through).
void BoundedParseCharacterList(benchmark::State& state) {
    const std::string& text = characterListText(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(talmire::core::parseBoundedJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ApplyCharacterListText(benchmark::State& state) {
    const json payload = characterListText(static_cast<int>(state.range(0)), state.range(1) != 0);
    FixedClock clock;
    World world(&clock);
    for (auto _ : state) benchmark::DoNotOptimize(world.apply("resultWorldState_Characters", payload));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.get_ref<const std::string&>().size()));
}

// The payload as a value: the reading alone, without the parse.
void ApplyCharacterListValue(benchmark::State& state) {
    const json payload = json::parse(characterListText(static_cast<int>(state.range(0))));
    FixedClock clock;
    World world(&clock);
    for (auto _ : state) benchmark::DoNotOptimize(world.apply("resultWorldState_Characters", payload));
}

// The sizes of the scaling figures, 200 to 10,000 characters, and the 100 of the first figures;
// the texts' members in the order of their names (unsorted:0) and as a server writes them.
void characterSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"", "unsorted"});
    for (int count : {100, 200, 1000, 2000, 5000, 10000}) b->Args({count, 0});
    for (int count : {200, 1000, 2000, 5000}) b->Args({count, 1});
}

BENCHMARK(PlainParseCharacterList)->Apply(characterSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoundedParseCharacterList)->Apply(characterSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyCharacterListText)->Apply(characterSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyCharacterListValue)->Arg(100)->Arg(200)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

const std::string& zoneChangeText() {
    static const std::string text = [] {
        json characters = json::array();
        for (int i = 0; i < 500; ++i) characters.push_back(character(i));
        json objects = json::array();
        for (int i = 0; i < 2000; ++i)
            objects.push_back({{"id", named("o", i)}, {"type", "object"}, {"name", "Rock"}, {"x", i * 3.0},
                               {"y", i * 2.0}, {"spritesheet_id", named("sheet_", i)}, {"spritesheet", inlineSheet(i, 1)}});
        json items = json::array();
        for (int i = 0; i < 500; ++i)
            items.push_back({{"id", named("zi", i)}, {"item_id", "ore"}, {"x", i * 1.0}, {"y", i * 1.0},
                             {"mining_node_id", i % 3 == 0 ? "node" : ""}});
        json anvils = json::array();
        json plots = json::array();
        for (int i = 0; i < 50; ++i) {
            anvils.push_back({{"id", named("anvil", i)}, {"zone_id", "meadow"}, {"x", i * 10.0}, {"y", 5.0}});
            plots.push_back({{"id", named("plot", i)}, {"zone_id", "meadow"}, {"x", i * 10.0}, {"y", 50.0},
                             {"growth_stage", 1}});
        }
        json change = {{"zone_id", "meadow"}, {"x", 10}, {"y", 10}, {"Characters", characters},
                       {"ZoneObjects", objects}, {"ZoneItems", items}, {"SmithingStations", anvils},
                       {"FarmPlots", plots}};
        return change.dump();
    }();
    return text;
}

void PlainParseZoneChange(benchmark::State& state) {
    const std::string& text = zoneChangeText();
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ApplyZoneChangeText(benchmark::State& state) {
    const json payload = zoneChangeText();
    FixedClock clock;
    World world(&clock);
    for (auto _ : state) benchmark::DoNotOptimize(world.apply("resultZoneChange", payload));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * zoneChangeText().size()));
}

BENCHMARK(PlainParseZoneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyZoneChangeText)->Unit(benchmark::kMillisecond);

// A flood of new zone-item drops, then the same items destroyed one by one: each result looks its
// item up by id, so the cost per result must not grow with the items already on the ground.
void ZoneItemDropsThenDestroys(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<json> drops;
    std::vector<json> destroys;
    drops.reserve(count);
    destroys.reserve(count);
    for (int i = 0; i < count; ++i) {
        drops.push_back({{"object_data", {{"id", named("zi", i)}, {"item_id", "ore"}, {"x", i % 2000}, {"y", i / 2000}}}});
        // Destroyed from the middle outwards, so that neither end of the list is favoured.
        destroys.push_back(json::array({{{"id", named("zi", (i * 7919) % count)}}}));
    }
    FixedClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(&clock);
        state.ResumeTiming();
        for (const json& drop : drops) world->apply("resultCharacterInventoryItemDrop", drop);
        for (const json& destroy : destroys) world->apply("resultDestroyObject", destroy);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}

BENCHMARK(ZoneItemDropsThenDestroys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Characters on a 40-unit grid with a 16 x 8 collider each, zone objects with one 12 x 12 collider
// each scattered over the same ground; the first walkers (in id order) walk far to the right.
void Tick(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    const int walkingPercent = static_cast<int>(state.range(1));
    const int colliders = static_cast<int>(state.range(2));
    FixedClock clock;
    World world(&clock);
    world.apply("resultSpritesheetRegistry",
                json::parse(R"([{"id":"human","colliders":[{"type":"rect","x":-8,"y":-4,"width":16,"height":8}]},
                                {"id":"rock","colliders":[{"type":"rect","x":0,"y":0,"width":12,"height":12}]}])"));
    world.apply("resultWorldState_Characters", json::parse(characterList(characters, false)));
    json objects = json::array();
    for (int i = 0; i < colliders; ++i)
        objects.push_back({{"id", named("o", i)}, {"spritesheet_id", "rock"}, {"x", (i * 7919) % 2800 + 20.0},
                           {"y", (i * 104729) % 2800 + 20.0}});
    world.apply("resultWorldState_ZoneObjects", objects);

    const int walkers = characters * walkingPercent / 100;
    std::vector<talmire::game::Character*> walking;
    for (auto& [id, c] : world.characters) {
        if (static_cast<int>(walking.size()) == walkers) break;
        walking.push_back(&c);
    }
    for (auto _ : state) {
        // A walk the step ended (blocked or arrived) starts again, so every tick moves the same number.
        for (talmire::game::Character* c : walking) {
            if (!c->walk) c->walk = talmire::game::CharacterWalk{"u", {c->x + 100000, c->y}, 7, ""};
        }
        world.tick();
    }
    state.counters["walking"] = walkers;
}

BENCHMARK(Tick)
    ->ArgsProduct({{200, 500}, {25, 50, 100}, {1000, 5000}})
    ->ArgNames({"characters", "walking%", "colliders"})
    ->Unit(benchmark::kMicrosecond);
// The scaling figures: half walking among 1,000 colliders, 200 to 10,000 characters.
BENCHMARK(Tick)
    ->ArgsProduct({{1000, 2000, 5000, 10000}, {50}, {1000}})
    ->ArgNames({"characters", "walking%", "colliders"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
