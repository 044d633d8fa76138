#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "assets/GroundTilemap.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/TextureRegion.h"

namespace talmire::render {

class Renderer;

inline constexpr int kChunkTiles = 16;
inline constexpr std::size_t kMaxGroundChunks = 24;
// Larger tiles draw nothing: a chunk of 16 of them would be wider than any texture, and its
// pixel sizes would no longer fit an int.
inline constexpr int kMaxGroundTileSize = 4096;

struct AnimatedTile {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::vector<int> tileIds;  // one per animation step
};

// 16 x 16 static tiles pre-rendered into one target texture.
struct GroundChunk {
    std::int32_t texture = 0;  // 0: nothing to draw, or the texture could not be made
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t lastUsedPass = 0;
};

// A zone's tiled ground, drawn as one quad per visible chunk with the animated tiles on top.
// Chunks are made when they first come into view and the least recently used are dropped
// beyond 24. When the renderer reports lost target contents every chunk is made again.
class GroundLayer {
public:
    using ChunkKey = std::pair<int, int>;  // chunk column, chunk row

    explicit GroundLayer(Renderer& renderer);
    ~GroundLayer();
    GroundLayer(const GroundLayer&) = delete;
    GroundLayer& operator=(const GroundLayer&) = delete;

    // The tilemap is borrowed and must outlive its use here; null removes it.
    void setTilemap(const assets::GroundTilemap* tilemap);
    const assets::GroundTilemap* tilemap() const { return m_tilemap; }
    // Destroys every chunk texture.
    void clear();

    // Appends the visible chunks, then the animated tiles, each as its own layer of depth 0.
    void draw(const TextureRegion& tileset, const Camera& camera, std::int64_t now, DrawList& list);
    GroundChunk renderChunk(const TextureRegion& tileset, int chunkColumn, int chunkRow);

    const std::map<ChunkKey, GroundChunk>& chunks() const { return m_chunks; }
    std::uint64_t passCount() const { return m_pass; }

private:
    Renderer& m_renderer;
    const assets::GroundTilemap* m_tilemap = nullptr;
    std::map<ChunkKey, std::vector<AnimatedTile>> m_animated;
    std::map<ChunkKey, GroundChunk> m_chunks;
    std::int64_t m_startMs = 0;
    bool m_started = false;
    std::uint64_t m_pass = 0;
    std::uint64_t m_targetResets = 0;
    DrawList m_chunkList;
};

}  // namespace talmire::render
