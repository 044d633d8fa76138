#pragma once

#include <SDL_render.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/DrawStats.h"
#include "render/Quad.h"

namespace talmire::render {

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

    // Indices inside a batch are relative to its first vertex.
    struct Batch {
        int texture = 0;
        int blend = 0;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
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
    const std::vector<SDL_Vertex>& vertices() const { return vertexList; }
    const std::vector<int>& indices() const { return indexList; }
    const std::vector<Batch>& batches() const { return batchList; }
    const DrawStats& stats() const { return statistics; }

private:
    // Where build writes the next vertex and index, and the last rotation's cosine and sine.
    struct Emitter {
        SDL_Vertex* vertex;
        int* index;
        int vertices;
        float rotation;
        float cos, sin;
    };

    struct SortKey {
        std::uint64_t depth;  // orders as the layer's depth
        std::uint64_t name;   // the name's first eight bytes
        int layer;
    };

    void sortLayers();
    void emit(const Quad& quad, float viewW, float viewH, Emitter& out);

    std::vector<Layer> layerList;
    std::vector<Quad> quadList;
    std::vector<int> layerOrder;
    std::vector<SDL_Vertex> vertexList;
    std::vector<int> indexList;
    std::vector<Batch> batchList;
    DrawStats statistics;
    // Kept between builds, so that a warm build allocates nothing.
    std::vector<SortKey> sortKeys;
    std::vector<SortKey> sortScratch;
    std::array<std::array<int, 256>, 16> radixCounts;
};

}  // namespace talmire::render
