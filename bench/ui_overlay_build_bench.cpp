// The per-frame build of the world overlay's items: a zone of characters of which about a third
// stand on screen, a fifth carry status effects, quest givers with markers, the player's farm
// plots and a burst of floating texts. Texts are measured with the UI font (Barlow Regular at
// 18 pixels) through the overlay's measureAt, which keeps widths until the text or the font
// changes. Beside it, the same build measuring every text afresh, and the cost of measuring
// every name once, which the build measured every frame before it culled first; and a crowd that
// stands wholly on screen at four sizes, for the build's growth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/hud/FloatingTexts.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "support/FakeClock.h"
#include "ui/BuildWorldOverlay.h"
#include "ui/Font.h"
#include "ui/WorldOverlay.h"

namespace {

using namespace talmire;

struct Zone {
    testsupport::FakeClock clock{0};
    game::World world{&clock};
    game::FloatingTexts texts;
    render::Camera camera;
    std::unique_ptr<ui::Font> font;
    std::unique_ptr<ui::WorldOverlay> overlay;
    render::MeasureText measure;  // through the overlay's kept widths
    render::MeasureText measureAfresh;

    // crowded: every character stands on the 1280 x 720 screen, spread over it.
    explicit Zone(int characters, bool crowded = false) {
        auto opened =
            ui::Font::open(std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui/fonts/Barlow-Regular.ttf", 18);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return;
        }
        font = std::move(*opened);
        overlay = std::make_unique<ui::WorldOverlay>(*font);
        measure = overlay->measureAt();
        measureAfresh = [f = font.get()](std::string_view text, std::size_t) { return f->measure(text).w; };
        camera.screenWidth = 1280;
        camera.screenHeight = 720;
        camera.x = 640;
        camera.y = 360;
        world.myCharacterId = "c0";
        for (int i = 0; i < characters; ++i) {
            game::Character c;
            c.id = "c" + std::to_string(i);
            c.name = "Character " + std::to_string(i);
            c.type = i % 10 == 0 ? "npc_questgiver" : i % 3 == 0 ? "npc_monster" : "player";
            c.x = crowded ? 40 + (i * 37) % 1200 : (i % 60) * 64.0;
            c.y = crowded ? 60 + (i * 53) % 620 : (i / 60) * 96.0;
            c.vital_hp = 40;
            c.vital_hp_max = 100;
            c.guild_tag = i % 4 == 0 ? "TAG" : "";
            world.characters[c.id] = c;
            if (i % 5 == 0) world.effects.apply(c.id, {"slow_ice", "Slow", 0, 5000, false, 0, 0}, 0);
            if (c.type == "npc_questgiver") world.quests.quest_markers[c.id] = game::QuestMarker::Available;
        }
        for (int i = 0; i < 50; ++i) {
            game::Station plot;
            plot.id = "p" + std::to_string(i);
            plot.kind = game::StationKind::FarmPlot;
            plot.character_id = "c0";
            plot.growth_stage = 3;
            plot.x = i * 80.0;
            plot.y = 400;
            world.stations.add(plot, "");
        }
        for (int i = 0; i < 100; ++i) texts.add(i % 13, "-" + std::to_string(i), {i * 20.0, 300}, 1000 + i * 10);
    }
};

void buildFrames(benchmark::State& state, bool keptWidths) {
    Zone zone(static_cast<int>(state.range(0)));
    if (!zone.font) return state.SkipWithError("no UI font");
    const render::MeasureText& measure = keptWidths ? zone.measure : zone.measureAfresh;
    ui::OverlayItems items;
    for (auto _ : state) {
        render::buildWorldOverlay(zone.world, zone.camera, zone.texts, measure, std::string_view("c3"), 1500, items, {},
                                  true);
        benchmark::DoNotOptimize(items.plates.data());
    }
    state.counters["plates"] = static_cast<double>(items.plates.size());
}

// Frames after the first: the widths measured before are kept.
void BuildWorldOverlay(benchmark::State& state) { buildFrames(state, true); }
BENCHMARK(BuildWorldOverlay)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every text measured afresh, as on the first frame after the font changes.
void BuildWorldOverlayMeasuringAfresh(benchmark::State& state) { buildFrames(state, false); }
BENCHMARK(BuildWorldOverlayMeasuringAfresh)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole crowd on screen, at four sizes: every plate, name, tag and effect icon is built each
// frame, so the time per character shows whether the build grows faster than the crowd.
void BuildWorldOverlayCrowdOnScreen(benchmark::State& state) {
    Zone zone(static_cast<int>(state.range(0)), true);
    if (!zone.font) return state.SkipWithError("no UI font");
    ui::OverlayItems items;
    for (auto _ : state) {
        render::buildWorldOverlay(zone.world, zone.camera, zone.texts, zone.measure, std::string_view("c3"), 1500,
                                  items, {}, true);
        benchmark::DoNotOptimize(items.plates.data());
    }
    state.counters["plates"] = static_cast<double>(items.plates.size());
    state.counters["per_character"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BuildWorldOverlayCrowdOnScreen)->Arg(200)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// As above, with one character leaving and coming back before every build, as when characters
// enter and leave the zone: the map's list in id order is made again on each frame. The leaving
// and coming back is timed too.
void BuildWorldOverlayCrowdComingAndGoing(benchmark::State& state) {
    Zone zone(static_cast<int>(state.range(0)), true);
    if (!zone.font) return state.SkipWithError("no UI font");
    const game::Character leaving = zone.world.characters.at("c5");
    ui::OverlayItems items;
    for (auto _ : state) {
        zone.world.characters.erase(std::string_view("c5"));
        zone.world.characters.emplace("c5", leaving);
        render::buildWorldOverlay(zone.world, zone.camera, zone.texts, zone.measure, std::string_view("c3"), 1500,
                                  items, {}, true);
        benchmark::DoNotOptimize(items.plates.data());
    }
    state.counters["per_character"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BuildWorldOverlayCrowdComingAndGoing)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every character's name measured once with the font.
void MeasureEveryName(benchmark::State& state) {
    Zone zone(static_cast<int>(state.range(0)));
    if (!zone.font) return state.SkipWithError("no UI font");
    for (auto _ : state) {
        float total = 0;
        for (const auto& [id, c] : zone.world.characters) total += zone.measureAfresh(c.name, render::kAnyPlace);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(MeasureEveryName)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
