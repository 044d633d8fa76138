/*
 * Loads the UI font with its fallback, builds the glyph atlas on the renderer, adds the panel art
 * into that atlas and fills a theme pointing at both. check runs the same font and image reads
 * without a renderer. Any failure returns a message, and the half-built assets are destroyed by
 * the early return, font and atlas with them.
 */
#include "ui/UiAssets.h"

#include "assets/Image.h"
#include "core/Log.h"
#include "render/Renderer.h"

namespace talmire::ui {

namespace {

constexpr float kUiFontPixels = 18;
constexpr const char* kFontFile = "fonts/Barlow-Regular.ttf";
constexpr const char* kPanelArtFile = "panel.png";

}  // namespace

std::expected<void, std::string> UiAssets::check(const std::filesystem::path& folder) {
    // The font's own error comes back unprefixed; the art's error is prefixed just as in load.
    if (auto font = Font::open(folder / kFontFile, kUiFontPixels); !font) return std::unexpected(font.error());
    if (auto image = assets::loadImageFile(folder / kPanelArtFile); !image)
        return std::unexpected("UI panel art: " + image.error());
    return {};
}

std::expected<std::unique_ptr<UiAssets>, std::string> UiAssets::load(render::Renderer& renderer,
                                                                     const std::filesystem::path& folder) {
    // Built with new because the constructor is private to the class.
    std::unique_ptr<UiAssets> assets(new UiAssets(renderer));

    auto font = Font::open(folder / kFontFile, kUiFontPixels);
    if (!font) return std::unexpected(font.error());
    assets->uiFont = std::move(*font);
    // Without the fallback the UI still works; characters outside Latin then draw as boxes.
    if (auto fallback = assets->uiFont->addFallback(folder / "fonts" / "DejaVuSansCondensed.ttf"); !fallback)
        core::log(core::kWarn, "UI font fallback: " + fallback.error());
    if (!assets->uiFont->attach(renderer)) return std::unexpected("cannot create the glyph atlas texture");
    assets->uiTheme.font = assets->uiFont.get();

    const auto image = assets::loadImageFile(folder / kPanelArtFile);
    if (!image) return std::unexpected("UI panel art: " + image.error());
    // The art shares the glyph atlas, so panels, fills and text draw in one batch.
    const auto art = assets->uiFont->addImage(image->width, image->height, image->pixels.data());
    if (!art) return std::unexpected("cannot upload the UI panel art");
    assets->uiFont->solidTexel();

    assets->uiTheme.panelArt = *art;
    // Corners take a third of the art's width, replacing the default 8: 96-pixel art gives 32, by
    // integer division.
    assets->uiTheme.sliceBorder = image->width / 3;
    return assets;
}

UiAssets::~UiAssets() = default;

}  // namespace talmire::ui
