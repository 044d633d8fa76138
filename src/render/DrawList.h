#pragma once

#include <SDL_render.h>

#include <array>
#include <cstdint>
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

    // Starts a new layer; never merges with an earlier one of the same depth and name.
    void beginLayer(double depth, std::string name);
    // Appends to the last layer, beginning an unnamed layer of depth 0 when there is none.
    void add(const Quad& quad);
    void addInLayer(double depth, std::string name, const Quad& quad);

    // Operations on the last layer begun; each does nothing when there is no layer.
    void prependToLastLayer(std::span<const Quad> run);  // drawn under the layer's quads
    void scaleLastLayerAlpha(double factor);
    void translateLastLayer(float dx, float dy);

    void clear();
    // Sorts, culls against (0, 0, viewW, viewH) and batches. Layers and quads stay as they
    // were, so a list can be built again.
    void build(float viewW, float viewH);

    const std::vector<Layer>& layers() const { return layerList; }
    const std::vector<Quad>& quads() const { return quadList; }
    const std::vector<int>& order() const { return layerOrder; }
    const VertexBuffer& vertices() const { return vertexList; }
    // Covers the largest batch.
    std::span<const int> indices() const { return {indexPattern.data(), vertexList.size() / 4 * 6}; }
    const std::vector<Batch>& batches() const { return batchList; }
    const DrawStats& stats() const { return statistics; }

private:
    // Where build writes the next vertex, and the last rotation's cosine and sine.
    struct Emitter {
        SDL_Vertex* vertex;
        int vertices;
        float rotation;
        float cos, sin;
    };

    // Quads [first, end) of the array, drawn one after another.
    struct Run {
        int first;
        int end;
    };

    struct SortKey {
        std::uint64_t depth;  // orders as the layer's depth
        std::uint64_t name;   // the name's first eight bytes
        int layer;
        int nameSize;  // up to 8: names of one prefix and size under 8 are equal
    };

    void sortLayers();
    void collectRuns();
    void growIndexPattern(std::size_t quads);
    inline void emit(const Quad& quad, float viewW, float viewH, Emitter& out);

    std::vector<Layer> layerList;
    std::vector<Quad> quadList;
    std::vector<int> layerOrder;
    VertexBuffer vertexList;
    std::vector<int> indexPattern;  // 0, 1, 2, 2, 1, 3, 4, 5, 6, ...: only ever grows
    std::vector<Batch> batchList;
    DrawStats statistics;
    // Kept between builds, so that a warm build allocates nothing.
    std::vector<SortKey> sortKeys;
    std::vector<SortKey> sortScratch;
    std::vector<Run> runs;
    std::array<std::array<int, 256>, 16> radixCounts;
    // Sines and cosines of recent rotations by the rotation's bits; 0 (no turn) marks a free slot.
    struct Turn {
        std::uint32_t bits = 0;
        float cos = 1, sin = 0;
    };
    static constexpr int kTurnBits = 8;
    std::array<Turn, 1 << kTurnBits> turns{};
};

}  // namespace talmire::render
