// The chat window's share of an update while the chat is busy: every tab of the log full (100
// lines each, a quarter of them long enough to wrap), one new line arriving every update, and the
// window refreshed, drawn into a draw list, the list built and submitted, and the frame shown and
// finished (a pixel read back waits for the driver), as the player waits for it. A new line
// rebuilds the view's lines and rewraps the tab. Goal: under 1 ms per update, a small share of
// the 33.3 ms step. Run under Xvfb.
#include <benchmark/benchmark.h>

#include "FinishDrawing.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/hud/ChatPanel.h"
#include "app/hud/ChatView.h"
#include "game/social/ChatLog.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "support/FakeClock.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::string lineText(int i) {
    std::string text = "message number " + std::to_string(i);
    if (i % 4 == 0) text += " which goes on for a while so that it wraps onto a second line in the chat window";
    return text;
}

game::ChatMessage lineOf(int i) {
    game::ChatMessage line;
    line.kind = static_cast<game::ChatKind>(i % 6);
    line.name = "Player" + std::to_string(i % 13);
    line.text = lineText(i);
    line.direction = line.kind == game::ChatKind::Whisper ? game::WhisperDirection::Received : game::WhisperDirection::None;
    return line;
}

struct Chat {
    testing::TestWindow window{kWidth, kHeight};
    testsupport::FakeClock clock{1000000};
    std::unique_ptr<ui::Font> font;
    ui::Theme theme;
    std::unique_ptr<ui::UiRoot> root;
    app::ChatPanel* panel = nullptr;
    game::ChatLog log;
    render::DrawList list;
    int next = 0;

    bool open(int tab, bool scrolledBack) {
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
        panel = root->rootWidget.add<app::ChatPanel>(clock);
        // The player is typing, so the window stays shown.
        panel->input->setText("typing");
        root->layout();
        // Every tab full.
        for (; next < 600; ++next) log.add(lineOf(next));
        panel->selectTab(tab);
        update();
        if (scrolledBack) panel->view->onWheel(3);
        return true;
    }

    void update() {
        clock.advance(33);
        panel->refresh(log);
        list.clear();
        root->drawInto(list);
        list.build(kWidth, kHeight);
        render::Renderer& renderer = *window.renderer;
        renderer.clear(0xff000000);
        renderer.submit(list);
        renderer.present();
        bench::finishDrawing(window.window);
    }
};

// One new line into the shown tab (All), refreshed and drawn.
void BM_ChatUpdateWithNewLine(benchmark::State& state) {
    Chat chat;
    if (!chat.open(static_cast<int>(state.range(0)), state.range(1) != 0)) {
        state.SkipWithError("no window or font");
        return;
    }
    for (auto _ : state) {
        chat.log.add(lineOf(chat.next++));
        chat.update();
        benchmark::DoNotOptimize(chat.list.quads().data());
    }
    state.counters["wrapped lines"] = static_cast<double>(chat.panel->view->wrapped(chat.theme).size());
    state.counters["quads"] = static_cast<double>(chat.list.quads().size());
}
BENCHMARK(BM_ChatUpdateWithNewLine)->ArgNames({"tab", "scrolled"})->Args({0, 0})->Args({0, 1})->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

// No new line: the refresh finds the log unchanged and only the visible lines are drawn.
void BM_ChatUpdateQuiet(benchmark::State& state) {
    Chat chat;
    if (!chat.open(0, false)) {
        state.SkipWithError("no window or font");
        return;
    }
    for (auto _ : state) {
        chat.update();
        benchmark::DoNotOptimize(chat.list.quads().data());
    }
}
BENCHMARK(BM_ChatUpdateQuiet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
