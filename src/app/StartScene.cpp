/*
 * Draws a static panel centred in the logical area, holding three centred lines: the client's
 * name, its version, and the configured environment with its web address. It takes no input, and
 * its only state is the draw list, which is rebuilt from scratch every frame.
 */
#include "app/StartScene.h"

#include "app/App.h"
#include "core/ServerSelection.h"
#include "ui/NineSlice.h"
#include "ui/Painter.h"

namespace talmire::app {

void StartScene::onEnter(App&) {}

bool StartScene::handleEvent(App&, const SDL_Event&) { return false; }

void StartScene::update(App&, double) {}

void StartScene::render(App& app, render::Renderer& renderer) {
    const ui::Theme& theme = app.uiAssets->theme();
    const render::PixelSize size = renderer.logicalSize();
    const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
    const float lineHeight = 30.0f;
    // A 520 x 140 panel centred on screen: in a 1280 x 720 area it spans x 380..900 and y
    // 290..430.
    const ui::Rect panel{w / 2 - 260, h / 2 - 70, 520, 140};

    list.clear();
    list.beginLayer(0, "ui");
    ui::Painter painter(list);
    // Texture 0 means the theme has no panel art, so a filled and outlined rectangle is drawn
    // instead.
    if (theme.panelArt.texture != 0) {
        for (const auto& quad : ui::nineSlice(theme.panelArt, panel, theme.sliceBorder)) list.add(quad);
    } else {
        painter.fillRect(panel, theme.panelColor);
        painter.strokeRect(panel, theme.panelBorderColor, 2);
    }
    const std::string lines[] = {
        "Talmire",
        "Version " + core::clientVersion(),
        "Server: " + services->config.environment + " (" + services->config.webBaseUrl + ")",
    };
    // Centres the three 30-unit lines vertically: in the 140-tall panel they start 25 units below
    // its top.
    float y = panel.y + (panel.h - lineHeight * 3) / 2;
    for (const auto& line : lines) {
        painter.drawTextInRect(theme, {panel.x, y, panel.w, lineHeight}, line, theme.textColor, 1);
        y += lineHeight;
    }
    list.build(w, h);
    renderer.submit(list);
}

}  // namespace talmire::app
