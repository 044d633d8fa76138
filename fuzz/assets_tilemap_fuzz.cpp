// Any text into the ground tilemap reader, then every lookup the renderer and radar make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets/GroundTilemapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::assets::GroundTilemapReader reader;
    const auto map = reader.load(std::string(reinterpret_cast<const char*>(data), size));
    if (!map) return 0;
    if (map->cells.size() != static_cast<std::size_t>(map->width) * static_cast<std::size_t>(map->height)) std::abort();
    for (int row = -1; row <= map->height && row < 64; ++row) {
        for (int col = -1; col <= map->width && col < 64; ++col) {
            const int tile = map->tileAt(col, row, map->frameAt(1234567));
            (void)map->findTile(tile);
        }
    }
    return 0;
}
