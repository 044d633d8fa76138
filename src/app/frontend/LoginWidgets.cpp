/*
 * Draws the front end's own button looks and empties password text. LoginAction reuses the base
 * button drawing with a recoloured copy of the theme, while LoginLink draws only its label and a
 * focus outline.
 */
#include "app/frontend/LoginWidgets.h"

#include <algorithm>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {

void LoginAction::draw(ui::Painter& painter, const ui::Theme& theme) const {
    // Recolouring a copy leaves the caller's theme as it was for every other widget drawn with it.
    ui::Theme own = theme;
    own.textColor = 0xffc3e5f2;
    own.buttonColor = 0xff363e1e;
    own.buttonHoverColor = 0xff48532c;
    own.buttonPressedColor = 0xff282e15;
    ui::Button::draw(painter, own);
}

void LoginLink::draw(ui::Painter& painter, const ui::Theme& theme) const {
    if (hasFocus()) painter.strokeRect(rect, theme.accentColor, 2);
    painter.drawTextInRect(theme, rect, label, 0xff444f2f, 1);
}

void wipeSecret(std::string& text) {
    // The characters are overwritten before clear, because clear only sets the length to zero and
    // leaves the old bytes in the buffer.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

}  // namespace talmire::app
