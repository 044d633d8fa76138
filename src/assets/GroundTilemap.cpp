/*
 * Lookups on a parsed ground tilemap: atlas positions by tile id, the tile at a cell for a given
 * animation frame, and the frame for a time.
 */
#include "assets/GroundTilemap.h"

namespace talmire::assets {

const TileXY* GroundTilemap::findTile(int id) const {
    if (id == 0) return nullptr;
    const auto it = tiles.find(id);
    return it == tiles.end() ? nullptr : &it->second;
}

int GroundTilemap::tileAt(int col, int row, int frame) const {
    if (col < 0 || row < 0 || col >= width || row >= height) return 0;
    const std::int64_t index = col + static_cast<std::int64_t>(row) * width;
    // Guards against a cells vector shorter than width x height.
    if (index >= static_cast<std::int64_t>(cells.size())) return 0;
    const auto it = animated.find(static_cast<int>(index));
    if (it != animated.end() && !it->second.empty()) {
        const auto count = static_cast<int>(it->second.size());
        // A negative frame still lands inside the list.
        return it->second[static_cast<std::size_t>(((frame % count) + count) % count)];
    }
    return cells[static_cast<std::size_t>(index)];
}

int GroundTilemap::frameAt(std::int64_t timeMs) const {
    if (frameMs <= 0 || frames <= 1 || timeMs < 0) return 0;
    // Example: frameMs 100, frames 4 and time 950 give frame 9 % 4 = 1.
    return static_cast<int>((timeMs / frameMs) % frames);
}

}  // namespace talmire::assets
