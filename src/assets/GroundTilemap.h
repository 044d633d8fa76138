#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace talmire::assets {

// Top-left corner of one tile's image in the tile atlas.
struct TileXY {
    int x = 0;
    int y = 0;
};

// A zone's ground: a grid of tile ids (0 means no tile), some cells animated.
struct GroundTilemap {
    int version = 0;
    int width = 0;   // cells per row
    int height = 0;  // rows
    int tileSize = 0;  // edge of a cell, and of each tile image in the atlas
    int originX = 0;   // position of the corner of cell (0, 0)
    int originY = 0;
    std::string atlas;
    std::unordered_map<int, TileXY> tiles;
    std::vector<int> cells;  // width x height, index = col + row x width
    int frameMs = 0;
    int frames = 1;
    std::unordered_map<int, std::vector<int>> animated;  // cell index -> one tile id per frame
    std::string manifestHash;

    // Null for id 0 and for ids without an atlas position.
    const TileXY* findTile(int id) const;
    // The tile shown at a cell in an animation frame; 0 outside the grid.
    int tileAt(int col, int row, int frame) const;
    // The animation frame at a time in milliseconds; 0 when the ground is not animated.
    int frameAt(std::int64_t timeMs) const;
};

}  // namespace talmire::assets
