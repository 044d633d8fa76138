#include "ui/UiAssets.h"

#include "assets/Image.h"
#include "render/Renderer.h"

namespace talmire::ui {

namespace {

constexpr float kUiFontPixels = 18;

}  // namespace

std::expected<std::unique_ptr<UiAssets>, std::string> UiAssets::load(render::Renderer& renderer,
                                                                     const std::filesystem::path& folder) {
    std::unique_ptr<UiAssets> assets(new UiAssets(renderer));

    auto font = Font::open(folder / "fonts" / "Barlow-Regular.ttf", kUiFontPixels);
    if (!font) return std::unexpected(font.error());
    assets->uiFont = std::move(*font);
    if (!assets->uiFont->attach(renderer)) return std::unexpected("cannot create the glyph atlas texture");
    assets->uiTheme.font = assets->uiFont.get();

    const auto image = assets::loadImageFile(folder / "panel.png");
    if (!image) return std::unexpected("UI panel art: " + image.error());
    const int texture = renderer.createTexture(image->width, image->height, 0);
    if (texture == 0) return std::unexpected("cannot upload the UI panel art");
    assets->uiTheme.panelArt = texture;
    if (!renderer.updateTexture(texture, 0, 0, image->width, image->height, image->pixels.data(), image->width * 4))
        return std::unexpected("cannot upload the UI panel art");

    assets->uiTheme.panelArtWidth = image->width;
    assets->uiTheme.panelArtHeight = image->height;
    assets->uiTheme.sliceBorder = image->width / 3;
    return assets;
}

UiAssets::~UiAssets() {
    if (uiTheme.panelArt != 0) renderer->destroyTexture(uiTheme.panelArt);
}

}  // namespace talmire::ui
