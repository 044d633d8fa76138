#include "app/hud/SprintButton.h"

#include <algorithm>
#include <cmath>

#include "ui/Painter.h"

namespace talmire::app {

SprintButton::SprintButton(const HudFrameArt* frameArt) : BrassActionButton("Sprint", frameArt) {}

void SprintButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    BrassActionButton::draw(painter, theme);
    const ui::Rect strip{rect.x + 5, rect.y + rect.h - 8, rect.w - 10, 3};
    painter.fillRect(strip, 0xc80a1014u);
    const double fraction = std::clamp(meter, 0.0, 1.0);  // NaN stays out of the width
    const float filled = std::round(static_cast<float>(fraction) * strip.w);
    if (filled > 0) painter.fillRect({strip.x, strip.y, filled, strip.h}, sprinting ? 0xff5cd6ffu : 0xff78be96u);
    if (sprinting) painter.strokeRect(rect, 0xff5cd6ffu, 2);
}

}  // namespace talmire::app
