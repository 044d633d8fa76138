#pragma once

#include <SDL_render.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "render/DrawStats.h"
#include "render/Quad.h"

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
    struct Layer {
        double depth = 0;
        std::string name;
        int first = 0;  // index of the layer's first quad
        int count = 0;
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
    void beginLayer(double depth, std::string name);
    // Appends to the last layer, beginning an unnamed layer of depth 0 when there is none; a
    // quad that is not acceptable is left out.
    void add(const Quad& quad);
    void addInLayer(double depth, std::string name, const Quad& quad);

    // Operations on the last layer begun; each does nothing when there is no layer.
    // Drawn under the layer's quads; those that are not acceptable are left out.
    void prependToLastLayer(std::span<const Quad> run);
    void scaleLastLayerAlpha(double factor);
    // An offset beyond kMaxQuadValue either way, or not finite, moves nothing.
    void translateLastLayer(float dx, float dy);

    void clear();
    // Sorts, culls against (0, 0, viewW, viewH) and batches. Layers and quads stay as they
    // were, so a list can be built again.
    void build(float viewW, float viewH);

    // On, build lets a quad join the earliest batch of its texture and blend that nothing it
    // overlaps is drawn after (judged by the quads' boxes on a grid of about 16 units; only the
    // latest batch in a cell keeps its box there, so quads near older ones may count as
    // overlapping them): the pixels stay the same, and textures that alternate in the drawing order
    // make fewer batches. A run of pictures each laid on its own background and labelled on top
    // (slots, icons) takes three batches, not two a picture. Worth it for lists of many quads
    // over a few atlas pages.
    void setMergeBatches(bool on) { mergeBatches = on; }

    const std::vector<Layer>& layers() const { return layerList; }
    const std::vector<Quad>& quads() const { return quadList; }
    const std::vector<int>& order() const { return layerOrder; }
    const VertexBuffer& vertices() const { return vertexList; }
    // Covers the largest batch.
    std::span<const int> indices() const { return {indexPattern.data(), vertexList.size() / 4 * 6}; }
    const std::vector<Batch>& batches() const { return batchList; }
    const DrawStats& stats() const { return statistics; }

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

    // The distinct keys of one kind (depths or names), each with its count of layers: when a
    // list's layers share a few depths and names, they are counted into buckets by rank instead
    // of radix sorted on every bit in which their keys differ.
    class KeyRanks {
    public:
        explicit KeyRanks(std::uint64_t freeSlot) : freeSlot(freeSlot) {}
        // Forgets the keys; at most `limit` distinct keys (up to kMaxKeys) are taken after it.
        void reset(int limit);
        // The key's slot, or -1 when it would be one distinct key more than the limit.
        int slotOf(std::uint64_t key);
        // Puts the keys taken in their order.
        void rank();
        // After rank: turns each slot's count of layers into the place of its first layer among
        // all layers ordered by rank; nextPlace then hands out places in that bucket in turn.
        void placeBuckets();
        int nextPlace(int slot) { return places[static_cast<std::size_t>(slot)]++; }

        static constexpr int kMaxKeys = 256;
        static constexpr int kSlotBits = 9;  // twice kMaxKeys: probes stay short, the table small

    private:
        std::uint64_t freeSlot;  // a value no key takes
        int keyLimit = 0;
        std::vector<std::uint64_t> keys;
        std::vector<int> places;           // layers per slot, then their places
        std::vector<std::uint16_t> taken;  // slots in use, so that a reset clears only them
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

    bool sortLayers();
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

    std::vector<Layer> layerList;
    std::vector<Quad> quadList;
    std::vector<int> layerOrder;
    VertexBuffer vertexList;
    std::vector<int> indexPattern;  // 0, 1, 2, 2, 1, 3, 4, 5, 6, ...: only ever grows
    std::vector<Batch> batchList;
    DrawStats statistics;
    // By layer, written as layers are begun and filled: what build's sort and gather read.
    std::vector<LayerKey> layerKeys;
    std::vector<Span> spans;
    // Layers before the last with no quad or more than one; when there are none and the last
    // holds one quad, layer i holds quad i, and build reads the quads through the order alone.
    int layersNotOneQuad = 0;
    bool oneQuadEach = false;
    // Kept between builds, so that a warm build allocates nothing.
    std::vector<Span> orderedSpans;  // in drawing order, when it differs from the layers'
    std::vector<RankSlots> rankSlots;
    std::vector<RunBatch, UninitialisedAllocator<RunBatch>> batchRun;  // [0] stands before the first
    KeyRanks depthRanks{0};       // depth keys are never 0
    KeyRanks nameRanks{~0ull};    // nor name keys all ones
    std::vector<std::uint64_t> packed64[2];
    std::vector<unsigned __int128> packed128[2];
    std::vector<std::uint32_t> packed32[2];
    std::vector<int> radixCounts;
    // Merging: what was drawn in each grid cell, the batch of each drawn quad, the batches of
    // each texture and blend, and a copy of the vertices in the order they were emitted.
    bool mergeBatches = false;
    bool mergedOutOfOrder = false;
    int gridColumns = 0, gridRows = 0;
    float gridScaleX = 0, gridScaleY = 0;
    std::vector<Cell> gridCells;
    std::vector<int> quadBatch;
    std::array<KeyBatches, 256> keyBatches;
    VertexBuffer emittedVertices;
    std::vector<int> batchFilled;  // vertices placed so far per batch
    // Sines and cosines of recent rotations by the rotation's bits; 0 (no turn) marks a free slot.
    struct Turn {
        std::uint32_t bits = 0;
        float cos = 1, sin = 0;
    };
    static constexpr int kTurnBits = 8;
    std::array<Turn, 1 << kTurnBits> turns{};
};

}  // namespace talmire::render
