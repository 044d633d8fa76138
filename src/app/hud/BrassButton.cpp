#include "app/hud/BrassButton.h"

#include <utility>

#include "app/hud/BrassArt.h"
#include "app/hud/HudFrameArt.h"

namespace talmire::app {

BrassButton::BrassButton(std::string label, const HudFrameArt* frameArt)
    : ui::Button(std::move(label)), art(frameArt) {}

void BrassButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    if (art == nullptr || art->button.texture == 0) {
        ui::Button::draw(painter, theme);
        return;
    }
    drawBrassFace(painter, theme, *this, label, art->button, true);
}

}  // namespace talmire::app
