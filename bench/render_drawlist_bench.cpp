// Building a large draw list: 20,000 quads in 10, 1,000 or 20,000 layers, one in ten rotated,
// filled and built as an owner does each frame, beside a plain copy of the vertex bytes the build
// produces (its floor). Two kinds of layers: a few shared depths and names, and the world's, one
// layer per entity named by its id with its depth taken from where it stands, still or with one
// entity in 50 stepping back and forth past its neighbours from frame to frame.
#include <benchmark/benchmark.h>

#include <SDL_render.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "render/SpriteDepth.h"
#include "support/AllocationCounter.h"

namespace {

using talmire::render::DrawList;
using talmire::render::Quad;

constexpr int kQuads = 20000;
constexpr int kLayers = 1000;

enum Kind { kShared = 0, kWorld = 1 };

// The quad numbered n of the 20,000: a 32 x 48 sprite from one of four textures, one in ten
// turned about its centre. World entities stand on fractional positions as they walk.
Quad quadAt(int n, Kind kind) {
    Quad q;
    q.texture = 1 + (n / 50) % 4;
    q.x = static_cast<float>((n * 37) % 1400) - 60;
    q.y = static_cast<float>((n * 53) % 820) - 50;
    if (kind == kWorld) {
        q.x += static_cast<float>(n % 4) * 0.25f;
        q.y += static_cast<float>(n % 8) * 0.125f;
    }
    q.w = 32;
    q.h = 48;
    q.u1 = 0.0625f;
    q.v1 = 0.09375f;
    if (n % 10 == 0) {
        q.rotation = static_cast<float>(n % 360);
        q.pivotX = q.x + 16;
        q.pivotY = q.y + 24;
    }
    return q;
}

// What the list's owner holds before it fills the list, made once: the 20,000 quads, the world's
// entity ids, and 37 short layer names, as the UI's and the ground's are ("entities", "ground").
struct Held {
    std::vector<Quad> quads;
    std::vector<std::string> names;
};

const Held& held(Kind kind) {
    static const Held made[2] = {
        [] {
            Held shared;
            for (int n = 0; n < kQuads; ++n) shared.quads.push_back(quadAt(n, kShared));
            for (int i = 0; i < 37; ++i) shared.names.push_back("layer" + std::to_string(i));
            return shared;
        }(),
        [] {
            Held world;
            for (int n = 0; n < kQuads; ++n) {
                world.quads.push_back(quadAt(n, kWorld));
                world.names.push_back((n % 3 == 0 ? "obj-" : "c-") + std::to_string(n * 7 + 1000));
            }
            return world;
        }(),
    };
    return made[kind];
}

// How far a walking entity stands from its place on odd frames: past the neighbours on its line
// and the next (the world's entities stand about 24 to a line).
constexpr float kStep = 1.5f;

// The timed fill is the list's own intake. Shared: 37 names and 211 depths shared by many layers.
// World: as the world renderer begins an entity's layer, named by its id, at depthKey(band, the
// line it stands on), its quads under it. With `walking`, every 50th entity stands kStep lower on
// odd frames, so that the drawing order changes from one frame to the next.
void fill(DrawList& list, int layers, Kind kind, bool walking = false, int frame = 0) {
    const Held& from = held(kind);
    const int perLayer = kQuads / layers;
    for (int layer = 0; layer < layers; ++layer) {
        const int firstQuad = layer * perLayer;
        if (walking && layer % 50 == 0 && frame % 2 == 1) {
            const Quad& feet = from.quads[static_cast<std::size_t>(firstQuad)];
            list.beginLayer(talmire::render::depthKey(1, feet.y + feet.h + kStep), from.names[static_cast<std::size_t>(layer)]);
            for (int i = 0; i < perLayer; ++i) {
                Quad q = from.quads[static_cast<std::size_t>(firstQuad + i)];
                q.y += kStep;
                q.pivotY += kStep;
                list.add(q);
            }
            continue;
        }
        if (kind == kWorld) {
            const Quad& feet = from.quads[static_cast<std::size_t>(firstQuad)];
            list.beginLayer(talmire::render::depthKey(1, feet.y + feet.h), from.names[static_cast<std::size_t>(layer)]);
        } else {
            list.beginLayer(static_cast<double>((layer * 7919) % 211), from.names[static_cast<std::size_t>(layer % 37)]);
        }
        for (int i = 0; i < perLayer; ++i) list.add(from.quads[static_cast<std::size_t>(firstQuad + i)]);
    }
}

// The floor: copying the vertex bytes of the built list once. The arguments are the kind of
// layers and their number, as for DrawListFrame.
void CopyVertexBytes(benchmark::State& state) {
    DrawList list;
    fill(list, static_cast<int>(state.range(1)), static_cast<Kind>(state.range(0)));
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
BENCHMARK(CopyVertexBytes)->Args({kShared, kLayers})->Args({kWorld, kQuads})->Unit(benchmark::kMicrosecond);

// Warm frames of the list as its owner runs them: clear, fill and build, each frame's fill as
// `walking` says. Both of the frames' orders are met once before the timing. Must not allocate.
void timeFrames(benchmark::State& state, int layers, Kind kind, bool walking) {
    DrawList list;
    for (int frame = 0; frame < 2; ++frame) {
        list.clear();
        fill(list, layers, kind, walking, frame);
        list.build(1280, 720);
    }
    long allocated = 0;
    int frame = 0;
    for (auto _ : state) {
        const long before = talmire::testsupport::allocationCount();
        list.clear();
        fill(list, layers, kind, walking, frame++);
        list.build(1280, 720);
        allocated += talmire::testsupport::allocationCount() - before;
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["time/quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["drawn"] = list.stats().quadsDrawn;
    state.counters["batches"] = list.stats().batches;
    if (allocated != 0) state.SkipWithError("a warm frame allocated");
}

// A whole warm frame of the list. The arguments are the kind of layers and the number of layers
// the 20,000 quads are spread over.
void DrawListFrame(benchmark::State& state) {
    timeFrames(state, static_cast<int>(state.range(1)), static_cast<Kind>(state.range(0)), false);
}
BENCHMARK(DrawListFrame)
    ->ArgNames({"world", "layers"})
    ->Args({kShared, 10})
    ->Args({kShared, kLayers})
    ->Args({kShared, kQuads})
    ->Args({kWorld, kLayers})
    ->Args({kWorld, kQuads})
    ->Unit(benchmark::kMicrosecond);

// DrawListFrame for the world's layers with one entity in 50 walking: every frame's order differs
// from the last one's.
void DrawListFrameWalking(benchmark::State& state) { timeFrames(state, static_cast<int>(state.range(0)), kWorld, true); }
BENCHMARK(DrawListFrameWalking)->ArgName("layers")->Arg(kLayers)->Arg(kQuads)->Unit(benchmark::kMicrosecond);

// The same build with batches merged where nothing overlaps (as the world's entity list and the
// UI build theirs): the cost of the grid, and the batches it saves.
void DrawListBuildMerged(benchmark::State& state) {
    DrawList list;
    list.setMergeBatches(true);
    fill(list, static_cast<int>(state.range(0)), kShared);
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

}  // namespace

BENCHMARK_MAIN();
