/*
 * Bakes a tilemap's static ground tiles into chunk textures of kChunkTiles by kChunkTiles cells
 * and adds the visible ones, plus the animated tiles drawn fresh each frame, to layer 0 of a
 * DrawList. setTilemap must come first: it drops the old chunks and groups the animated cells by
 * the chunk that holds them. draw then makes any visible chunk not yet cached, stamps each one it
 * sees with the current pass and, above kMaxGroundChunks, evicts the least recently seen. A change
 * in the renderer's target reset count throws every chunk away, so they are baked again.
 */
#include "render/GroundLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/Renderer.h"

namespace talmire::render {

namespace {

// An inclusive range of cell indices, first to last.
struct CellSpan {
    int first = 0;
    int last = 0;
};

// The cells of a row or column of `count` that [start, end) overlaps; none when it misses them
// or is not a finite span (a camera on a position of 1e308 or NaN).
std::optional<CellSpan> visibleCells(double start, double end, double origin, double tile, int count) {
    // last comes from ceil minus one, so an end on a cell edge leaves that cell out: start 0, end
    // 64, origin 0, tile 32 and count 10 give cells 0 to 1.
    const double first = std::max(std::floor((start - origin) / tile), 0.0);
    const double last = std::min(std::ceil((end - origin) / tile), static_cast<double>(count)) - 1;
    if (!(first <= last)) return std::nullopt;  // also false for NaN
    return CellSpan{static_cast<int>(first), static_cast<int>(last)};
}

Quad tileQuad(const TextureRegion& tileset, const assets::TileXY& source, int tile, double x, double y) {
    return tileset.quad(source.x, source.y, tile, tile, x, y);
}

}  // namespace

// Takes the current reset count so that the first draw does not clear chunks for nothing.
GroundLayer::GroundLayer(Renderer& renderer) : m_renderer(renderer), m_targetResets(renderer.targetResets()) {}

GroundLayer::~GroundLayer() { clear(); }

// A texture id of 0 marks a chunk with no tiles or whose texture could not be made, so there is
// nothing to destroy.
void GroundLayer::clear() {
    for (auto& [key, chunk] : m_chunks) {
        if (chunk.texture != 0) m_renderer.destroyTexture(chunk.texture);
    }
    m_chunks.clear();
}

void GroundLayer::setTilemap(const assets::GroundTilemap* tilemap) {
    clear();
    m_animated.clear();
    m_started = false;
    m_tilemap = tilemap;
    if (tilemap == nullptr || tilemap->width <= 0) return;
    std::vector<std::pair<int, const std::vector<int>*>> cells;
    cells.reserve(tilemap->animated.size());
    for (const auto& [cell, ids] : tilemap->animated) {
        if (cell >= 0) cells.emplace_back(cell, &ids);
    }
    // Sorting on the cell index puts each chunk's animated tiles in row-major order, whatever
    // order tilemap->animated yields.
    std::ranges::sort(cells, {}, &std::pair<int, const std::vector<int>*>::first);
    for (const auto& [cell, ids] : cells) {
        const int column = cell % tilemap->width;
        const int row = cell / tilemap->width;
        m_animated[{column / kChunkTiles, row / kChunkTiles}].push_back({column, row, *ids});
    }
}

GroundChunk GroundLayer::renderChunk(const TextureRegion& tileset, int chunkColumn, int chunkRow) {
    const assets::GroundTilemap& map = *m_tilemap;
    const int tile = map.tileSize;
    // Gives back a chunk with texture 0, which draw keeps in the cache but never draws.
    if (tile <= 0 || tile > kMaxGroundTileSize) return {};
    // Chunks on the right and bottom edges of the map hold only the rows and columns that remain,
    // so their textures are smaller.
    const int rows = std::min(map.height - kChunkTiles * chunkRow, kChunkTiles);
    const int columns = std::min(map.width - kChunkTiles * chunkColumn, kChunkTiles);
    GroundChunk chunk{0, tile * columns, tile * rows, 0};

    m_chunkList.clear();
    bool any = false;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Computed as long long so that the row times the map width cannot overflow int on a
            // large map.
            const long long cell = static_cast<long long>(chunkColumn) * kChunkTiles + j +
                                   (static_cast<long long>(chunkRow) * kChunkTiles + i) * map.width;
            if (cell >= static_cast<long long>(map.cells.size())) continue;
            // Animated cells stay out of the baked texture; draw adds them on top every frame.
            if (map.animated.contains(static_cast<int>(cell))) continue;
            const assets::TileXY* source = map.findTile(map.cells[static_cast<std::size_t>(cell)]);
            if (source == nullptr) continue;
            m_chunkList.add(tileQuad(tileset, *source, tile, j * tile, i * tile));
            any = true;
        }
    }
    // A chunk with no drawable tile creates no texture at all.
    if (!any) return chunk;

    chunk.texture = m_renderer.createTexture(chunk.width, chunk.height, 1);
    if (chunk.texture == 0) return chunk;
    m_chunkList.build(static_cast<float>(chunk.width), static_cast<float>(chunk.height));
    // The previous target is put back, so the caller's own rendering goes on to the same target as
    // before.
    const int previous = m_renderer.target();
    if (m_renderer.setTarget(chunk.texture)) {
        m_renderer.clear(0);
        m_renderer.submit(m_chunkList);
        m_renderer.setTarget(previous);
    }
    return chunk;
}

