// The HUD's share of a frame: the refresh and drawing of the player and target frames, the
// ability bar, the radar among 2,000 characters and 5,000 zone items, the clock and the war-zone
// HUD, each frame cleared, presented and finished (a pixel read back); and the radar backdrop of a 1,024 x 1,024 ground, built once per zone change. Needs a
// display for the window (tools/bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CpuTime.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/ClockHud.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarBackdrop.h"
#include "app/hud/RadarHud.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
#include "app/session/ZoneArt.h"
#include "render/DrawList.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;

// A 16 x 16 icon as an uncompressed TGA, which the image decoder reads whatever the file's name.
void writeIcon(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 16;
    bytes[14] = 16;
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.append(16 * 16 * 4, '\x7f');
    std::ofstream(file, std::ios::binary) << bytes;
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Hud {
    testing::TestWindow window{kWidth, kHeight};
    testsupport::FakeClock clock{1000000};
    testsupport::TempDir dir;
    std::unique_ptr<ui::Font> font;
    ui::Theme theme;
    std::unique_ptr<ui::UiRoot> root;
    std::unique_ptr<app::ZoneArt> art;
    game::World world{&clock};
    app::PlayerFrame* player = nullptr;
    app::TargetFrame* target = nullptr;
    app::AbilityBar* bar = nullptr;
    app::RadarHud* radar = nullptr;
    app::ClockHud* clockHud = nullptr;
    app::WarZoneHud* warZone = nullptr;
    std::optional<std::string> targetId = std::string("c-17");
    std::uint32_t readBack = 0;

    bool open() {
        if (!window.ok()) return false;
        auto opened = ui::Font::open(std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui/fonts/Barlow-Regular.ttf", 18);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return false;
        }
        font = std::move(*opened);
        if (!font->attach(*window.renderer)) return false;
        theme.font = font.get();
        root = std::make_unique<ui::UiRoot>(theme);
        root->setSize(kWidth, kHeight);
        assets::AssetStoreConfig config;
        config.overrideDir = dir / "art";
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        config.workers = 1;
        for (int i = 0; i < 5; ++i) writeIcon(config.overrideDir / ("img/icons/a-" + std::to_string(i) + ".webp"));
        writeIcon(config.overrideDir / "img/ui/icons/time-of-day_morning.webp");
        writeIcon(config.overrideDir / "img/ui/icons/season_spring.webp");
        art = std::make_unique<app::ZoneArt>(*window.renderer, config);
        player = root->rootWidget.add<app::PlayerFrame>(clock);
        target = root->rootWidget.add<app::TargetFrame>(clock);
        warZone = root->rootWidget.add<app::WarZoneHud>();
        radar = root->rootWidget.add<app::RadarHud>();
        clockHud = root->rootWidget.add<app::ClockHud>();
        bar = root->rootWidget.add<app::AbilityBar>(clock);
        fillWorld();
        // Until the icons are uploaded: the first uploads make the texture cache's pages.
        for (int i = 0; i < 2000 && (bar->slot(5).icon == 0 || bar->slot(1).icon == 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            refresh();
        }
        return true;
    }

    // Characters and items spread over 3,000 x 3,000 units around the own character.
    void fillWorld() {
        world.myCharacterId = "c-0";
        for (int i = 0; i < 2000; ++i) {
            game::Character c;
            c.id = "c-" + std::to_string(i);
            c.name = "Character " + std::to_string(i);
            c.type = i % 3 == 0 ? "player" : i % 3 == 1 ? "npc_monster" : "npc_questgiver";
            c.x = i == 0 ? 1500 : (i * 7919) % 3000;
            c.y = i == 0 ? 1500 : (i * 104729) % 3000;
            c.vital_hp = 50 + i % 50;
            c.vital_hp_max = 100;
            world.characters.emplace(c.id, c);
        }
        std::vector<game::ZoneItem> items;
        for (int i = 0; i < 5000; ++i) {
            game::ZoneItem item;
            item.id = "zi-" + std::to_string(i);
            item.x = (i * 6007) % 3000;
            item.y = (i * 15401) % 3000;
            if (i % 4 == 0) item.forage_node_id = "berries";
            items.push_back(item);
        }
        world.zoneItems.assign(std::move(items));
        for (int i = 0; i < 5; ++i) {
            game::AbilityDef a;
            a.id = "a-" + std::to_string(i);
            a.name = a.id;
            a.cooldown_ms = 5000;
            a.image_icon = "img/icons/" + a.id + ".webp";
            world.abilities.emplace(a.id, a);
            world.abilityBar[static_cast<std::size_t>(i)] = a.id;
        }
        world.cooldownEnds["a-1"] = clock.now() + 2500;
        world.worldTime = game::WorldTime{9, 3, 2, 14};
        game::WarZoneState state;
        state.owner = "players";
        state.meter = 40;
        state.filling_side = "players";
        world.warZone = state;
    }

    // A whole frame as the world scene draws one: cleared, the HUD drawn, presented, and one
    // pixel read back so that the rasteriser has finished it before the next.
    void frame() {
        refresh();
        window.renderer->clear(0xff000000);
        root->render(*window.renderer);
        window.renderer->present();
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(SDL_GetRenderer(window.window), &one, SDL_PIXELFORMAT_ABGR8888, &readBack, 4);
    }

    void refresh() {
        clock.advance(33);
        art->textures().beginFrame();
        player->setCharacter(world.myCharacter());
        target->setCharacter(world.findCharacter(*targetId));
        warZone->refresh(world.warZone, clock.now());
        radar->refresh(world, targetId, 1, *art, *window.renderer);
        clockHud->refresh(world.worldTime, *art);
        bar->refresh(world, *art);
    }
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud;
    if (!hud.open()) {
        state.SkipWithError("no window or font");
        return;
    }
    hud.frame();
    render::Renderer& renderer = *hud.window.renderer;
    renderer.resetCounters();
    const bench::CpuCounters cpu;
    for (auto _ : state) {
        hud.frame();
        benchmark::DoNotOptimize(hud.radar->dots().data());
    }
    cpu.report(state);
    const render::RenderCounters& counted = renderer.counters();
    const auto perFrame = [&](int count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["batches"] = perFrame(counted.batches);
    state.counters["state_changes"] = perFrame(counted.stateChanges);
    state.counters["radar dots"] = static_cast<double>(hud.radar->dots().size());
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The refresh and the HUD's quads built into a draw list: the client's own share, without the
// renderer's submission (which under Xvfb rasterises on the CPU).
void BM_HudFrameQuads(benchmark::State& state) {
    Hud hud;
    if (!hud.open()) {
        state.SkipWithError("no window or font");
        return;
    }
    render::DrawList list;
    for (auto _ : state) {
        hud.refresh();
        list.clear();
        hud.root->drawInto(list);
        list.build(kWidth, kHeight);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
}
BENCHMARK(BM_HudFrameQuads)->Unit(benchmark::kMicrosecond);

// The refresh alone: the frames, the radar's dot list, the clock, the bar and the war zone.
void BM_HudRefresh(benchmark::State& state) {
    Hud hud;
    if (!hud.open()) {
        state.SkipWithError("no window or font");
        return;
    }
    for (auto _ : state) {
        hud.refresh();
        benchmark::DoNotOptimize(hud.radar->dots().data());
    }
}
BENCHMARK(BM_HudRefresh)->Unit(benchmark::kMicrosecond);

void BM_RadarBackdrop1024(benchmark::State& state) {
    assets::GroundTilemap map;
    map.width = 1024;
    map.height = 1024;
    map.tileSize = 32;
    for (int id = 1; id <= 16; ++id) map.tiles[id] = {(id - 1) * 32, 0};
    map.cells.resize(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
    for (std::size_t i = 0; i < map.cells.size(); ++i) map.cells[i] = static_cast<int>((i * 2654435761u) % 17);
    assets::Image atlas{16 * 32, 32, {}};
    atlas.pixels.resize(static_cast<std::size_t>(atlas.width) * atlas.height * 4);
    for (std::size_t i = 0; i < atlas.pixels.size(); ++i) atlas.pixels[i] = static_cast<std::uint8_t>(i * 31);
    for (auto _ : state) {
        assets::Image backdrop = app::buildRadarBackdrop(map, atlas);
        benchmark::DoNotOptimize(backdrop.pixels.data());
    }
}
BENCHMARK(BM_RadarBackdrop1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
