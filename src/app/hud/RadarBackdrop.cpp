/*
 * Turns a zone's ground tilemap into a small image with one pixel per cell, for the radar
 * backdrop. buildRadarBackdrop walks the cells row by row and looks up each cell's tile rectangle
 * in the ground picture. It asks averageTileColour for that rectangle's alpha-weighted mean,
 * caching the result per tile id so each distinct tile is averaged once however many cells use it.
 * Cells whose tile id has no entry keep the zeroed, transparent pixel.
 */
#include "app/hud/RadarBackdrop.h"

#include <algorithm>
#include <unordered_map>

namespace talmire::app {

std::uint32_t averageTileColour(const assets::Image& image, int x, int y, int size) {
    // In 64 bits: the tile position and size come from a downloaded tilemap.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + size, image.width);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + size, image.height);
    // Clipping can leave nothing: a tile at x = -40 with size 32 gives x0 = 0 and x1 = -8, so the
    // square is empty and the result is 0.
    if (x0 >= x1 || y0 >= y1) return 0;
    std::uint64_t n = 0, alpha = 0, red = 0, green = 0, blue = 0;
    for (std::int64_t row = y0; row < y1; ++row) {
        const std::uint8_t* p = image.pixels.data() + (row * image.width + x0) * 4;
        for (std::int64_t col = x0; col < x1; ++col, p += 4) {
            // Each channel is weighted by its pixel's alpha so transparent pixels add no colour; a
            // pixel with alpha 0 only counts toward n.
            const std::uint64_t a = p[3];
            red += p[0] * a;
            green += p[1] * a;
            blue += p[2] * a;
            alpha += a;
            ++n;
        }
    }
    if (alpha == 0) return 0;
    // Colour is the weighted sum over the summed alpha, but alpha is the plain mean over all n
    // pixels: one red pixel at alpha 255 and one at alpha 0 give red 255 and alpha 127.
    const std::uint32_t r = static_cast<std::uint32_t>(red / alpha), g = static_cast<std::uint32_t>(green / alpha),
                        b = static_cast<std::uint32_t>(blue / alpha), a = static_cast<std::uint32_t>(alpha / n);
    // Red sits in the low byte and alpha in the high byte; the builder unpacks the bytes in the
    // same order.
    return r | g << 8 | b << 16 | a << 24;
}

assets::Image buildRadarBackdrop(const assets::GroundTilemap& tilemap, const assets::Image& ground) {
    assets::Image image;
    if (tilemap.width <= 0 || tilemap.height <= 0) return image;
    image.width = tilemap.width;
    image.height = tilemap.height;
    // Zeroed up front so cells skipped below stay fully transparent.
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
    std::unordered_map<int, std::uint32_t> colours;
    std::uint8_t* out = image.pixels.data();
    for (int row = 0; row < tilemap.height; ++row) {
        for (int col = 0; col < tilemap.width; ++col, out += 4) {
            const int id = tilemap.tileAt(col, row, 0);
            const assets::TileXY* tile = tilemap.findTile(id);
            if (tile == nullptr) continue;
            // try_emplace inserts only for an id not seen yet; fresh says its average still has to
            // be computed.
            auto [it, fresh] = colours.try_emplace(id, 0u);
            if (fresh) it->second = averageTileColour(ground, tile->x, tile->y, tilemap.tileSize);
            const std::uint32_t c = it->second;
            out[0] = static_cast<std::uint8_t>(c);
            out[1] = static_cast<std::uint8_t>(c >> 8);
            out[2] = static_cast<std::uint8_t>(c >> 16);
            out[3] = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return image;
}

}  // namespace talmire::app
