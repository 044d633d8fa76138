/*
 * A zoom button that runs its click handler unless disabled and draws its picture across its rect,
 * tinted grey while disabled; without a picture it draws nothing.
 */
#include "app/hud/RadarStud.h"

#include <utility>

#include "ui/Painter.h"

namespace talmire::app {

void RadarStud::setOnClick(std::function<void()> handler) { onClickHandler = std::move(handler); }

void RadarStud::onClick() {
    if (!disabled && onClickHandler) onClickHandler();
}

void RadarStud::draw(ui::Painter& painter, const ui::Theme&) const {
    if (image.texture == 0) return;
    painter.drawImage(image.texture, rect, 0, 0, 1, 1, disabled ? 0xff6e6e6eu : 0xffffffffu);
}

}  // namespace talmire::app
