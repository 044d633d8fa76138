/*
 * Draws a round close control centred in its rect and calls the optional close callback on a
 * click. A fixed-colour outer disc is painted first, and a smaller face on top changes colour with
 * press, which wins over hover.
 */
#include "ui/CloseDot.h"

#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::ui {

void CloseDot::onClick() {
    if (onClose) onClose();
}

void CloseDot::draw(Painter& painter, const Theme& theme) const {
    const float cx = rect.x + rect.w / 2;
    const float cy = rect.y + rect.h / 2;
    const bool isPressed = root != nullptr && root->pressed() == this;
    const bool isHovered = root != nullptr && root->hover() == this;
    const std::uint32_t face = isPressed   ? theme.closePressedColor
                               : isHovered ? theme.closeHoverColor
                                           : theme.closeColor;
    painter.fillCircle(cx, cy, 14, theme.closeRingColor);
    painter.fillCircle(cx, cy, 12, face);
}

}  // namespace talmire::ui
