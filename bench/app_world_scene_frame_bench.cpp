// One frame of the world scene as the player waits for it, beside the world renderer's own frame
// of the same world in the same run. The App runs in a 1280 x 720 window under Xvfb with the
// sample zone art of tools/make-zone-art.js: 200 paperdoll characters and the own one, 2,000
// zone objects, at night (darkness above the threshold) in the rain, with name plates, the hp
// changes that raise floating texts, and every HUD widget the scene adopts. A frame is the
// App's: events, one fixed update of the scene, audio, the render and the present.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "WorldSceneRig.h"

namespace {

using namespace talmire;
using Bench = talmire::bench::WorldSceneRig;

Bench& bench() {
    static Bench instance("Talmire world frame");
    return instance;
}

bool ready(benchmark::State& state) {
    if (!bench().error.empty()) state.SkipWithError(bench().error.c_str());
    return bench().error.empty();
}

// The whole world-scene frame.
void WorldSceneFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Bench& b = bench();
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) b.frame();
    cpu.report(state);
}
BENCHMARK(WorldSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The scene's fixed update alone (session pump, movement, feedback, panels), without drawing:
// the part of the frame the client's own code spends before the GPU driver sees anything.
void WorldSceneUpdate(benchmark::State& state) {
    if (!ready(state)) return;
    Bench& b = bench();
    for (auto _ : state) {
        b.clock.advance(17);
        b.changeHp();
        b.scene->update(*b.app, 1000.0 / 60);
    }
}
BENCHMARK(WorldSceneUpdate)->Unit(benchmark::kMicrosecond);

// The world renderer's own frame of the same world: the floor the scene adds to.
void WorldRendererFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Bench& b = bench();
    render::DrawStats stats;
    const talmire::bench::CpuCounters cpu;
    for (auto _ : state) stats = b.worldRendererFrame();
    cpu.report(state);
    state.counters["quads"] = stats.quadsDrawn;
}
BENCHMARK(WorldRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
