// Building a large draw list: 20,000 quads in 10, 1,000 or 20,000 layers, one in ten rotated,
// filled and built as an owner does each frame, beside a plain copy of the vertex bytes the build
// produces (its floor). Two kinds of layers: a few shared depths and names, and the world's, one
// layer per entity named by its id with its depth taken from where it stands, still or with one
// entity in 50 stepping back and forth past its neighbours from frame to frame, or with batches
// merged as the world renderer's entity list merges them. Second floors: the least a list must do
// for the world's 20,000 layers, as this one works and as one that writes vertices when quads are
// added would.
#include <benchmark/benchmark.h>

#include <SDL_render.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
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
void timeFrames(benchmark::State& state, int layers, Kind kind, bool walking, bool merged = false) {
    DrawList list;
    list.setMergeBatches(merged);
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

// DrawListFrame for the world's layers with batches merged, as the world renderer's entity list
// builds them.
void DrawListFrameMerged(benchmark::State& state) {
    timeFrames(state, static_cast<int>(state.range(0)), kWorld, false, true);
}
BENCHMARK(DrawListFrameMerged)->ArgName("layers")->Arg(kLayers)->Arg(kQuads)->Unit(benchmark::kMicrosecond);

// The least-work frames below: what no list of the world's 20,000 one-quad layers can do
// without, as second floors. No names, checks, culling, turning or batches.

// A world layer's depth as an integer that orders as it does (depths here are positive).
std::uint64_t leastKeyOf(const Quad& q) { return std::bit_cast<std::uint64_t>(talmire::render::depthKey(1, q.y + q.h)); }

// The layers by key, as the last frame left them.
std::vector<int> orderOfKeys(const std::vector<std::uint64_t>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

// The layers in `order` drawn before one whose key is below theirs.
int misplacedIn(const std::uint64_t* keys, const std::vector<int>& order) {
    const int* at = order.data();
    const int n = static_cast<int>(order.size());
    int misplaced = 0;
    for (int k = 1; k < n; ++k) misplaced += keys[at[k - 1]] > keys[at[k]];
    return misplaced;
}

// The order of the keys by a radix sort on the bits in which they differ, 11 at a time, each key
// packed with its index (at most 15 bits).
struct RadixOrder {
    std::vector<std::uint64_t> packed, scratch;
    std::vector<int> counts = std::vector<int>(2048);

    void sort(const std::vector<std::uint64_t>& keys, std::vector<int>& order) {
        constexpr int kIndexBits = 15;
        const int n = static_cast<int>(keys.size());
        packed.resize(keys.size());
        scratch.resize(keys.size());
        std::uint64_t differs = 0;
        for (int i = 0; i < n; ++i) differs |= keys[i] ^ keys[0];
        int shift = differs == 0 ? 0 : std::countr_zero(differs);
        int bits = differs == 0 ? 0 : 64 - std::countl_zero(differs) - shift;
        if (bits > 64 - kIndexBits) {  // room for the index: the lowest bits are cut
            shift += bits - (64 - kIndexBits);
            bits = 64 - kIndexBits;
        }
        for (int i = 0; i < n; ++i) packed[i] = (keys[i] >> shift) << kIndexBits | static_cast<std::uint64_t>(i);
        std::uint64_t* from = packed.data();
        std::uint64_t* to = scratch.data();
        for (int at = 0; at < bits; at += 11) {
            std::fill(counts.begin(), counts.end(), 0);
            const int digitShift = kIndexBits + at;
            for (int i = 0; i < n; ++i) ++counts[(from[i] >> digitShift) & 2047];
            int sum = 0;
            for (int& count : counts) sum += std::exchange(count, sum);
            for (int i = 0; i < n; ++i) to[counts[(from[i] >> digitShift) & 2047]++] = from[i];
            std::swap(from, to);
        }
        for (int k = 0; k < n; ++k) order[k] = static_cast<int>(from[k] & ((1 << kIndexBits) - 1));
    }
};

// An unturned quad's four corners.
void writeCorners(const Quad& q, SDL_Vertex* v) {
    SDL_Color colour;
    std::memcpy(&colour, &q.colour, sizeof colour);
    v[0] = {{q.x, q.y}, colour, {q.u0, q.v0}};
    v[1] = {{q.x + q.w, q.y}, colour, {q.u1, q.v0}};
    v[2] = {{q.x, q.y + q.h}, colour, {q.u0, q.v1}};
    v[3] = {{q.x + q.w, q.y + q.h}, colour, {q.u1, q.v1}};
}

// As this list works: each layer's depth key and quad taken in, the drawing order (the last
// frame's checked, or with `sorted` radix sorted) and four vertices a quad written in that order.
void LeastWorldFrame(benchmark::State& state) {
    const bool sorted = state.range(0) != 0;
    const std::vector<Quad>& from = held(kWorld).quads;
    const int n = static_cast<int>(from.size());
    std::vector<std::uint64_t> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = leastKeyOf(from[i]);
    std::vector<int> order = orderOfKeys(keys);
    std::vector<Quad> quads(n);
    std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(n) * 4);
    RadixOrder radix;
    int misplaced = 0;
    for (auto _ : state) {
        // Through pointers held here: the vertices' colour bytes could otherwise alias the
        // vectors' own, and each store would reload them.
        const Quad* in = from.data();
        std::uint64_t* key = keys.data();
        Quad* quad = quads.data();
        for (int i = 0; i < n; ++i) {
            key[i] = leastKeyOf(in[i]);
            quad[i] = in[i];
        }
        if (sorted) radix.sort(keys, order);
        else misplaced += misplacedIn(key, order);
        const int* at = order.data();
        SDL_Vertex* v = vertices.data();
        for (int k = 0; k < n; ++k, v += 4) {
            if (k + 16 < n) __builtin_prefetch(quad + at[k + 16]);
            writeCorners(quad[at[k]], v);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    misplaced += misplacedIn(keys.data(), order);
    state.SetItemsProcessed(state.iterations() * n);
    if (misplaced != 0) state.SkipWithError("the layers were drawn out of order");
}
BENCHMARK(LeastWorldFrame)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// As a list that writes each quad's four vertices as it takes the quad in would: the keys and
// vertices taken in, the last frame's order checked, then six indices a quad in that order.
void LeastIndexedWorldFrame(benchmark::State& state) {
    const std::vector<Quad>& from = held(kWorld).quads;
    const int n = static_cast<int>(from.size());
    std::vector<std::uint64_t> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = leastKeyOf(from[i]);
    const std::vector<int> order = orderOfKeys(keys);
    std::vector<int> indices(static_cast<std::size_t>(n) * 6);
    std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(n) * 4);
    int misplaced = 0;
    for (auto _ : state) {
        const Quad* in = from.data();  // held here, as in LeastWorldFrame
        std::uint64_t* key = keys.data();
        SDL_Vertex* v = vertices.data();
        for (int i = 0; i < n; ++i, v += 4) {
            key[i] = leastKeyOf(in[i]);
            writeCorners(in[i], v);
        }
        misplaced += misplacedIn(key, order);
        // Written one by one: six built in an array and copied out stall on reading back stores.
        const int* at = order.data();
        int* index = indices.data();
        for (int k = 0; k < n; ++k, index += 6) {
            const int first = at[k] * 4;
            index[0] = first;
            index[1] = first + 1;
            index[2] = first + 2;
            index[3] = first + 2;
            index[4] = first + 1;
            index[5] = first + 3;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (misplaced != 0) state.SkipWithError("the kept order no longer held");
}
BENCHMARK(LeastIndexedWorldFrame)->Unit(benchmark::kMicrosecond);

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
