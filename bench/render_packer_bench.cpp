// Packing 2,000 sprites of 16 to 512 pixels into 4096 x 4096 pages with spacing 2: one at a
// time as the texture cache inserts them, and as one span.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/RectPacker.h"

namespace {

using talmire::render::RectPacker;

// The fixed seed gives every run, and both benchmarks, the same 2,000 sizes. Widths and heights
// are drawn separately, uniformly from 16 to 512 inclusive.
std::vector<RectPacker::Size> sprites() {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> side(16, 512);
    std::vector<RectPacker::Size> sizes;
    for (int i = 0; i < 2000; ++i) sizes.push_back({side(rng), side(rng)});
    return sizes;
}

void PackOneAtATime(benchmark::State& state) {
    const auto sizes = sprites();
    int pages = 0;
    for (auto _ : state) {
        // A fresh packer each iteration, so no iteration packs into pages left over by the last
        // one.
        RectPacker packer(4096, 2);
        for (const auto& size : sizes) benchmark::DoNotOptimize(packer.insertOne(size.w, size.h));
        // Only the last iteration's page count is reported; all iterations pack the same sizes.
        pages = packer.pageCount();
    }
    state.counters["pages"] = pages;
    // The rate counter divides 2,000 sprites per iteration by the elapsed time.
    state.counters["sprites/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PackOneAtATime)->Unit(benchmark::kMillisecond);

void PackAsOneSpan(benchmark::State& state) {
    const auto sizes = sprites();
    int pages = 0;
    for (auto _ : state) {
        RectPacker packer(4096, 2);
        // The whole size vector goes in one call, rather than one insertOne per sprite as above.
        benchmark::DoNotOptimize(packer.insert(sizes));
        pages = packer.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["sprites/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PackAsOneSpan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
