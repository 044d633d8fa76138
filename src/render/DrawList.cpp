#include "render/DrawList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace talmire::render {

void DrawList::beginLayer(double depth, std::string name) {
    layerList.push_back({depth, std::move(name), static_cast<int>(quadList.size()), 0});
}

void DrawList::add(const Quad& quad) {
    if (layerList.empty()) beginLayer(0.0, {});
    quadList.push_back(quad);
    ++layerList.back().count;
}

void DrawList::addInLayer(double depth, std::string name, const Quad& quad) {
    beginLayer(depth, std::move(name));
    add(quad);
}

void DrawList::prependToLastLayer(std::span<const Quad> run) {
    if (layerList.empty() || run.empty()) return;
    Layer& last = layerList.back();
    // The last layer's quads are the tail of the array, so only they move.
    quadList.insert(quadList.begin() + last.first, run.begin(), run.end());
    last.count += static_cast<int>(run.size());
}

void DrawList::scaleLastLayerAlpha(double factor) {
    if (layerList.empty() || !(factor < 1.0)) return;
    const double f = std::max(0.0, factor);
    const Layer& last = layerList.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = quadList[i];
        const auto alpha = static_cast<int>(static_cast<double>(q.colour >> 24) * f + 0.5);
        q.colour = (q.colour & 0x00ffffffu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
}

void DrawList::translateLastLayer(float dx, float dy) {
    if (layerList.empty()) return;
    const Layer& last = layerList.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = quadList[i];
        q.x += dx;
        q.y += dy;
        q.pivotX += dx;
        q.pivotY += dy;
    }
}

void DrawList::clear() {
    layerList.clear();
    quadList.clear();
    layerOrder.clear();
    vertexList.clear();
    batchList.clear();
    statistics = {};
}

namespace {

// SDL_Color holds red, green, blue and alpha bytes in that order, which is 0xAABBGGRR read as
// a little-endian integer.
SDL_Color toColour(std::uint32_t rgba) {
    if constexpr (std::endian::native == std::endian::little) {
        SDL_Color c;
        std::memcpy(&c, &rgba, sizeof c);
        return c;
    } else {
        return {static_cast<Uint8>(rgba & 0xff), static_cast<Uint8>((rgba >> 8) & 0xff),
                static_cast<Uint8>((rgba >> 16) & 0xff), static_cast<Uint8>(rgba >> 24)};
    }
}

// An integer that orders as the depth does: the sign bit flipped for positive numbers, every
// bit for negative ones. -0 counts as +0 and every NaN as one value after +infinity.
std::uint64_t depthKey(double depth) {
    if (std::isnan(depth)) return ~std::uint64_t{0};
    if (depth == 0) depth = 0;
    const auto bits = std::bit_cast<std::uint64_t>(depth);
    return (bits & (std::uint64_t{1} << 63)) ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The first eight bytes of a name as a big-endian integer: ordering by it orders names byte by
// byte as far as it reaches.
std::uint64_t namePrefix(const std::string& name) {
    std::uint64_t key = 0;
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    for (std::size_t i = 0; i < n; ++i) key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
    return key;
}

}  // namespace

// A stable radix sort on (depth, first eight bytes of the name), skipping the bytes every key
// shares, then a comparison sort of the few runs that tie on both. The buffers are kept, so a
// warm build allocates nothing, and layers begun in drawing order cost one pass and no sort.
void DrawList::sortLayers() {
    const int n = static_cast<int>(layerList.size());
    layerOrder.resize(n);
    for (int i = 0; i < n; ++i) layerOrder[i] = i;

    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i) {
        const Layer& a = layerList[i - 1];
        const Layer& b = layerList[i];
        sorted = depthKey(a.depth) < depthKey(b.depth) || (depthKey(a.depth) == depthKey(b.depth) && a.name <= b.name);
    }
    if (sorted) return;

    sortKeys.resize(n);
    sortScratch.resize(n);
    for (int i = 0; i < n; ++i) {
        const Layer& layer = layerList[i];
        sortKeys[i] = {depthKey(layer.depth), namePrefix(layer.name), i,
                       static_cast<int>(std::min<std::size_t>(layer.name.size(), 8))};
    }

