#include "app/hud/BrassActionButton.h"

#include <utility>

#include "app/hud/BrassArt.h"
#include "app/hud/HudFrameArt.h"

namespace talmire::app {

BrassActionButton::BrassActionButton(std::string label, const HudFrameArt* frameArt)
    : MerchantActionButton(std::move(label)), art(frameArt) {}

void BrassActionButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    if (art == nullptr || art->button.texture == 0) {
        MerchantActionButton::draw(painter, theme);
        return;
    }
    drawBrassFace(painter, theme, *this, label, art->button, enabled);
}

}  // namespace talmire::app
