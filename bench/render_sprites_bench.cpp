// A frame of 2,000 sprites from one atlas page: the batched draw list through the renderer,
// beside one SDL_RenderCopy per sprite. SDL2 queues consecutive copies into one command
// buffer of its own unless SDL_RENDER_BATCHING is 0, so the one-draw-per-sprite peer runs on a
// renderer made with batching off; the same copies on SDL's batching renderer are shown too.
// Wall time beside the main thread's and the whole process's CPU time (the software
// rasteriser draws on threads of its own). Run under Xvfb.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "CpuTime.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "support/TestWindow.h"

namespace {

using talmire::render::DrawList;
using talmire::render::Quad;
using talmire::render::Renderer;

constexpr int kSprites = 2000;
constexpr int kAtlas = 512;
constexpr int kCell = 32;

struct Sprite {
    SDL_Rect src;
    SDL_FRect dst;
};

// SDL reads the batching hint when a renderer is created; the scene resets it once made.
struct BatchingHint {
    explicit BatchingHint(bool on) { SDL_SetHint(SDL_HINT_RENDER_BATCHING, on ? "1" : "0"); }
};

struct Scene {
    BatchingHint hint;
    talmire::testing::TestWindow window{1280, 720};
    Renderer* renderer = window.renderer.get();
    int atlas = 0;
    std::vector<Sprite> sprites;

    explicit Scene(bool sdlBatching) : hint(sdlBatching) {
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
        if (!window.ok()) return;
        atlas = renderer->createTexture(kAtlas, kAtlas, 0);
        std::vector<std::uint8_t> pixels(kAtlas * kAtlas * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 % 251);
        renderer->updateTexture(atlas, 0, 0, kAtlas, kAtlas, pixels.data(), kAtlas * 4);
        for (int i = 0; i < kSprites; ++i) {
            const int cell = i % ((kAtlas / kCell) * (kAtlas / kCell));
            const SDL_Rect src{(cell % (kAtlas / kCell)) * kCell, (cell / (kAtlas / kCell)) * kCell, kCell, kCell};
            const SDL_FRect dst{static_cast<float>((i * 37) % 1248), static_cast<float>((i * 53) % 688), kCell, kCell};
            sprites.push_back({src, dst});
        }
    }
};

Scene& scene() {
    static Scene instance(true);
    return instance;
}

Scene& unbatchedScene() {
    static Scene instance(false);
    return instance;
}

void BatchedDrawList(benchmark::State& state) {
    Scene& s = scene();
    if (!s.renderer) return state.SkipWithError("no renderer (run under Xvfb)");
    const auto size = static_cast<float>(state.range(0));
    DrawList list;
    int batches = 0;
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) {
        s.renderer->clear(0xff000000);
        list.clear();
        list.beginLayer(0, "sprites");
        for (const Sprite& sprite : s.sprites) {
            Quad q;
            q.texture = s.atlas;
            q.x = sprite.dst.x;
            q.y = sprite.dst.y;
            q.w = size;
            q.h = size;
            q.u0 = static_cast<float>(sprite.src.x) / kAtlas;
            q.v0 = static_cast<float>(sprite.src.y) / kAtlas;
            q.u1 = static_cast<float>(sprite.src.x + kCell) / kAtlas;
            q.v1 = static_cast<float>(sprite.src.y + kCell) / kAtlas;
            list.add(q);
        }
        list.build(1280, 720);
        batches = s.renderer->submit(list).batches;
        s.renderer->present();
    }
    cpu.report(state);
    state.counters["batches"] = batches;
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                     benchmark::Counter::kIsRate);
}
// The argument is the sprite size on screen: 32 as in play, 4 to take pixel filling out.
BENCHMARK(BatchedDrawList)->Arg(32)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void copyEachSprite(benchmark::State& state, Scene& s) {
    if (!s.renderer) return state.SkipWithError("no renderer (run under Xvfb)");
    SDL_Renderer* sdl = SDL_GetRenderer(s.window.window);
    SDL_Texture* texture = s.renderer->findTexture(s.atlas);
    const auto size = static_cast<float>(state.range(0));
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) {
        s.renderer->clear(0xff000000);
        for (const Sprite& sprite : s.sprites) {
            const SDL_FRect dst{sprite.dst.x, sprite.dst.y, size, size};
            SDL_RenderCopyF(sdl, texture, &sprite.src, &dst);
        }
        s.renderer->present();
    }
    cpu.report(state);
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                     benchmark::Counter::kIsRate);
}
// One draw per sprite: SDL's own batching off.
void OneRenderCopyPerSprite(benchmark::State& state) { copyEachSprite(state, unbatchedScene()); }
BENCHMARK(OneRenderCopyPerSprite)->Arg(32)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same copies, queued by SDL into its own command buffer.
void RenderCopySdlBatched(benchmark::State& state) { copyEachSprite(state, scene()); }
BENCHMARK(RenderCopySdlBatched)->Arg(32)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
