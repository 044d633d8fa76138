/*
 * Builds the death overlay's title and respawn button, turns a texture region into the picture to
 * show, and places that picture above the title on each draw. A respawn click asks onRespawn to
 * send the request. Only when onRespawn reports success does the button lock into "Respawning...",
 * until setRespawning(false) is called. fitToScreen anchors the overlay at the top-left with the
 * screen's size, and draw lays out the picture from the widget's current rect.
 */
#include "app/hud/DeathScreen.h"

#include <algorithm>

#include "render/TextureRegion.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Painter.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kShade = 0xc8000000;  // black at alpha 200
constexpr std::uint32_t kTitleColour = 0xff3440dc;
// draw uses this with kTitleHalfHeight to find the title's top edge.
constexpr float kTitleCentreBelowMiddle = 24;
constexpr float kTitleHalfHeight = 20;
constexpr float kPictureGap = 8;  // between the picture's bottom and the title
constexpr float kTopMargin = 24;

}  // namespace

DeathScreen::DeathScreen() {
    visible = false;
    // The title's offset uses the same constant that draw uses, so the picture stays above the
    // title.
    title = ui::place(add<ui::Label>("YOU DIED!", 1), 4, 0, kTitleCentreBelowMiddle, 400, 40);
    title->setColor(kTitleColour);
    respawnButton = ui::place(add<ui::Button>("Respawn"), 4, 0, 84, 180, 40);
    respawnButton->setOnClick([this] { respawnClicked(); });
}

DeathScreen::~DeathScreen() = default;

void DeathScreen::setRespawning(bool on) {
    respawning = on;
    respawnButton->setLabel(on ? "Respawning..." : "Respawn");
}

void DeathScreen::setArt(const render::TextureRegion* region) {
    // Null resets the texture and UVs but leaves artWidth and artHeight as they were, so draw
    // skips the picture through its texture check.
    if (region == nullptr) {
        art.texture = 0;
        art.u0 = art.v0 = 0;
        art.u1 = art.v1 = 1;
        return;
    }
    // Asks for the region's whole rectangle to get UVs that cover the full picture inside its
    // texture.
    const render::Quad whole = region->quad(0, 0, region->w, region->h, 0, 0);
    art.texture = region->texture;
    art.u0 = whole.u0;
    art.v0 = whole.v0;
    art.u1 = whole.u1;
    art.v1 = whole.v1;
    art.artWidth = static_cast<float>(region->w);
    art.artHeight = static_cast<float>(region->h);
}

void DeathScreen::fitToScreen(const ui::Rect& screen) {
    anchor = 0;
    offset = ui::Rect{0, 0, screen.w, screen.h};
}

void DeathScreen::respawnClicked() {
    // If the callback is empty or returns false, the label stays "Respawn" and the click can be
    // tried again. While respawning, clicks do nothing.
    if (respawning || !onRespawn || !onRespawn()) return;
    setRespawning(true);
}

// The picture stands 8 px above the title, never enlarged, at most half the screen wide and
// no higher than the room between the top margin and the title.
void DeathScreen::draw(ui::Painter& painter, const ui::Theme&) const {
    painter.fillRect(rect, kShade);
    if (art.texture == 0 || art.artWidth <= 0 || art.artHeight <= 0 || rect.w * 0.5f <= 0) return;
    // Example: with rect.y 0 and a height of 720, bottom = 360 + 24 - 20 - 8 = 356, and room = 356
    // - 24 = 332.
    const float bottom = rect.y + rect.h / 2 + kTitleCentreBelowMiddle - kTitleHalfHeight - kPictureGap;
    const float room = bottom - (rect.y + kTopMargin);
    if (room <= 0) return;
    // Example: a 512 by 512 picture on a 1280-wide screen gives min(1, 1.25, 0.648). That draws a
    // 332 by 332 picture centred, with its bottom at 356.
    const float scale = std::min({1.0f, rect.w * 0.5f / art.artWidth, room / art.artHeight});
    const float w = scale * art.artWidth;
    const float h = scale * art.artHeight;
    painter.drawImage(art.texture, ui::Rect{rect.x + (rect.w - w) / 2, bottom - h, w, h}, art.u0, art.v0, art.u1,
                      art.v1, 0xffffffff);
}

}  // namespace talmire::app
