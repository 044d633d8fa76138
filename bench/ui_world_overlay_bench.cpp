// One frame of a crowded world overlay: 200 name plates with subtitles and health bars,
// 100 effect icons with countdown rings and 50 floating texts, built in the two passes the
// world scene makes (bars and icons under the darkness, names and texts over it). Needs a
// display for the font's glyph atlas (tools/bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "render/TextureRegion.h"
#include "support/AllocationCounter.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/OverlayItems.h"
#include "ui/WorldOverlay.h"

namespace {

using namespace talmire;

// The window size, and also the bounds the generated positions are wrapped into and the screen
// size every build and render is given: plate x is 40 + (i * 97) % 1200, so for i = 1 it is 137,
// and every x stays between 40 and 1239.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Everything one frame needs, built once and shared by all four benchmarks through scene().
// Members start in declaration order, so window exists before renderer copies its pointer.
struct Scene {
    testing::TestWindow window{kWidth, kHeight};
    render::Renderer* renderer = window.renderer.get();
    std::unique_ptr<ui::Font> font;
    std::unique_ptr<ui::WorldOverlay> overlay;
    render::TextureRegion icon;
    std::vector<std::string> names;
    std::vector<std::string> numbers;
    ui::OverlayItems items;

    // Returns false at the first step that fails (window, font file, attaching the font), and the
    // caller then deletes the half-built Scene; overlay is made only after the font is attached.
    bool open() {
        if (!window.ok()) return false;
        const auto path =
            std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui/fonts/Barlow-Regular.ttf";
        auto opened = ui::Font::open(path, 18);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return false;
        }
        font = std::move(*opened);
        if (!font->attach(*renderer)) return false;
        icon = {renderer->createTexture(64, 64, 0), 0, 0, 32, 32, 64, 64};
        overlay = std::make_unique<ui::WorldOverlay>(*font);
        // Every effect key but "unknown" resolves to the one icon; since kKeys cycles five keys
        // with "unknown" last, effects with i % 5 == 4 (20 of the 100) get nullptr.
        overlay->iconFor = [this](std::string_view key) -> const render::TextureRegion* {
            return key == "unknown" ? nullptr : &icon;
        };
        // Must run after the overlay exists, because fill() takes its measure function from it.
        fill();
        return true;
    }

    void fill() {
        const auto measure = overlay->measure();
        static constexpr const char* kNames[] = {"Grey Wolf", "Bandit Scout", "Aldren the Smith", "Mira",
                                                 "Cave Spider", "Old Tamsin", "Ridgeback Boar"};
        static constexpr const char* kKeys[] = {"slow_ice", "dot_fire", "buff_armor", "fear", "unknown"};
        // Names cycle the seven bases with the index appended: i = 9 gives "Bandit Scout 9".
        // Numbers are -(10 + 7i), from "-10" for i = 0 to "-353" for i = 49.
        for (int i = 0; i < 200; ++i) names.push_back(std::string(kNames[i % 7]) + " " + std::to_string(i));
        for (int i = 0; i < 50; ++i) numbers.push_back(std::to_string(-(10 + i * 7)));
        for (int i = 0; i < 200; ++i) {
            ui::OverlayItems::Plate p;
            p.name = names[i];
            p.nameColor = 0xff7cd97c;
            p.x = static_cast<float>(40 + (i * 97) % (kWidth - 80));
            // Wraps into 660 rows from 30, so names sit between y 30 and 689; for i = 1 the plate
            // is at (137, 83).
            p.nameY = static_cast<float>(30 + (i * 53) % (kHeight - 60));
            p.nameWidth = measure(p.name);
            p.showHealth = true;
            // Only the first plate is highlighted.
            p.highlighted = i == 0;
            p.healthBack = {p.x - 24, p.nameY + 10, 48, 3};
            // The bar is 48 wide, centred on x and 10 below the name; the fill width i % 49 runs 0
            // to 48, so plate 48 is full and plate 49 empty.
            p.healthFill = {p.x - 24, p.nameY + 10, static_cast<float>(i % 49), 3};
            // Only every tenth plate (20 of 200) shows the wider second bar, 96 wide and centred,
            // 15 above the name, filled to 40.
            p.showSecond = i % 10 == 0;
            p.secondBack = {p.x - 48, p.nameY - 15, 96, 4};
            p.secondFill = {p.x - 48, p.nameY - 15, 40, 4};
            // Thirteen distinct guild subtitles, placed 18 above the name.
            p.subtitle = "<Guild " + std::to_string(i % 13) + ">";
            p.subtitleWidth = measure(p.subtitle);
            p.subtitleY = p.nameY - 18;
            items.plates.push_back(std::move(p));
        }
        // Effects sit on the first 100 plates, 37 above the name and so above the subtitle; their
        // fourth value cycles 0.0, 0.1 ... 0.9.
        for (int i = 0; i < 100; ++i) {
            const auto& plate = items.plates[i];
            items.effects.push_back({kKeys[i % 5], plate.x, plate.nameY - 37, static_cast<float>(i % 10) / 10, true});
        }
        for (int i = 0; i < 50; ++i) {
            // Texts run across x 60 to 1187 and y 100 to 599; the last value cycles 0, 0.25, 0.5,
            // 0.75, 1.
            items.texts.push_back({numbers[i], 0xff4444ff, static_cast<float>(60 + i * 23),
                                   static_cast<float>(100 + (i * 31) % 500), measure(numbers[i]),
                                   static_cast<float>(i % 5) / 4});
        }
    }

