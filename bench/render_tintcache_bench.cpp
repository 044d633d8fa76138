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
#include "support/TestWindow.h"

namespace {

using talmire::render::Renderer;
using talmire::render::TintCache;
using talmire::testing::MemoryImageHandle;

constexpr std::uint32_t kColours[] = {0xff3264c8, 0xff0080ff, 0xff20a040, 0xff808080, 0xffc0c0ff};

void TintGetFrame(benchmark::State& state) {
    talmire::testing::TestWindow window(320, 240);
    if (!window.ok()) {
        state.SkipWithError((std::string("no renderer: ") + SDL_GetError()).c_str());
        return;
    }
    Renderer* renderer = window.renderer.get();
    {
        // The braces end the cache's life before the window, whose renderer the cache was built
        // on, is destroyed. With the worker off, the first pass below requests every tint, and
        // recolourPending runs before the second pass counts the gets that return non-null.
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
        // 1000 is 200 images times five colours; any lower count means a tint was not made by
        // recolourPending.
        if (ready != 1000) state.SkipWithError("tints not ready");

        // Every tint is already made, so the timed loop measures only lookups. beginFrame is
        // called once per pass, as the game does each frame.
        for (auto _ : state) {
            cache.beginFrame();
            for (const auto& image : images)
                for (auto colour : kColours) benchmark::DoNotOptimize(cache.get(image, colour, 1));
        }
        // Each pass makes 1000 gets, so the rate is 1000 times the iteration count over the run
        // time.
        state.counters["gets/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    }
}
BENCHMARK(TintGetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
