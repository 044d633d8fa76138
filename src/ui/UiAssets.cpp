#include "ui/UiAssets.h"

#include <stb_image.h>

#include <climits>

#include "core/Files.h"
#include "render/Image.h"
#include "render/Renderer.h"

namespace talmire::ui {

namespace {

constexpr float kUiFontPixels = 18;

// Reads and decodes a PNG (or any format stb_image knows) into RGBA rows.
std::expected<render::Image, std::string> loadPanelImage(const std::filesystem::path& file) {
    const auto bytes = core::readFileBytes(file);
    if (!bytes) return std::unexpected("cannot open " + file.string());
    if (bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected("image data is empty or too large");
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!pixels) return std::unexpected(std::string("image decode failed: ") + stbi_failure_reason());
    render::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace

std::expected<std::unique_ptr<UiAssets>, std::string> UiAssets::load(render::Renderer& renderer,
                                                                     const std::filesystem::path& folder) {
    std::unique_ptr<UiAssets> assets(new UiAssets(renderer));

    auto font = Font::open(folder / "fonts" / "Barlow-Regular.ttf", kUiFontPixels);
    if (!font) return std::unexpected(font.error());
    assets->uiFont = std::move(*font);
    if (!assets->uiFont->attach(renderer)) return std::unexpected("cannot create the glyph atlas texture");
    assets->uiTheme.font = assets->uiFont.get();

    const auto image = loadPanelImage(folder / "panel.png");
    if (!image) return std::unexpected("UI panel art: " + image.error());
    // The art shares the glyph atlas, so panels, fills and text draw in one batch.
    const auto art = assets->uiFont->addImage(image->width, image->height, image->pixels.data());
    if (!art) return std::unexpected("cannot upload the UI panel art");
    assets->uiFont->solidTexel();
    assets->uiFont->flushAtlas();

    assets->uiTheme.panelArt = *art;
    assets->uiTheme.sliceBorder = image->width / 3;
    return assets;
}

UiAssets::~UiAssets() = default;

}  // namespace talmire::ui
