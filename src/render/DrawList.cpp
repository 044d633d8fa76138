#include "render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    indexList.clear();
    batchList.clear();
    statistics = {};
}

// A stable bottom-up merge sort over the layer order. std::stable_sort would allocate its
// buffer on every build; this one keeps it between frames.
void DrawList::sortLayers() {
    const std::size_t n = layerList.size();
    layerOrder.resize(n);
    for (std::size_t i = 0; i < n; ++i) layerOrder[i] = static_cast<int>(i);
    sortScratch.resize(n);

    const auto before = [this](int a, int b) {
        const Layer& la = layerList[a];
        const Layer& lb = layerList[b];
        if (la.depth < lb.depth) return true;
        return la.depth == lb.depth && la.name < lb.name;
    };

    int* from = layerOrder.data();
    int* to = sortScratch.data();
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = before(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != layerOrder.data()) std::copy(from, from + n, layerOrder.data());
}

void DrawList::build(float viewW, float viewH) {
    sortLayers();
    vertexList.clear();
    indexList.clear();
    batchList.clear();
    statistics = {};

    for (int layerIndex : layerOrder) {
        const Layer& layer = layerList[layerIndex];
        for (int i = layer.first; i < layer.first + layer.count; ++i) emit(quadList[i], viewW, viewH);
    }
    statistics.batches = static_cast<int>(batchList.size());
}

void DrawList::emit(const Quad& q, float viewW, float viewH) {
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    float xs[4] = {q.x, q.x + q.w, q.x, q.x + q.w};
    float ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    if (q.rotation != 0.0f) {
        const double angle = static_cast<double>(q.rotation) * std::numbers::pi / 180.0;
        const auto c = static_cast<float>(std::cos(angle));
        const auto s = static_cast<float>(std::sin(angle));
        for (int k = 0; k < 4; ++k) {
            const float dx = xs[k] - q.pivotX;
            const float dy = ys[k] - q.pivotY;
            xs[k] = dx * c - dy * s + q.pivotX;
            ys[k] = dx * s + dy * c + q.pivotY;
        }
    }

    const float minX = std::min({xs[0], xs[1], xs[2], xs[3]});
    const float maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
    const float minY = std::min({ys[0], ys[1], ys[2], ys[3]});
    const float maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    if (maxX <= 0 || maxY <= 0 || minX >= viewW || minY >= viewH) {
        ++statistics.quadsCulled;
        return;
    }

    if (batchList.empty() || batchList.back().texture != q.texture || batchList.back().blend != q.blend) {
        if (!batchList.empty() && batchList.back().texture != q.texture) ++statistics.textureSwitches;
        batchList.push_back({q.texture, q.blend, static_cast<int>(vertexList.size()), 0,
                             static_cast<int>(indexList.size()), 0});
    }
    Batch& batch = batchList.back();

    const SDL_Color colour{static_cast<Uint8>(q.colour & 0xff), static_cast<Uint8>((q.colour >> 8) & 0xff),
                           static_cast<Uint8>((q.colour >> 16) & 0xff), static_cast<Uint8>(q.colour >> 24)};
    const float us[4] = {q.u0, q.u1, q.u0, q.u1};
    const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
    for (int k = 0; k < 4; ++k) vertexList.push_back({{xs[k], ys[k]}, colour, {us[k], vs[k]}});

    const int b = batch.vertexCount;
    for (int index : {b, b + 1, b + 2, b + 2, b + 1, b + 3}) indexList.push_back(index);
    batch.vertexCount += 4;
    batch.indexCount += 6;
    ++statistics.quadsDrawn;
}

}  // namespace talmire::render
