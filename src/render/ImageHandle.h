#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace talmire::render {

// Decoded RGBA pixels as the atlas caches read them: rows top to bottom, width x 4 bytes each,
// no padding. Does not own the pixels.
struct PixelView {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
};

// A view of any image record with width, height and a byte vector of RGBA pixels (the asset
// store's decoded image, or our own). A record whose buffer is shorter than its size claims
// is seen as an empty image, so that nothing reads past its end.
template <class ImageRecord>
PixelView viewOf(const ImageRecord& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const std::size_t needed = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.pixels.size() < needed) return {};
    return {image.width, image.height, image.pixels.data()};
}

// What the texture and tint caches need of an image handle (the asset store's handle is one):
// the path that names the image, and its decoded image once there is one (null until then).
// Handles are copied to keep an image alive while the recolouring thread reads it, so copies
// must share the image and reading it must be safe from another thread.
template <class Handle>
concept ImageHandle = std::copy_constructible<Handle> && requires(const Handle& handle) {
    { handle.path() } -> std::convertible_to<const std::string&>;
    { viewOf(*handle.image()) } -> std::same_as<PixelView>;
};

// The handle's decoded pixels, or nothing while it has no decoded image.
template <ImageHandle Handle>
std::optional<PixelView> decodedPixels(const Handle& handle) {
    const auto* image = handle.image();
    if (!image) return std::nullopt;
    return viewOf(*image);
}

}  // namespace talmire::render