    // Byte `pass % 8` of the name (passes 0 to 7) or of the depth (8 to 15), lowest first.
    const auto digit = [](const SortKey& k, int pass) {
        return static_cast<unsigned>(((pass < 8 ? k.name : k.depth) >> (8 * (pass % 8))) & 0xff);
    };
    // Only the bytes that differ between keys need a pass.
    std::uint64_t nameDiffers = 0, depthDiffers = 0;
    for (int i = 1; i < n; ++i) {
        nameDiffers |= sortKeys[i].name ^ sortKeys[0].name;
        depthDiffers |= sortKeys[i].depth ^ sortKeys[0].depth;
    }
    std::array<int, 16> passes;
    int passCount = 0;
    for (int pass = 0; pass < 16; ++pass) {
        if ((((pass < 8 ? nameDiffers : depthDiffers) >> (8 * (pass % 8))) & 0xff) != 0) passes[passCount++] = pass;
    }
    // Every needed pass's counts in one walk over the keys.
    std::array<std::array<int, 256>, 16>& counts = radixCounts;
    for (int p = 0; p < passCount; ++p) counts[p].fill(0);
    for (int i = 0; i < n; ++i) {
        const SortKey& k = sortKeys[i];
        for (int p = 0; p < passCount; ++p) ++counts[p][digit(k, passes[p])];
    }

    SortKey* from = sortKeys.data();
    SortKey* to = sortScratch.data();
    for (int p = 0; p < passCount; ++p) {
        const int pass = passes[p];
        std::array<int, 256>& start = counts[p];
        int sum = 0;
        for (int& count : start) sum += std::exchange(count, sum);
        for (int i = 0; i < n; ++i) to[start[digit(from[i], pass)]++] = from[i];
        std::swap(from, to);
    }
    for (int i = 0; i < n; ++i) layerOrder[i] = from[i].layer;

    // Names that share their first eight bytes: order those runs by the whole name.
    const auto nameBefore = [this](int a, int b) {
        const int c = layerList[a].name.compare(layerList[b].name);
        return c < 0 || (c == 0 && a < b);
    };
    for (int lo = 0; lo < n;) {
        int hi = lo + 1;
        bool inOrder = true;
        while (hi < n && from[hi].depth == from[lo].depth && from[hi].name == from[lo].name) {
            // Names shorter than eight bytes with equal prefixes and sizes are equal.
            if (from[hi].nameSize != from[hi - 1].nameSize || from[hi].nameSize >= 8)
                inOrder = inOrder && !nameBefore(layerOrder[hi], layerOrder[hi - 1]);
            ++hi;
        }
        if (!inOrder) std::sort(layerOrder.begin() + lo, layerOrder.begin() + hi, nameBefore);
        lo = hi;
    }
}

void DrawList::collectRuns() {
    // Consecutive layers whose quads follow each other in the array are one run.
    runs.clear();
    const int n = static_cast<int>(layerOrder.size());
    constexpr int kAhead = 16;  // layers reached in sorted order are scattered: fetch ahead
    for (int k = 0; k < n;) {
        if (k + kAhead < n) __builtin_prefetch(&layerList[layerOrder[k + kAhead]]);
        const Layer& layer = layerList[layerOrder[k]];
        const int first = layer.first;
        int end = first + layer.count;
        for (++k; k < n; ++k) {
            const Layer& next = layerList[layerOrder[k]];
            if (next.first != end && next.count != 0) break;
            end += next.count;
        }
        if (end > first) runs.push_back({first, end});
    }
}

