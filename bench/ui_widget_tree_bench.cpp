// A scene-sized widget tree (1,000 widgets) handling 100 pointer events, then one layout
// and render, as one frame of a busy screen. Every rendered frame is presented, as the App
// does, so that SDL's command queue is drained each frame. Needs a display (tools/bench runs
// it under Xvfb).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "render/Renderer.h"
#include "support/TestWindow.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ScrollList.h"
#include "ui/TextField.h"
#include "ui/UiAssets.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Holds the window, UI assets, widget tree and pointer events for every benchmark. open must
// succeed before the root is used.
struct Screen {
    testing::TestWindow window{kWidth, kHeight};
    render::Renderer* renderer = window.renderer.get();
    std::unique_ptr<ui::UiAssets> assets;
    std::unique_ptr<ui::UiRoot> root;
    std::vector<SDL_Event> events;
    int widgets = 0;

    // Returns false with no window or when the UI assets fail to load, printing the loader's error
    // in that case.
    bool open() {
        if (!window.ok()) return false;
        const auto folder = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui";
        auto loaded = ui::UiAssets::load(*renderer, folder);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().c_str());
            return false;
        }
        assets = std::move(*loaded);
        root = std::make_unique<ui::UiRoot>(assets->theme());
        // The root is sized to the window before the panels are placed in it.
        root->setSize(kWidth, kHeight);
        build();
        return true;
    }

    // 20 panels of 49 widgets each, in a 5 by 4 grid, plus the panels: 1,000 widgets.
    void build() {
        // Panels sit on a 5 x 4 grid with a 256 x 180 step and a size of 250 x 175, leaving a gap
        // between them.
        for (int p = 0; p < 20; ++p) {
            auto* panel = root->rootWidget.add<ui::Panel>();
            panel->offset = {static_cast<float>(p % 5) * 256, static_cast<float>(p / 5) * 180, 250, 175};
            ++widgets;
            // 49 cells in a 7 x 7 grid with a 35 x 24 step. 20 panels plus 20 * 49 children make
            // 1,000 widgets.
            for (int i = 0; i < 49; ++i) {
                const std::string number = std::to_string(i);
                const ui::Rect cell{static_cast<float>(i % 7) * 35 + 3, static_cast<float>(i / 7) * 24 + 3, 33, 22};
                ui::Widget* w = nullptr;
                // i % 4 cycles through a label, a button, a text field and a three-item scroll
                // list.
                switch (i % 4) {
                    case 0:
                        w = panel->add<ui::Label>(std::string("Label ").append(number), i % 8 == 0 ? 1 : 0);
                        break;
                    case 1:
                        w = panel->add<ui::Button>(std::string("B").append(number));
                        break;
                    case 2:
                        w = panel->add<ui::TextField>();
                        break;
                    default: {
                        auto* list = panel->add<ui::ScrollList>(11.0f);
                        list->setItems({"one", "two", "three"});
                        w = list;
                    }
                }
                w->offset = cell;
                ++widgets;
            }
        }
        for (int i = 0; i < 100; ++i) {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            // 397 and 211 scatter the 100 pointer positions over the 1280 x 720 screen.
            e.motion.x = (i * 397) % kWidth;
            e.motion.y = (i * 211) % kHeight;
            events.push_back(e);
        }
    }

    // One frame as the App draws it: clear, render the tree, present.
    void frame() {
        renderer->clear(0xff000000);
        root->render(*renderer);
        renderer->present();
    }

    // The root is reset before the assets because it was built from their theme.
    ~Screen() {
        root.reset();
        assets.reset();
    }
};

Screen* screen() {
    // Built once on first call. On failure the screen is deleted and null is kept, so every later
    // call returns null without trying again.
    static Screen* s = [] {
        auto* created = new Screen;
        if (!created->open()) {
            delete created;
            return static_cast<Screen*>(nullptr);
        }
        return created;
    }();
    return s;
}

void BM_WidgetTreeFrame(benchmark::State& state) {
    Screen* s = screen();
    if (s == nullptr) {
        state.SkipWithError("no display or UI assets");
        return;
    }
    for (auto _ : state) {
        // All 100 events go through the tree before each frame, as one busy frame would deliver
        // them.
        for (const SDL_Event& e : s->events) benchmark::DoNotOptimize(s->root->handleEvent(e));
        s->frame();
    }
    state.counters["widgets"] = s->widgets;
    // 100 events per iteration.
    state.counters["events/s"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate);
}
// Warm-up runs are not timed, so work that happens only in the first frames stays out of the
// results.
BENCHMARK(BM_WidgetTreeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinWarmUpTime(0.5);

void BM_WidgetTreeEventsOnly(benchmark::State& state) {
    Screen* s = screen();
    if (s == nullptr) {
        state.SkipWithError("no display or UI assets");
        return;
    }
    // Only event handling, with nothing rendered or presented.
    for (auto _ : state)
        for (const SDL_Event& e : s->events) benchmark::DoNotOptimize(s->root->handleEvent(e));
}
BENCHMARK(BM_WidgetTreeEventsOnly)->Unit(benchmark::kMicrosecond);

void BM_WidgetTreeRenderOnly(benchmark::State& state) {
    Screen* s = screen();
    if (s == nullptr) {
        state.SkipWithError("no display or UI assets");
        return;
    }
    for (auto _ : state) s->frame();
    // Built once after the timed loop, only to report the tree's quad and batch counts.
    render::DrawList list;
    s->root->drawInto(list);
    list.build(kWidth, kHeight);
    state.counters["quads"] = list.stats().quadsDrawn;
    state.counters["batches"] = list.stats().batches;
}
BENCHMARK(BM_WidgetTreeRenderOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinWarmUpTime(0.5);

}  // namespace

BENCHMARK_MAIN();
