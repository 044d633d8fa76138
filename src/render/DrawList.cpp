#include "render/DrawList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace talmire::render {

void DrawList::scaleLastLayerAlpha(double factor) {
    if (m_spans.empty() || !(factor < 1.0)) return;
    const double f = std::max(0.0, factor);
    const Span last = m_spans.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = m_quads[i];
        const auto alpha = static_cast<int>(static_cast<double>(q.colour >> 24) * f + 0.5);
        q.colour = (q.colour & 0x00ffffffu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
}

void DrawList::translateLastLayer(float dx, float dy) {
    if (m_spans.empty() || !(std::fabs(dx) <= kMaxQuadValue && std::fabs(dy) <= kMaxQuadValue)) return;
    const Span last = m_spans.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = m_quads[i];
        q.x += dx;
        q.y += dy;
        q.pivotX += dx;
        q.pivotY += dy;
    }
}

void DrawList::clear() {
    m_layerKeys.clear();
    m_spans.clear();
    m_nameAt.clear();
    m_names.clear();
    m_layersNotOneQuad = 0;
    m_quads.clear();
    // The order is kept for the next build, which starts from it: a world's frames mostly repeat it.
    if (!m_order.empty()) m_lastOrder.swap(m_order);
    m_order.clear();
    m_vertices.clear();
    m_batches.clear();
    m_stats = {};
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

// The depth a key stands for: -0 comes back as +0, and every NaN as one NaN.
double depthOfKey(std::uint64_t key) {
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return std::bit_cast<double>((key & kSign) ? key & ~kSign : ~key);
}

}  // namespace

DrawList::Layer DrawList::layerAt(std::size_t at) const {
    const Span span = m_spans[at];
    return {depthOfKey(m_layerKeys[at].depth), nameOf(at), span.first, span.count};
}

namespace {

bool allWithin(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(),
                       [](float value) { return std::fabs(value) <= DrawList::kMaxQuadValue; });
}

// A quad whose turn cannot be taken is drawn unturned rather than lost.
void keepTurnable(Quad& q) {
    if (!allWithin({q.rotation, q.pivotX, q.pivotY})) q.rotation = 0;
}

}  // namespace

bool DrawList::acceptable(const Quad& q) { return allWithin({q.x, q.y, q.w, q.h, q.u0, q.v0, q.u1, q.v1}); }

void DrawList::addChecked(const Quad& quad) {
    if (m_spans.empty()) beginLayer(0.0, {});
    if (!acceptable(quad)) return;
    keepTurnable(m_quads.emplace_back(quad));
    ++m_spans.back().count;
}

void DrawList::prependToLastLayer(std::span<const Quad> run) {
    if (m_spans.empty() || run.empty()) return;
    Span& last = m_spans.back();
    // The last layer's quads are the tail of the array, so only they move.
    const auto first = m_quads.insert(m_quads.begin() + last.first, run.begin(), run.end());
    const auto end = first + static_cast<std::ptrdiff_t>(run.size());
    const auto kept = std::remove_if(first, end, [](const Quad& quad) { return !acceptable(quad); });
    m_quads.erase(kept, end);
    std::for_each(first, kept, keepTurnable);
    last.count += static_cast<int>(kept - first);
}