    // Drops the overlay, which was built on *font, before the font, and both before any other
    // member is destroyed.
    ~Scene() {
        overlay.reset();
        font.reset();
    }
};

// Built on the first call only; a failed open is cached as nullptr, so every later benchmark skips
// at once instead of retrying. The Scene is kept until the process exits.
Scene* scene() {
    static Scene* s = [] {
        auto* created = new Scene;
        if (!created->open()) {
            delete created;
            return static_cast<Scene*>(nullptr);
        }
        return created;
    }();
    return s;
}

// Both passes of a frame, built but not drawn.
void BM_WorldOverlayBuild(benchmark::State& state) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no display or UI font");
        return;
    }
    // quads is reassigned on each iteration, so after the loop it holds one frame of both passes;
    // allocated sums every iteration and is divided by the iteration count below.
    std::size_t quads = 0;
    long allocated = 0;
    for (auto _ : state) {
        const long before = talmire::testsupport::allocationCount();
        s->overlay->build(s->items, kWidth, kHeight, ui::WorldOverlay::kBarsAndIcons);
        // Read between the passes because the second build replaces what list holds.
        quads = s->overlay->list.quads().size();
        s->overlay->build(s->items, kWidth, kHeight, ui::WorldOverlay::kNamesAndTexts);
        quads += s->overlay->list.quads().size();
        allocated += talmire::testsupport::allocationCount() - before;
        benchmark::DoNotOptimize(quads);
    }
    state.counters["quads/frame"] = static_cast<double>(quads);
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
    // A rate: the library divides quads times iterations by elapsed time, so 1500 quads over 1000
    // iterations in 0.5 s reports 3 million.
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(quads) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldOverlayBuild)->Unit(benchmark::kMicrosecond);

// Everything in one pass (mode 0), for comparison with the two passes.
void BM_WorldOverlayBuildOnePass(benchmark::State& state) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no display or UI font");
        return;
    }
    for (auto _ : state) s->overlay->build(s->items, kWidth, kHeight, ui::WorldOverlay::kEverything);
    // These read the list left by the last iteration's build.
    state.counters["quads/frame"] = static_cast<double>(s->overlay->list.quads().size());
    state.counters["vertices/frame"] = static_cast<double>(s->overlay->list.vertices().size());
    state.counters["batches"] = s->overlay->list.stats().batches;
}
BENCHMARK(BM_WorldOverlayBuildOnePass)->Unit(benchmark::kMicrosecond);

// Both passes built and submitted to the renderer, then presented.
void BM_WorldOverlayRender(benchmark::State& state) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no display or UI font");
        return;
    }
    // Assigned from the first pass and added to by the second, so after the loop it holds only the
    // last frame.
    render::DrawStats stats;
    for (auto _ : state) {
        s->renderer->clear(0xff203020);
        stats = s->overlay->render(*s->renderer, s->items, kWidth, kHeight, ui::WorldOverlay::kBarsAndIcons);
        stats += s->overlay->render(*s->renderer, s->items, kWidth, kHeight, ui::WorldOverlay::kNamesAndTexts);
        s->renderer->present();
    }
    state.counters["quads/frame"] = stats.quadsDrawn;
    state.counters["batches/frame"] = stats.batches;
}
// The software rasteriser compiles its shaders on the first frames: warm up first, then run
// enough frames for a stable mean.
BENCHMARK(BM_WorldOverlayRender)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(3.0);

// The floor of the render: an empty frame cleared and presented on the same window.
void BM_ClearAndPresent(benchmark::State& state) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no display or UI font");
        return;
    }
    for (auto _ : state) {
        s->renderer->clear(0xff203020);
        s->renderer->present();
    }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(3.0);

}  // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
