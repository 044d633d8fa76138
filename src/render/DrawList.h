#pragma once

#include <SDL_render.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/DrawStats.h"
#include "render/Quad.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talmire::render {

// Leaves elements a vector grows by uninitialised (they are written before they are read), so
// that growing a buffer of plain vertices costs no zeroing.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        std::construct_at(at, std::forward<Args>(args)...);
    }
};

using VertexBuffer = std::vector<SDL_Vertex, UninitialisedAllocator<SDL_Vertex>>;

// Named layers of quads, sorted by depth then name, turned into vertices and indices, culled
// against the view and grouped into batches of equal texture and blend. Keep one list as a
// member and clear it each frame: its storage is reused.
class DrawList {
public:
    // A layer as the list hands it out. Its name lies in the list's own storage: valid until the
    // list is cleared or another layer is begun.
    struct Layer {
        double depth = 0;  // as begun, except that -0 reads back as 0 and every NaN as one NaN
        std::string_view name;
        int first = 0;  // index of the layer's first quad
        int count = 0;
    };

    // The layers in the order they were begun, read in place: each a Layer made when asked.
    class LayerList {
    public:
        class Iterator {
        public:
            using value_type = Layer;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const DrawList* list, std::size_t at) : m_list(list), m_at(at) {}
            Layer operator*() const { return m_list->layerAt(m_at); }
            Iterator& operator++() {
                ++m_at;
                return *this;
            }
            Iterator operator++(int) { return {m_list, m_at++}; }
            bool operator==(const Iterator& other) const { return m_at == other.m_at; }

        private:
            const DrawList* m_list = nullptr;
            std::size_t m_at = 0;
        };

        explicit LayerList(const DrawList* list) : m_list(list) {}
        std::size_t size() const { return m_list->m_spans.size(); }
        bool empty() const { return m_list->m_spans.empty(); }
        Layer operator[](std::size_t at) const { return m_list->layerAt(at); }
        Layer front() const { return m_list->layerAt(0); }
        Layer back() const { return m_list->layerAt(size() - 1); }
        Iterator begin() const { return {m_list, 0}; }
        Iterator end() const { return {m_list, size()}; }

    private:
        const DrawList* m_list;
    };

    // A batch draws its vertices with the first indexCount entries of indices(): two triangles
    // per quad, numbered from the batch's first vertex, the same for every batch.
    struct Batch {
        int texture = 0;
        int blend = 0;
        int firstVertex = 0;
        int vertexCount = 0;
        int indexCount = 0;
    };

    // A quad with a member of its place, size or texture coordinates beyond this either way, or
    // not finite, is refused: no quad drawn lies that far out (past 2^24 a float cannot place it
    // to the unit), and the corners of every quad taken stay far inside the range a renderer
    // turns into integers. One whose rotation or pivot is so is taken unturned.
    static constexpr float kMaxQuadValue = 16777216.0f;
    static bool acceptable(const Quad& quad);

    // Starts a new layer; never merges with an earlier one of the same depth and name.
    // The name is copied into the list's storage.
    void beginLayer(double depth, std::string_view name);
    // Appends to the last layer, beginning an unnamed layer of depth 0 when there is none; a
    // quad that is not acceptable is left out.
    void add(const Quad& quad);
    void addInLayer(double depth, std::string_view name, const Quad& quad);

    // Operations on the last layer begun; each does nothing when there is no layer.
    // Drawn under the layer's quads; those that are not acceptable are left out.
    void prependToLastLayer(std::span<const Quad> run);
    void scaleLastLayerAlpha(double factor);
    // An offset beyond kMaxQuadValue either way, or not finite, moves nothing.
    void translateLastLayer(float dx, float dy);

    void clear();
    // Sorts, culls against (0, 0, viewW, viewH) and batches. Layers and quads stay as they
    // were, so a list can be built again. The sort starts from the last build's order (kept
    // through a clear) when that had as many layers: frames that repeat their drawing order, or
    // change it by a few layers passing their neighbours, are put in order by one pass.
    void build(float viewW, float viewH);

    // On, build lets a quad join the earliest batch of its texture and blend that nothing it
    // overlaps is drawn after (judged by the quads' boxes on a grid of about 16 units; only the
    // latest batch in a cell keeps its box there, so quads near older ones may count as
    // overlapping them): the pixels stay the same, and textures that alternate in the drawing order
    // make fewer batches. A run of pictures each laid on its own background and labelled on top
    // (slots, icons) takes three batches, not two a picture. Worth it for lists of many quads
    // over a few atlas pages.
    void setMergeBatches(bool on) { m_mergeBatches = on; }

    LayerList layers() const { return LayerList(this); }
    const std::vector<Quad>& quads() const { return m_quads; }
    const std::vector<int>& order() const { return m_order; }
    const VertexBuffer& vertices() const { return m_vertices; }
    // Covers the largest batch.
    std::span<const int> indices() const { return {m_indexPattern.data(), m_vertices.size() / 4 * 6}; }
    const std::vector<Batch>& batches() const { return m_batches; }
    const DrawStats& stats() const { return m_stats; }

