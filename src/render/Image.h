#pragma once

#include <cstdint>
#include <vector>

namespace talmire::render {

// A decoded or read-back image: 8-bit RGBA pixels, rows top to bottom without padding,
// straight (not premultiplied) alpha. The asset decoders produce it as assets::Image.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace talmire::render
