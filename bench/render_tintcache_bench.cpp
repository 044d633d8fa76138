// A frame of 1,000 TintCache::get calls for tints that are already made (200 layer images in
// five colours each), as a crowd of characters asks for them. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "render/TintCache.h"
#include "support/MemoryImageHandle.h"

namespace {

using talmire::render::Renderer;
using talmire::render::TintCache;
using talmire::testing::MemoryImageHandle;

constexpr std::uint32_t kColours[] = {0xff3264c8, 0xff0080ff, 0xff20a040, 0xff808080, 0xffc0c0ff};

void TintGetFrame(benchmark::State& state) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240, 0);
    auto created = window ? Renderer::create({window, false, {}}) : std::unexpected(std::string(SDL_GetError()));
    if (!created) {
        state.SkipWithError(("no renderer: " + created.error()).c_str());
        return;
    }
    std::unique_ptr<Renderer> renderer = std::move(*created);
    {
        talmire::render::TintCacheOptions options;
        options.pageSize = 1024;
        options.worker = false;
        TintCache cache(*renderer, options);
        std::vector<MemoryImageHandle> images;
        for (int i = 0; i < 200; ++i) {
            images.emplace_back("characters/layer" + std::to_string(i) + ".png");
            images.back().decode(talmire::testing::solidImage(32, 48, 200, 200, 200));
        }
        for (const auto& image : images)
            for (auto colour : kColours) cache.get(image, colour, 1);
        cache.recolourPending();
        int ready = 0;
        for (const auto& image : images)
            for (auto colour : kColours) ready += cache.get(image, colour, 1) != nullptr;
        if (ready != 1000) state.SkipWithError("tints not ready");

        for (auto _ : state) {
            cache.beginFrame();
            for (const auto& image : images)
                for (auto colour : kColours) benchmark::DoNotOptimize(cache.get(image, colour, 1));
        }
        state.counters["gets/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    }
    renderer.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(TintGetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
