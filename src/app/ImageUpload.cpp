/*
 * Uploads decoded images as renderer textures, where 0 means no texture. loadHudArt loads a file,
 * uploads it and returns the texture with its size, or logs a warning and returns an empty
 * HudTexture.
 */
#include "app/ImageUpload.h"

#include "core/Log.h"
#include "render/Renderer.h"

namespace talmire::app {

int uploadImage(render::Renderer& renderer, const assets::Image& image) {
    // Rejects non-positive sizes and buffers shorter than 4 bytes a pixel; a 2 by 3 image needs 24
    // bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return 0;
    const int texture = renderer.createTexture(image.width, image.height, 0);
    if (texture == 0) return 0;
    if (!renderer.updateTexture(texture, 0, 0, image.width, image.height, image.pixels.data(), image.width * 4)) {
        // Destroyed so that a failed update leaves no texture behind.
        renderer.destroyTexture(texture);
        return 0;
    }
    return texture;
}

HudTexture loadHudArt(render::Renderer& renderer, const std::filesystem::path& path) {
    auto image = assets::loadImageFile(path);
    if (!image) {
        core::log(core::kWarn, "HUD art " + path.string() + ": " + image.error());
        return {};
    }
    const int texture = uploadImage(renderer, *image);
    if (texture == 0) {
        core::log(core::kWarn, "HUD art " + path.string() + ": upload failed");
        return {};
    }
    return {texture, image->width, image->height};
}

}  // namespace talmire::app
