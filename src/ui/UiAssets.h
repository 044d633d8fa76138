#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/Font.h"
#include "ui/Theme.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::ui {

// The UI font, the panel frame art and the theme built from them, loaded once at start-up from
// the UI asset folder. The art lies in the font's atlas. The renderer must outlive it;
// destroying it frees the atlas texture.
class UiAssets {
public:
    // Needs "fonts/Barlow-Regular.ttf" and "panel.png" in the folder; either missing fails the load.
    // "fonts/DejaVuSansCondensed.ttf" draws what Barlow lacks; without it those draw as boxes.
    static std::expected<std::unique_ptr<UiAssets>, std::string> load(render::Renderer& renderer,
                                                                      const std::filesystem::path& folder);
    // Reads the same files as load, without a renderer: whether a copy of the program could
    // start with this folder.
    static std::expected<void, std::string> check(const std::filesystem::path& folder);
    ~UiAssets();
    UiAssets(const UiAssets&) = delete;
    UiAssets& operator=(const UiAssets&) = delete;

    const Theme& theme() const { return uiTheme; }
    Font& font() { return *uiFont; }

private:
    explicit UiAssets(render::Renderer& renderer) : renderer(&renderer) {}

    render::Renderer* renderer;
    std::unique_ptr<Font> uiFont;
    Theme uiTheme;
};

}  // namespace talmire::ui