private:
    // A batch as build gathers it when batches are not merged; uninitialised until written.
    struct RunBatch {
        int texture;
        int blend;
        int firstVertex;
        int vertexCount;
    };

    // Where build writes the next vertex and how many it wrote, the batch being filled with a copy
    // of it (read back from the copy, never from memory just written), and the last rotation's
    // cosine and sine. No rotation is known at first: NaN equals no quad's rotation.
    struct Emitter {
        SDL_Vertex* vertex = nullptr;
        RunBatch* batch = nullptr;
        int vertices = 0;
        RunBatch current{};
        float rotation = std::numeric_limits<float>::quiet_NaN();
        float cos = 1, sin = 0;
    };

    // A layer's order as two integers: its depth, and its name's first seven bytes with the
    // name's size (at most 8) in the lowest byte, so that names ordering differently differ
    // unless both are eight bytes or longer.
    struct LayerKey {
        std::uint64_t depth;
        std::uint64_t name;
    };

    // The quads of a layer, kept beside the keys so that the gather reads 8 bytes a layer.
    struct Span {
        int first;
        int count;
    };

    // Where a layer's name lies in m_names.
    struct NameAt {
        std::uint32_t at;
        std::uint32_t size;
    };

    // The distinct keys of one kind (depths or names), each with its count of layers: when a
    // list's layers share a few depths and names, they are counted into buckets by rank instead
    // of radix sorted on every bit in which their keys differ.
    class KeyRanks {
    public:
        explicit KeyRanks(std::uint64_t freeSlot) : m_freeSlot(freeSlot) {}
        // Forgets the keys; at most `limit` distinct keys (up to kMaxKeys) are taken after it.
        void reset(int limit);
        // The key's slot, or -1 when it would be one distinct key more than the limit.
        int slotOf(std::uint64_t key);
        // Puts the keys taken in their order.
        void rank();
        // After rank: turns each slot's count of layers into the place of its first layer among
        // all layers ordered by rank; nextPlace then hands out places in that bucket in turn.
        void placeBuckets();
        int nextPlace(int slot) { return m_places[static_cast<std::size_t>(slot)]++; }

        static constexpr int kMaxKeys = 256;
        static constexpr int kSlotBits = 9;  // twice kMaxKeys: probes stay short, the table small

    private:
        std::uint64_t m_freeSlot;  // a value no key takes
        int m_keyLimit = 0;
        std::vector<std::uint64_t> m_keys;
        std::vector<int> m_places;           // layers per slot, then their places
        std::vector<std::uint16_t> m_taken;  // slots in use, so that a reset clears only them
    };

    // Where one part of the key lies in its 64 bits, for the packed integer.
    struct KeyPart {
        int shift = 0;
        int bits = 0;
    };

    // A layer's slots in depthRanks and nameRanks.
    struct RankSlots {
        std::int16_t depth;
        std::int16_t name;
    };

    // What a grid cell knows of the quads drawn in it: the latest batch among them with the box
    // around that batch's quads there, and the latest batch of the others, whose boxes are gone.
    struct Cell {
        int latest = -1;
        int older = -1;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    // The batches of a texture and blend, in the order they were begun, for merging; texture -1
    // marks a free slot. The list keeps its storage between builds.
    struct KeyBatches {
        int texture = -1;
        int blend = 0;
        std::vector<int> batches;
    };

    // Which bits of the layers' keys differ from the first layer's, and every name key's size
    // bits together.
    struct KeyDiffers {
        std::uint64_t depth = 0;
        std::uint64_t name = 0;
        std::uint64_t nameSizes = 0;
    };

    // The layer's keys as beginLayer takes them. An integer that orders as the depth does (the
    // sign bit flipped for positive numbers, every bit for negative ones; -0 counts as +0, every
    // NaN as one value after +infinity), and the name's first seven bytes, big-endian, then
    // min(size, 8) in the lowest byte: ordering by it orders names byte by byte as far as it
    // reaches (a shorter name with the same bytes is its prefix, so it comes first). Equal name
    // keys below size 8 are equal names.
    static std::uint64_t layerDepthKey(double depth);
    static std::uint64_t layerNameKey(std::string_view name);
    // Whether a quad is acceptable and its turn can be taken, the common case add checks first.
    static bool wholeQuadWithin(const Quad& quad);
    // add's other case: no layer yet, or a quad to refuse or to take unturned.
    void addChecked(const Quad& quad);
    Layer layerAt(std::size_t at) const;
    std::string_view nameOf(std::size_t layer) const {
        const NameAt name = m_nameAt[layer];
        return {m_names.data() + name.at, name.size};
    }
    bool sortLayers();
    bool repairOrder(int budget);
    int countLayersInOrder(KeyDiffers& differs) const;
    bool rankRemainingKeys(int from, KeyDiffers& differs);
    void sortByBits(const KeyDiffers& differs, int indexBits, bool longNames);
    void sortByRanks(int indexBits, bool namesMayTie);
    // Writes the drawing order, place k taking layer layerAt(k), with each layer's span unless
    // every layer holds one quad.
    template <typename LayerAt>
    void takeOrder(int n, LayerAt layerAt);
    template <typename Key, typename Pack>
    const Key* sortFromBottom(std::vector<Key>* buffers, int bits, int indexBits, Pack pack);
    template <typename Key>
    void sortPacked(KeyPart depth, KeyPart name, int indexBits, bool namesMayTie, bool namesCut);
    void orderByName(int lo, int hi);
    void growIndexPattern(std::size_t quads);
    inline void emit(const Quad& quad, float viewW, float viewH, Emitter& out);
    void beginMerging(float viewW, float viewH);
    int mergedBatch(const Quad& quad, float minX, float minY, float maxX, float maxY);
    void placeMergedVertices();

    std::vector<Quad> m_quads;
    std::vector<int> m_order;
    std::vector<int> m_lastOrder;  // the order before the last clear, where the next build starts
    VertexBuffer m_vertices;
    std::vector<int> m_indexPattern;  // 0, 1, 2, 2, 1, 3, 4, 5, 6, ...: only ever grows
    std::vector<Batch> m_batches;
    DrawStats m_stats;
    // By layer, written as layers are begun and filled: the keys and spans are what build's sort
    // and gather read; the names lie one after the other in one buffer, which keeps its storage
    // between frames.
    std::vector<LayerKey> m_layerKeys;
    std::vector<Span> m_spans;
    std::vector<NameAt> m_nameAt;
    std::string m_names;
    // Layers before the last with no quad or more than one; when there are none and the last
    // holds one quad, layer i holds quad i, and build reads the quads through the order alone.
    int m_layersNotOneQuad = 0;
    bool m_oneQuadEach = false;
    // Kept between builds, so that a warm build allocates nothing.
    std::vector<Span> m_orderedSpans;  // in drawing order, when it differs from the layers'
    std::vector<RankSlots> m_rankSlots;
    std::vector<RunBatch, UninitialisedAllocator<RunBatch>> m_batchRun;  // [0] stands before the first
    KeyRanks m_depthRanks{0};       // depth keys are never 0
    KeyRanks m_nameRanks{~0ull};    // nor name keys all ones
    std::vector<std::uint64_t> m_packed64[2];
    std::vector<unsigned __int128> m_packed128[2];
    std::vector<std::uint32_t> m_packed32[2];
    std::vector<int> m_radixCounts;
    // Merging: what was drawn in each grid cell, the batch of each drawn quad, the batches of
    // each texture and blend, and a copy of the vertices in the order they were emitted.
    bool m_mergeBatches = false;
    bool m_mergedOutOfOrder = false;
    int m_gridColumns = 0, m_gridRows = 0;
    float m_gridScaleX = 0, m_gridScaleY = 0;
    std::vector<Cell> m_gridCells;
    std::vector<int> m_quadBatch;
    std::array<KeyBatches, 256> m_keyBatches;
    VertexBuffer m_emittedVertices;
    std::vector<int> m_batchFilled;  // vertices placed so far per batch
    // Sines and cosines of recent rotations by the rotation's bits; 0 (no turn) marks a free slot.
    struct Turn {
        std::uint32_t bits = 0;
        float cos = 1, sin = 0;
    };
    static constexpr int kTurnBits = 8;
    std::array<Turn, 1 << kTurnBits> m_turns{};
};

