// The record readers over the two biggest game-server payloads, each beside a plain parse of the
// same bytes in the same run; and one movement step per pair of collider shapes.
#include <benchmark/benchmark.h>

#include "game/Character.h"
#include "game/MoveStep.h"
#include "game/ZoneChange.h"

namespace {

using talmire::game::json;

std::string named(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

json character(int i) {
    json c = {{"id", named("c", i)}, {"name", named("Character ", i)}, {"type", "player"},
              {"zone_id", "meadow"}, {"zone_channel", 1}, {"x", i * 1.5}, {"y", i * 2.25},
              {"vital_hp", 80}, {"vital_hp_max", 100}, {"vital_mp", 20}, {"vital_mp_max", 40},
              {"spritesheet", {{"id", "human"}, {"selected", "idle_down"}, {"animation_step", 1}}},
              {"is_layered", true},
              {"layered_appearance", {{"body", "body_a"}, {"race", "human"}, {"skin", "skin_2"},
                                      {"hair", "short"}, {"hairColor", "brown"},
                                      {"layers", {{{"slot", "chest"}, {"key", "tunic"}, {"tint", "#aa8844"}},
                                                  {{"slot", "legs"}, {"key", "trousers"}}}},
                                      {"hides", {{"hair", false}, {"ears", false}}}}},
              {"equipment_bonuses", {{"stat_str", 2}, {"armor", 5}, {"weapon_power", 3}}},
              {"equipment", {{"main_hand", {{"hit_sound_playlist_id", "swords"}}}}},
              {"guild_tag", "TM"}, {"character_speed", 7}};
    for (const char* stat : talmire::game::kStatKeys) {
        c[stat] = 10 + i % 5;
        c[std::string("effective_") + stat] = 12 + i % 5;
    }
    for (const char* skill : talmire::game::kSkillKeys) c[skill] = i % 100;
    return c;
}

json inlineSheet(int i) {
    json animations = json::array();
    for (int a = 0; a < 8; ++a) {
        json steps = json::array();
        for (int s = 0; s < 8; ++s) steps.push_back({{"step", s + 1}, {"x", s * 32}, {"y", a * 32}, {"width", 32}, {"height", 32}});
        animations.push_back({{"title", named("anim_", a)}, {"image_path", "sheets/o.png"}, {"steps", steps}});
    }
    json colliders = {{{"type", "rect"}, {"x", -8}, {"y", -4}, {"width", 16}, {"height", 8}},
                      {{"type", "circle"}, {"x", 0}, {"y", 0}, {"radius", 6}},
                      {{"type", "polygon"}, {"x", 0}, {"y", 0},
                       {"vertices", {{{"x", 0}, {"y", 0}}, {{"x", 8}, {"y", 0}}, {{"x", 8}, {"y", 8}}}}},
                      {{"type", "ellipse"}, {"x", 0}, {"y", 0}, {"rx", 10}, {"ry", 5}}};
    return {{"id", named("sheet_", i)}, {"title", "Object"}, {"image_path", "sheets/o.png"},
            {"colliders", colliders}, {"animations", animations}, {"frame_ms", 120}};
}

const std::string& characterList() {
    static const std::string text = [] {
        json list = json::array();
        for (int i = 0; i < 1000; ++i) list.push_back(character(i));
        return list.dump();
    }();
    return text;
}

const std::string& zoneChange() {
    static const std::string text = [] {
        json objects = json::array();
        for (int i = 0; i < 2000; ++i) {
            objects.push_back({{"id", named("o", i)}, {"type", "object"}, {"name", "Tree"},
                               {"x", i * 3}, {"y", i * 2}, {"y_sort_offset", 4}, {"spritesheet", inlineSheet(i)}});
        }
        return json{{"zone_id", "meadow"}, {"x", 10}, {"y", 20}, {"ZoneObjects", objects}, {"music", nullptr},
                    {"transition_type", "door"}}
            .dump();
    }();
    return text;
}

void run(benchmark::State& state, const std::string& text, bool read, bool zone) {
    for (auto _ : state) {
        json value = json::parse(text);
        if (read) {
            if (zone) {
                auto change = talmire::game::readZoneChange(value);
                if (!change) state.SkipWithError(change.error().c_str());
                benchmark::DoNotOptimize(change);
            } else {
                auto list = talmire::game::readCharacterList(value);
                if (!list) state.SkipWithError(list.error().c_str());
                benchmark::DoNotOptimize(list);
            }
        }
        benchmark::DoNotOptimize(value);
    }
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
BENCHMARK(MoveStep)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})->ArgNames({"walker", "other"});

}  // namespace

BENCHMARK_MAIN();
