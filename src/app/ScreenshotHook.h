#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "core/Clock.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::app {

class App;

// For automated runs: once the world has been ready for four unbroken seconds, writes one PNG
// of the frame and asks the App to quit. The world scene calls it after each render.
struct ScreenshotHook {
    static constexpr std::int64_t kReadyMs = 4000;

    const core::Clock* clock = nullptr;
    std::filesystem::path path;
    std::int64_t readySince = -1;  // start of the current run of ready calls; -1 when not ready
    bool done = false;

    void operator()(App& app, render::Renderer& renderer, bool ready);
};

// Writes the whole logical area of the current render target, in the output pixels that show
// it, as a PNG file (creating its folder).
// Returns the path written.
std::expected<std::filesystem::path, std::string> writeScreenshotPng(render::Renderer& renderer,
                                                                     const std::filesystem::path& path);

}  // namespace talmire::app
