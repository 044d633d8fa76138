#pragma once

#include <cstdint>
#include <vector>

namespace talmire::render {

// Pixels read back from the renderer: width x height RGBA bytes, rows top to bottom with no
// padding, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace talmire::render