void DrawList::growIndexPattern(std::size_t quads) {
    std::size_t at = m_indexPattern.size();
    if (at >= quads * 6) return;
    m_indexPattern.resize(quads * 6);
    for (int b = static_cast<int>(at / 6 * 4); at < m_indexPattern.size(); at += 6, b += 4) {
        const int pattern[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::copy(pattern, pattern + 6, m_indexPattern.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void DrawList::build(float viewW, float viewH) {
    const bool sorted = sortLayers();
    m_batches.clear();
    m_stats = {};
    if (m_mergeBatches) beginMerging(viewW, viewH);

    // Room for every quad; trimmed to what was drawn at the end.
    const std::size_t total = m_quads.size();
    m_vertices.resize(total * 4);
    growIndexPattern(total);
    m_batchRun.resize(total + 1);
    m_batchRun[0] = {};
    Emitter out{.vertex = m_vertices.data(), .batch = m_batchRun.data()};

    // One pass over the layers in drawing order. When layer k holds quad k (each layer one
    // quad), the order names the quads themselves; otherwise their spans are read in that order
    // (one after the other). The quads of small layers are scattered, so fetch well ahead.
    constexpr int kAhead = 16;
    const int n = static_cast<int>(m_order.size());
    const Quad* quads = m_quads.data();
    const auto fetch = [](const Quad* quad) __attribute__((always_inline)) {
        const char* at = reinterpret_cast<const char*>(quad);
        __builtin_prefetch(at);
        __builtin_prefetch(at + sizeof(Quad) - 1);
    };
    if (m_oneQuadEach && sorted) {
        for (int k = 0; k < n; ++k) emit(quads[k], viewW, viewH, out);
    } else if (m_oneQuadEach) {
        const int* order = m_order.data();
        for (int k = 0; k < n; ++k) {
            if (k + kAhead < n) fetch(quads + order[k + kAhead]);
            emit(quads[order[k]], viewW, viewH, out);
        }
    } else {
        const Span* ordered = sorted ? m_spans.data() : m_orderedSpans.data();
        for (int k = 0; k < n; ++k) {
            if (k + kAhead < n && ordered[k + kAhead].count > 0) fetch(quads + ordered[k + kAhead].first);
            const Span span = ordered[k];
            for (int i = span.first; i < span.first + span.count; ++i) emit(quads[i], viewW, viewH, out);
        }
    }
    m_vertices.resize(static_cast<std::size_t>(out.vertices));
    if (m_mergeBatches) {
        placeMergedVertices();
        for (Batch& batch : m_batches) batch.indexCount = batch.vertexCount / 4 * 6;
    } else {
        m_batches.resize(static_cast<std::size_t>(out.batch - m_batchRun.data()));
        const RunBatch* run = m_batchRun.data() + 1;
        for (Batch& batch : m_batches) {
            batch = {run->texture, run->blend, run->firstVertex, run->vertexCount, run->vertexCount / 4 * 6};
            ++run;
        }
    }
    for (std::size_t b = 1; b < m_batches.size(); ++b)
        m_stats.textureSwitches += m_batches[b - 1].texture != m_batches[b].texture;
    m_stats.batches = static_cast<int>(m_batches.size());
}

void DrawList::beginMerging(float viewW, float viewH) {
    constexpr float kCell = 16;
    constexpr int kMaxCells = 256;  // per side; larger views get larger cells
    const auto cells = [](float side) {
        if (!(side > 0)) return 1;
        return static_cast<int>(std::clamp(std::ceil(side / kCell), 1.0f, static_cast<float>(kMaxCells)));
    };
    m_gridColumns = cells(viewW);
    m_gridRows = cells(viewH);
    m_gridScaleX = viewW > 0 ? static_cast<float>(m_gridColumns) / viewW : 0;
    m_gridScaleY = viewH > 0 ? static_cast<float>(m_gridRows) / viewH : 0;
    m_gridCells.assign(static_cast<std::size_t>(m_gridColumns) * m_gridRows, Cell{});
    m_quadBatch.clear();
    for (KeyBatches& key : m_keyBatches) {
        key.texture = -1;
        key.batches.clear();
    }
    m_mergedOutOfOrder = false;
}

// The batch a drawn quad joins: the earliest batch of its texture and blend that is not older
// than any batch that drew something the quad overlaps, else a new one. Joining the earliest
// rather than the latest leaves older batches under the quad, so that what is drawn later over
// other textures finds a batch to join more often. Boxes that only touch do not overlap: no
// pixel centre lies in both.
int DrawList::mergedBatch(const Quad& q, float minX, float minY, float maxX, float maxY) {
    const auto cellOf = [](float v, float scale, int count) {
        const float c = v * scale;
        return c >= 0 ? std::min(static_cast<int>(c), count - 1) : 0;
    };
    int x0 = 0, y0 = 0, x1 = m_gridColumns - 1, y1 = m_gridRows - 1;
    if (minX <= maxX && minY <= maxY) {
        x0 = cellOf(minX, m_gridScaleX, m_gridColumns);
        x1 = cellOf(maxX, m_gridScaleX, m_gridColumns);
        y0 = cellOf(minY, m_gridScaleY, m_gridRows);
        y1 = cellOf(maxY, m_gridScaleY, m_gridRows);
    } else {  // NaN corners cover the whole grid and overlap everything
        constexpr float kAll = std::numeric_limits<float>::infinity();
        minX = minY = -kAll;
        maxX = maxY = kAll;
    }
    int after = -1;  // the latest batch that drew something the quad overlaps
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Cell& cell = m_gridCells[static_cast<std::size_t>(y) * m_gridColumns + x];
            const bool overlaps = minX <= cell.maxX && cell.minX <= maxX && minY <= cell.maxY && cell.minY <= maxY;
            after = std::max(after, overlaps ? cell.latest : cell.older);
        }
    }

    // The batches of each texture and blend, in a small open-addressed table; keys that find it
    // full simply start new batches.
    const auto hash = static_cast<std::uint32_t>(q.texture) * 2654435761u ^ static_cast<std::uint32_t>(q.blend);
    const std::size_t slots = m_keyBatches.size();
    KeyBatches* key = nullptr;
    for (std::size_t i = 0; i < slots / 2; ++i) {
        KeyBatches& at = m_keyBatches[(hash + i) & (slots - 1)];
        if (at.texture == -1 || (at.texture == q.texture && at.blend == q.blend)) {
            key = &at;
            break;
        }
    }
    int batch = -1;
    if (key != nullptr && key->texture != -1) {
        const auto joinable = std::lower_bound(key->batches.begin(), key->batches.end(), after);
        if (joinable != key->batches.end()) batch = *joinable;
    }
    if (batch >= 0) {
        if (batch + 1 != static_cast<int>(m_batches.size())) m_mergedOutOfOrder = true;
    } else {
        batch = static_cast<int>(m_batches.size());
        m_batches.push_back({q.texture, q.blend, 0, 0, 0});
        if (key != nullptr) {
            key->texture = q.texture;
            key->blend = q.blend;
            key->batches.push_back(batch);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Cell& cell = m_gridCells[static_cast<std::size_t>(y) * m_gridColumns + x];
            if (batch > cell.latest) {
                cell = {batch, cell.latest, minX, minY, maxX, maxY};
            } else if (batch == cell.latest) {
                cell.minX = std::min(cell.minX, minX);
                cell.minY = std::min(cell.minY, minY);
                cell.maxX = std::max(cell.maxX, maxX);
                cell.maxY = std::max(cell.maxY, maxY);
            } else {
                cell.older = std::max(cell.older, batch);
            }
        }
    }
    m_quadBatch.push_back(batch);
    return batch;
}

// Gives merged batches their ranges, in batch order, and moves the vertices there when a quad
// joined an earlier batch.
void DrawList::placeMergedVertices() {
    int next = 0;
    for (Batch& batch : m_batches) {
        batch.firstVertex = next;
        next += batch.vertexCount;
    }
    if (!m_mergedOutOfOrder) return;
    m_emittedVertices.resize(m_vertices.size());
    std::memcpy(m_emittedVertices.data(), m_vertices.data(), m_vertices.size() * sizeof(SDL_Vertex));
    std::vector<int>& filled = m_batchFilled;
    filled.assign(m_batches.size(), 0);
    for (std::size_t q = 0; q < m_quadBatch.size(); ++q) {
        const int b = m_quadBatch[q];
        std::memcpy(&m_vertices[static_cast<std::size_t>(m_batches[b].firstVertex + filled[b])],
                    &m_emittedVertices[q * 4], 4 * sizeof(SDL_Vertex));
        filled[b] += 4;
    }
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
            Turn& turn = m_turns[(bits * 2654435761u) >> (32 - kTurnBits)];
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
        ++m_stats.quadsCulled;
        return;
    }

    if (m_mergeBatches) {
        m_batches[static_cast<std::size_t>(mergedBatch(q, minX, minY, maxX, maxY))].vertexCount += 4;
    } else {
        // Without a branch: in the drawing order of one-quad layers the texture changes from
        // one quad to the next in no pattern a branch predictor could learn.
        const RunBatch last = out.current;
        const int fresh = (out.vertices == 0) | (last.texture != q.texture) | (last.blend != q.blend);
        const int kept = fresh - 1;  // all ones when the quad joins the last batch, else 0
        out.current = {q.texture, q.blend, (out.vertices & -fresh) | (last.firstVertex & kept),
                       (last.vertexCount & kept) + 4};
        out.batch += fresh;
        *out.batch = out.current;
    }

    const SDL_Color colour = toColour(q.colour);
    SDL_Vertex* v = out.vertex;
    v[0] = {{xs[0], ys[0]}, colour, {q.u0, q.v0}};
    v[1] = {{xs[1], ys[1]}, colour, {q.u1, q.v0}};
    v[2] = {{xs[2], ys[2]}, colour, {q.u0, q.v1}};
    v[3] = {{xs[3], ys[3]}, colour, {q.u1, q.v1}};
    out.vertex += 4;
    out.vertices += 4;
    ++m_stats.quadsDrawn;
}

}  // namespace talmire::render
