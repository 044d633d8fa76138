/*
 * Draws a plain button and, while it is selected, strokes a 2-pixel accent outline over its
 * rectangle.
 */
#include "app/hud/ChatTabButton.h"

#include <utility>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {

ChatTabButton::ChatTabButton(std::string label) : ui::Button(std::move(label)) {}

void ChatTabButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    ui::Button::draw(painter, theme);
    if (selected) painter.strokeRect(rect, theme.accentColor, 2);
}

}  // namespace talmire::app
