// The record readers over the two biggest game-server payloads, each beside a plain parse of the
// same bytes in the same run; and one movement step per pair of collider shapes.
#include <benchmark/benchmark.h>

#include "GameServerFixtures.h"
#include "game/world/Character.h"
#include "game/world/MoveStep.h"
#include "game/world/ZoneChange.h"

namespace {

using talmire::game::json;
using talmire::bench::inlineSheet;
using talmire::bench::named;

// Every record here is of kind "player", placed at x = i * 1.5 and y = i * 2.25; for example, i =
// 4 gives 6 and 9.
json character(int i) { return talmire::bench::characterRecord(i, "player", i * 1.5, i * 2.25); }


// The 1,000-record list is built and dumped once, on the first call, into a function-local static;
// later calls return the same string, so building it is never part of a timed loop.
const std::string& characterList() {
    static const std::string text = [] {
        json list = json::array();
        for (int i = 0; i < 1000; ++i) list.push_back(character(i));
        return list.dump();
    }();
    return text;
}

// Builds 2,000 zone objects, each with an inline spritesheet from inlineSheet(i, 4), plus a null
// music field. Like the character list, the text is built once and then reused.
const std::string& zoneChange() {
    static const std::string text = [] {
        json objects = json::array();
        for (int i = 0; i < 2000; ++i) {
            objects.push_back({{"id", named("o", i)}, {"type", "object"}, {"name", "Tree"},
                               {"x", i * 3}, {"y", i * 2}, {"y_sort_offset", 4}, {"spritesheet", inlineSheet(i, 4)}});
        }
        return json{{"zone_id", "meadow"}, {"x", 10}, {"y", 20}, {"ZoneObjects", objects}, {"music", nullptr},
                    {"transition_type", "door"}}
            .dump();
    }();
    return text;
}

// The shared body of the four benchmarks below. The parse is timed in every variant, so a Read
// figure minus its Plain figure is the cost of the reader alone. When read is false, zone has no
// effect.
void run(benchmark::State& state, const std::string& text, bool read, bool zone) {
    for (auto _ : state) {
        json value = json::parse(text);
        if (read) {
            if (zone) {
                auto change = talmire::game::readZoneChange(value);
                // A failed read reports the reader's own error text as the benchmark's error.
                if (!change) state.SkipWithError(change.error().c_str());
                benchmark::DoNotOptimize(change);
            } else {
                auto list = talmire::game::readCharacterList(value);
                if (!list) state.SkipWithError(list.error().c_str());
                benchmark::DoNotOptimize(list);
            }
        }
        // Keeps the parsed tree alive in the plain variants, where nothing else uses it.
        benchmark::DoNotOptimize(value);
    }
    // Throughput is counted against the text's size in every variant, so the plain and read
    // figures of one payload can be compared directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void PlainParseCharacterList(benchmark::State& s) { run(s, characterList(), false, false); }
void ReadCharacterList(benchmark::State& s) { run(s, characterList(), true, false); }
void PlainParseZoneChange(benchmark::State& s) { run(s, zoneChange(), false, true); }
void ReadZoneChange(benchmark::State& s) { run(s, zoneChange(), true, true); }
BENCHMARK(PlainParseCharacterList)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCharacterList)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParseZoneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadZoneChange)->Unit(benchmark::kMillisecond);

// One walker's step against one living character and one zone object, both of the obstacle kind.
talmire::game::ColliderShape shapeOf(int kind) {
    talmire::game::ColliderShape s;
    s.kind = static_cast<talmire::game::ShapeKind>(kind);
    s.typeGiven = true;
    s.width = 16, s.height = 8, s.radius = 6, s.rx = 10, s.ry = 5;
    s.vertices = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    return s;
}

void MoveStep(benchmark::State& state) {
    using namespace talmire::game;
    MoveStepInput input;
    input.from = {0, 0};
    input.to = {100, 0};
    input.maxStep = 7;
    // The first argument sets the walker's shape; the second sets both obstacles' shapes.
    input.collider = shapeOf(static_cast<int>(state.range(0)));
    input.isPlayer = true;
    // Placed so that the walker's step overlaps nothing: every test runs to its end.
    input.characters.push_back({translateShape(shapeOf(static_cast<int>(state.range(1))), 7, 40), true, false});
    input.objects.push_back({translateShape(shapeOf(static_cast<int>(state.range(1))), 7, -40), true, false});
    for (auto _ : state) {
        auto result = moveStep(input);
        benchmark::DoNotOptimize(result);
    }
}
// 4 x 4 gives 16 runs, one for each pair of walker and obstacle shapes.
BENCHMARK(MoveStep)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})->ArgNames({"walker", "other"});

}  // namespace

BENCHMARK_MAIN();