// The intake runs once a quad each frame, in the owner's loop: defined here so that it inlines.

inline std::uint64_t DrawList::layerDepthKey(double depth) {
    if (std::isnan(depth)) return ~std::uint64_t{0};
    if (depth == 0) depth = 0;
    const auto bits = std::bit_cast<std::uint64_t>(depth);
    return (bits & (std::uint64_t{1} << 63)) ? ~bits : bits | (std::uint64_t{1} << 63);
}

inline std::uint64_t DrawList::layerNameKey(std::string_view name) {
    const std::size_t size = name.size();
    if constexpr (std::endian::native == std::endian::little) {
        // The first min(size, 8) bytes in one integer, read in at most three loads.
        const auto* p = reinterpret_cast<const unsigned char*>(name.data());
        std::uint64_t bytes = 0;
        if (size >= 8) {
            std::memcpy(&bytes, p, 8);
        } else if (size >= 4) {
            std::uint32_t head, tail;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + size - 4, 4);
            bytes = head | std::uint64_t{tail} << (8 * (size - 4));
        } else if (size > 0) {
            bytes = p[0] | std::uint64_t{p[size / 2]} << (8 * (size / 2)) | std::uint64_t{p[size - 1]} << (8 * (size - 1));
        }
        return (std::byteswap(bytes) & ~std::uint64_t{0xff}) | std::min<std::uint64_t>(size, 8);
    } else {
        std::uint64_t key = std::min<std::uint64_t>(size, 8);
        for (std::size_t i = 0; i < std::min<std::size_t>(size, 7); ++i)
            key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
        return key;
    }
}

