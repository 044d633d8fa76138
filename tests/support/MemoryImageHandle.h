#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "assets/AssetHandle.h"
#include "assets/Image.h"

namespace talmire::testing {

// An asset store handle made without a store: a path, and an image that appears once it is
// "decoded". Copies share one entry, so a cache can keep it alive while a worker reads it.
class MemoryImageHandle {
public:
    explicit MemoryImageHandle(std::string path) : entry(std::make_shared<assets::detail::AssetEntry>()) {
        entry->path = std::move(path);
    }

    // Call before any other thread reads the handle.
    void decode(assets::Image image) {
        entry->image = std::move(image);
        entry->state.store(assets::AssetState::Ready, std::memory_order_release);
    }
    // Takes the image away again, which a store never does: lets a test see a source vanish.
    void forget() { entry->state.store(assets::AssetState::Pending, std::memory_order_release); }

    operator assets::AssetHandle() const { return assets::AssetHandle(entry); }
    const std::string& path() const { return entry->path; }
    long sharers() const { return entry.use_count(); }

private:
    std::shared_ptr<assets::detail::AssetEntry> entry;
};

// An image whose row y has the colour rowColour(y): red rises by 10 per row, green falls.
inline assets::Image rowGradient(int w, int h, std::uint8_t blue = 0) {
    assets::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>((y * 10) % 256);
            p[1] = static_cast<std::uint8_t>(255 - (y * 10) % 256);
            p[2] = blue;
            p[3] = 255;
        }
    }
    return image;
}

inline assets::Image solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    assets::Image image{w, h, {}};
    image.pixels.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
    return image;
}

}  // namespace talmire::testing
