#pragma once

#include <cstdint>

#include "assets/GroundTilemap.h"
#include "assets/Image.h"

namespace talmire::app {

// The zone's ground shrunk to one pixel per cell: each tile's average colour, transparent where
// a cell has no tile. Empty for a tilemap without cells.
assets::Image buildRadarBackdrop(const assets::GroundTilemap& tilemap, const assets::Image& ground);
// The alpha-weighted mean colour (0xAABBGGRR) of the square [x, x + size) x [y, y + size), clipped to
// the image; 0 for an empty or fully transparent square.
std::uint32_t averageTileColour(const assets::Image& image, int x, int y, int size);

}  // namespace talmire::app
