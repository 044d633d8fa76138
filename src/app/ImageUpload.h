#pragma once

#include <cstdint>
#include <filesystem>

#include "assets/Image.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::app {

// A texture made from an image file; texture 0 (and size 0 x 0) when there is none.
struct HudTexture {
    std::int32_t texture = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A static texture of the image's size holding its pixels; 0 when it cannot be made or filled.
int uploadImage(render::Renderer& renderer, const assets::Image& image);

// Reads, decodes and uploads an image file; a failure is logged as a warning "HUD art <path>: ..."
// and gives {0, 0, 0}, which callers skip.
HudTexture loadHudArt(render::Renderer& renderer, const std::filesystem::path& path);

}  // namespace talmire::app
