// Building a large draw list: 20,000 quads in 10, 1,000 or 20,000 layers, one in ten rotated,
// beside a plain copy of the vertex bytes the build produces (its floor).
#include <benchmark/benchmark.h>

#include <SDL_render.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "support/AllocationCounter.h"

namespace {

using talmire::render::DrawList;
using talmire::render::Quad;

constexpr int kQuads = 20000;
constexpr int kLayers = 1000;

// Layer names are short, as real ones are ("entities", "ground", "overlay").
void fill(DrawList& list, int layers = kLayers) {
    char name[16];
    for (int layer = 0; layer < layers; ++layer) {
        std::snprintf(name, sizeof name, "layer%d", layer % 37);
        list.beginLayer(static_cast<double>((layer * 7919) % 211), name);
        for (int i = 0; i < kQuads / layers; ++i) {
            const int n = layer * (kQuads / layers) + i;
            Quad q;
            q.texture = 1 + (n / 50) % 4;
            q.x = static_cast<float>((n * 37) % 1400) - 60;
            q.y = static_cast<float>((n * 53) % 820) - 50;
            q.w = 32;
            q.h = 48;
            q.u1 = 0.0625f;
            q.v1 = 0.09375f;
            if (n % 10 == 0) {
                q.rotation = static_cast<float>(n % 360);
                q.pivotX = q.x + 16;
                q.pivotY = q.y + 24;
            }
            list.add(q);
        }
    }
}

// The floor: copying the vertex bytes of the built list once.
void CopyVertexBytes(benchmark::State& state) {
    DrawList list;
    fill(list);
    list.build(1280, 720);
    std::vector<SDL_Vertex> vertices(list.vertices().size());
    for (auto _ : state) {
        std::memcpy(vertices.data(), list.vertices().data(), vertices.size() * sizeof(SDL_Vertex));
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["bytes"] = static_cast<double>(vertices.size() * sizeof(SDL_Vertex));
}
BENCHMARK(CopyVertexBytes)->Unit(benchmark::kMicrosecond);

// The argument is the number of layers the 20,000 quads are spread over.
void DrawListBuild(benchmark::State& state) {
    DrawList list;
    fill(list, static_cast<int>(state.range(0)));
    list.build(1280, 720);
    const long before = talmire::testsupport::allocationCount();
    for (auto _ : state) {
        list.build(1280, 720);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    const long allocated = talmire::testsupport::allocationCount() - before;
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                   benchmark::Counter::kIsRate);
    state.counters["time/quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["drawn"] = list.stats().quadsDrawn;
    state.counters["batches"] = list.stats().batches;
    if (allocated != 0) state.SkipWithError("a warm build allocated");
}
BENCHMARK(DrawListBuild)->Arg(10)->Arg(kLayers)->Arg(kQuads)->Unit(benchmark::kMicrosecond);

// The same build with batches merged where nothing overlaps (as the world's entity list and the
// UI build theirs): the cost of the grid, and the batches it saves.
void DrawListBuildMerged(benchmark::State& state) {
    DrawList list;
    list.setMergeBatches(true);
    fill(list, static_cast<int>(state.range(0)));
    list.build(1280, 720);
    const long before = talmire::testsupport::allocationCount();
    for (auto _ : state) {
        list.build(1280, 720);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    const long allocated = talmire::testsupport::allocationCount() - before;
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["drawn"] = list.stats().quadsDrawn;
    state.counters["batches"] = list.stats().batches;
    if (allocated != 0) state.SkipWithError("a warm build allocated");
}
BENCHMARK(DrawListBuildMerged)->Arg(kLayers)->Unit(benchmark::kMicrosecond);

// A whole warm frame as an owner runs it: clear, fill, build. Must not allocate.
void DrawListWarmFrame(benchmark::State& state) {
    DrawList list;
    fill(list);
    list.build(1280, 720);
    long allocated = 0;
    for (auto _ : state) {
        const long before = talmire::testsupport::allocationCount();
        list.clear();
        fill(list);
        list.build(1280, 720);
        allocated += talmire::testsupport::allocationCount() - before;
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                   benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
    if (allocated != 0) state.SkipWithError("a warm frame allocated");
}
BENCHMARK(DrawListWarmFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
