#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "assets/AssetHandle.h"
#include "assets/Image.h"

namespace talmire::render {

// Decoded RGBA pixels as the atlas caches read them: rows top to bottom, width x 4 bytes each,
// no padding. Does not own the pixels.
struct PixelView {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
};

// A view of the image. An image whose buffer is shorter than its size claims is seen as an
// empty image, so that nothing reads past its end.
inline PixelView viewOf(const assets::Image& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const std::size_t needed = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.pixels.size() < needed) return {};
    return {image.width, image.height, image.pixels.data()};
}

// The handle's decoded pixels, or nothing while it has no decoded image. A copy of the handle
// keeps the image alive, and reading it is safe from another thread.
inline std::optional<PixelView> decodedPixels(const assets::AssetHandle& handle) {
    const auto* image = handle.image();
    if (!image) return std::nullopt;
    return viewOf(*image);
}

}  // namespace talmire::render