// The members from x to v1 four at a time: with the sign bit cleared, floats order as their bits
// do, infinities and NaNs above every finite value, so the limit less a magnitude beyond it is
// negative (and cannot overflow).
inline bool DrawList::wholeQuadWithin(const Quad& q) {
    using Words = std::int32_t __attribute__((vector_size(16)));
    static_assert(offsetof(Quad, v1) - offsetof(Quad, x) == 7 * sizeof(float));
    constexpr auto kLimit = std::bit_cast<std::int32_t>(kMaxQuadValue);
    const auto* from = reinterpret_cast<const unsigned char*>(&q) + offsetof(Quad, x);
    Words place, texture;
    std::memcpy(&place, from, sizeof place);
    std::memcpy(&texture, from + sizeof place, sizeof texture);
    const Words below = (kLimit - (place & 0x7fffffff)) | (kLimit - (texture & 0x7fffffff));
#if defined(__SSE2__)
    const bool placed = _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(below))) == 0;
#else
    const bool placed = ((below[0] | below[1]) | (below[2] | below[3])) >= 0;
#endif
    return placed && (q.rotation == 0 || (std::fabs(q.rotation) <= kMaxQuadValue && std::fabs(q.pivotX) <= kMaxQuadValue &&
                                          std::fabs(q.pivotY) <= kMaxQuadValue));
}

// A layer is its keys, taken here while its name is at hand (build streams 16 bytes a layer and
// never reads names unless keys tie), its span and where its name lies: 32 bytes, the name's
// bytes appended to the others'. Only the last layer takes quads, so the one before is complete
// and is counted now.
inline __attribute__((always_inline)) void DrawList::beginLayer(double depth, std::string_view name) {
    if (!m_spans.empty()) m_layersNotOneQuad += m_spans.back().count != 1;
    // Offsets are 32 bits: a name that would end beyond them is kept empty (no list holds 4 GiB
    // of names).
    if (m_names.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) [[unlikely]] name = {};
    m_layerKeys.push_back({layerDepthKey(depth), layerNameKey(name)});
    m_spans.push_back({static_cast<int>(m_quads.size()), 0});
    m_nameAt.push_back({static_cast<std::uint32_t>(m_names.size()), static_cast<std::uint32_t>(name.size())});
    m_names.append(name);
}

inline void DrawList::add(const Quad& quad) {
    if (!m_spans.empty() && wholeQuadWithin(quad)) [[likely]] {
        m_quads.push_back(quad);
        ++m_spans.back().count;
    } else {
        addChecked(quad);
    }
}

inline void DrawList::addInLayer(double depth, std::string_view name, const Quad& quad) {
    beginLayer(depth, name);
    add(quad);
}

}  // namespace talmire::render
