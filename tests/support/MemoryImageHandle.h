#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "render/Image.h"

namespace talmire::testing {

// An image handle shaped like the asset store's: a path, and an image that appears once it is
// "decoded". Copies share one image, so a cache can keep it alive while a worker reads it.
class MemoryImageHandle {
public:
    explicit MemoryImageHandle(std::string path) : state(std::make_shared<State>()) { state->path = std::move(path); }

    // Call before any other thread reads the handle.
    void decode(render::Image image) {
        state->image = std::move(image);
        state->decoded.store(true, std::memory_order_release);
    }
    void forget() { state->decoded.store(false, std::memory_order_release); }

    const std::string& path() const { return state->path; }
    const render::Image* image() const {
        return state->decoded.load(std::memory_order_acquire) ? &state->image : nullptr;
    }
    long sharers() const { return state.use_count(); }

private:
    struct State {
        std::string path;
        render::Image image;
        std::atomic<bool> decoded{false};
    };
    std::shared_ptr<State> state;
};

// An image whose row y has the colour rowColour(y): red rises by 10 per row, green falls.
inline render::Image rowGradient(int w, int h, std::uint8_t blue = 0) {
    render::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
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

inline render::Image solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    render::Image image{w, h, {}};
    image.pixels.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
    return image;
}

}  // namespace talmire::testing
