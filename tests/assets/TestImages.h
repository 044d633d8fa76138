#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace talmire::assets::fixtures {

// A small PNG of one colour (RGBA, red in the low byte).
inline std::string pngBytes(int width, int height, std::uint32_t rgba) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, rgba);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

}  // namespace talmire::assets::fixtures