void DrawList::growIndexPattern(std::size_t quads) {
    std::size_t at = indexPattern.size();
    if (at >= quads * 6) return;
    indexPattern.resize(quads * 6);
    for (int b = static_cast<int>(at / 6 * 4); at < indexPattern.size(); at += 6, b += 4) {
        const int pattern[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::copy(pattern, pattern + 6, indexPattern.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void DrawList::build(float viewW, float viewH) {
    sortLayers();
    collectRuns();
    batchList.clear();
    statistics = {};

    // Room for every quad; trimmed to what was drawn at the end.
    const std::size_t total = quadList.size();
    vertexList.resize(total * 4);
    growIndexPattern(total);
    Emitter out{vertexList.data(), 0, std::nanf(""), 1, 0};

    // Many small runs are reached in sorted, hence scattered, order: fetch a few runs ahead.
    constexpr std::size_t kAhead = 8;
    const std::size_t runCount = runs.size();
    for (std::size_t r = 0; r < runCount; ++r) {
        if (r + kAhead < runCount) {
            const char* ahead = reinterpret_cast<const char*>(&quadList[runs[r + kAhead].first]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(Quad) - 1);
        }
        for (int i = runs[r].first; i < runs[r].end; ++i) emit(quadList[i], viewW, viewH, out);
    }
    vertexList.resize(static_cast<std::size_t>(out.vertices));
    for (Batch& batch : batchList) batch.indexCount = batch.vertexCount / 4 * 6;
    statistics.batches = static_cast<int>(batchList.size());
}

inline __attribute__((always_inline)) void DrawList::emit(const Quad& q, float viewW, float viewH, Emitter& out) {
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    float xs[4] = {q.x, q.x + q.w, q.x, q.x + q.w};
    float ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    float minX, maxX, minY, maxY;
    if (q.rotation == 0.0f) {
        minX = std::min(xs[0], xs[1]);
        maxX = std::max(xs[0], xs[1]);
        minY = std::min(ys[0], ys[2]);
        maxY = std::max(ys[0], ys[2]);
    } else {
        // Quads of one turned sprite often share their rotation, and rotations come back frame
        // after frame: keep the last sine and cosine, and a small table of earlier ones.
        if (!(q.rotation == out.rotation)) {
            const auto bits = std::bit_cast<std::uint32_t>(q.rotation);
            Turn& turn = turns[(bits * 2654435761u) >> (32 - kTurnBits)];
            if (turn.bits != bits) {
                const auto angle = static_cast<float>(static_cast<double>(q.rotation) * (std::numbers::pi / 180.0));
                turn = {bits, std::cos(angle), std::sin(angle)};
            }
            out.rotation = q.rotation;
            out.cos = turn.cos;
            out.sin = turn.sin;
        }
        const float c = out.cos, s = out.sin;
        for (int k = 0; k < 4; ++k) {
            const float dx = xs[k] - q.pivotX;
            const float dy = ys[k] - q.pivotY;
            xs[k] = dx * c - dy * s + q.pivotX;
            ys[k] = dx * s + dy * c + q.pivotY;
        }
        minX = std::min({xs[0], xs[1], xs[2], xs[3]});
        maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
        minY = std::min({ys[0], ys[1], ys[2], ys[3]});
        maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    }
    if (maxX <= 0 || maxY <= 0 || minX >= viewW || minY >= viewH) {
        ++statistics.quadsCulled;
        return;
    }

    if (batchList.empty() || batchList.back().texture != q.texture || batchList.back().blend != q.blend) {
        if (!batchList.empty() && batchList.back().texture != q.texture) ++statistics.textureSwitches;
        batchList.push_back({q.texture, q.blend, out.vertices, 0, 0});
    }
    Batch& batch = batchList.back();

    const SDL_Color colour = toColour(q.colour);
    SDL_Vertex* v = out.vertex;
    v[0] = {{xs[0], ys[0]}, colour, {q.u0, q.v0}};
    v[1] = {{xs[1], ys[1]}, colour, {q.u1, q.v0}};
    v[2] = {{xs[2], ys[2]}, colour, {q.u0, q.v1}};
    v[3] = {{xs[3], ys[3]}, colour, {q.u1, q.v1}};
    out.vertex += 4;
    out.vertices += 4;
    batch.vertexCount += 4;
    ++statistics.quadsDrawn;
}

}  // namespace talmire::render