void GroundLayer::draw(const TextureRegion& tileset, const Camera& camera, std::int64_t now, DrawList& list) {
    if (m_tilemap == nullptr || m_tilemap->tileSize <= 0 || m_tilemap->tileSize > kMaxGroundTileSize) return;
    const assets::GroundTilemap& map = *m_tilemap;

    // Lost target contents leave the chunks blank: make them again.
    const std::uint64_t resets = m_renderer.targetResets();
    if (resets != m_targetResets) {
        m_targetResets = resets;
        clear();
    }

    // Animation time counts from the first draw after setTilemap.
    if (!m_started) {
        m_startMs = now;
        m_started = true;
    }
    const int step = map.frameAt(now - m_startMs);
    if (map.width <= 0 || map.height <= 0) return;

    const double tile = map.tileSize;
    const WorldRect v = camera.visibleWorldRect();
    const std::optional<CellSpan> columns = visibleCells(v.x, v.x + v.w, map.originX, tile, map.width);
    const std::optional<CellSpan> rows = visibleCells(v.y, v.y + v.h, map.originY, tile, map.height);
    if (!columns || !rows) return;
    const int chunkColumn0 = columns->first / kChunkTiles;
    const int chunkColumn1 = columns->last / kChunkTiles;
    const int chunkRow0 = rows->first / kChunkTiles;
    const int chunkRow1 = rows->last / kChunkTiles;

    // Each draw gets a new pass number; chunks seen in it are stamped with it and so count as most
    // recently used.
    const std::int64_t pass = static_cast<std::int64_t>(++m_pass);
    for (int cy = chunkRow0; cy <= chunkRow1; ++cy) {
        for (int cx = chunkColumn0; cx <= chunkColumn1; ++cx) {
            auto found = m_chunks.find({cx, cy});
            if (found == m_chunks.end()) found = m_chunks.emplace(ChunkKey{cx, cy}, renderChunk(tileset, cx, cy)).first;
            found->second.lastUsedPass = pass;
        }
    }

    while (m_chunks.size() > kMaxGroundChunks) {
        auto oldest = std::ranges::min_element(m_chunks, {}, [](const auto& e) { return e.second.lastUsedPass; });
        // Chunks seen in this pass are never evicted, so the cache may stay above kMaxGroundChunks
        // while more chunks than that are visible.
        if (oldest->second.lastUsedPass == pass) break;
        if (oldest->second.texture != 0) m_renderer.destroyTexture(oldest->second.texture);
        m_chunks.erase(oldest);
    }

    const Camera::Point o = camera.worldToScreen(map.originX, map.originY);
    const double span = kChunkTiles * tile;
    for (int cy = chunkRow0; cy <= chunkRow1; ++cy) {
        for (int cx = chunkColumn0; cx <= chunkColumn1; ++cx) {
            // Every visible chunk was inserted above and survived eviction, so at() finds it.
            const GroundChunk& chunk = m_chunks.at({cx, cy});
            if (chunk.texture == 0) continue;
            Quad quad;
            quad.texture = chunk.texture;
            // Chunks are placed from the origin's screen position by whole chunk spans; edge
            // chunks keep their own smaller size.
            quad.x = static_cast<float>(o.x + cx * span);
            quad.y = static_cast<float>(o.y + cy * span);
            quad.w = static_cast<float>(chunk.width);
            quad.h = static_cast<float>(chunk.height);
            list.addInLayer(0, {}, quad);
        }
    }

    for (int cy = chunkRow0; cy <= chunkRow1; ++cy) {
        for (int cx = chunkColumn0; cx <= chunkColumn1; ++cx) {
            auto animated = m_animated.find({cx, cy});
            if (animated == m_animated.end()) continue;
            for (const AnimatedTile& cell : animated->second) {
                if (cell.tileIds.empty()) continue;
                // The step wraps around each cell's frame list, so cells with lists of different
                // lengths animate independently.
                const int id = cell.tileIds[static_cast<std::size_t>(step) % cell.tileIds.size()];
                const assets::TileXY* source = map.findTile(id);
                if (source == nullptr) continue;
                list.addInLayer(0, {}, tileQuad(tileset, *source, map.tileSize, o.x + tile * cell.column,
                                                o.y + tile * cell.row));
            }
        }
    }
}

}  // namespace talmire::render
