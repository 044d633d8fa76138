#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "assets/Image.h"
#include "render/Renderer.h"

// Present only in the sanitized build.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace talmire::testing {

// A real window and renderer for drawing tests and benchmarks (run under Xvfb). The logical
// size equals the window size, so logical units are pixels.
class TestWindow {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    explicit TestWindow(int width = kWidth, int height = kHeight) {
        // SDL2's video start-up opens libdbus (for input methods) and never shuts the library
        // down; keep SDL's start-up out of LeakSanitizer's report. Everything the tests do
        // afterwards is checked. The sanitized build draws with SDL's software renderer: Mesa's
        // GL driver under Xvfb keeps blocks past exit from code it compiles at run time, where
        // no suppression can name it. The plain build tests the default (GL) driver.
        const bool sanitized = __lsan_disable != nullptr;
        if (__lsan_disable) __lsan_disable();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            window = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
        if (window) {
            auto created = render::Renderer::create({window, false, sanitized ? "software" : ""});
            if (created) renderer = std::move(*created);
        }
        if (__lsan_enable) __lsan_enable();
    }
    ~TestWindow() {
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool ok() const { return renderer != nullptr; }

    SDL_Window* window = nullptr;
    std::unique_ptr<render::Renderer> renderer;
};

struct Rgba {
    int r, g, b, a;
};

inline Rgba pixelAt(const assets::Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// True when r, g and b each lie within `tolerance` of the expected values.
inline bool near(const Rgba& actual, int r, int g, int b, int tolerance = 3) {
    return std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
           std::abs(actual.b - b) <= tolerance;
}

}  // namespace talmire::testing
