/*
 * Draws a labelled button and turns an activation key or a pointer click into one call of the
 * optional click handler. Its face colour comes from the root's pressed and hover widgets, and its
 * outline from the focus.
 */
#include "ui/Button.h"

#include <utility>

#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::ui {
Button::Button(std::string l) : label(std::move(l)) {}

void Button::setLabel(std::string newLabel) { label = std::move(newLabel); }

void Button::setOnClick(std::function<void()> handler) { clickHandler = std::move(handler); }

bool Button::onKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    // Any other key returns false and leaves the event unhandled; these three return true whether
    // or not a handler is set.
    if (sym != SDLK_RETURN && sym != SDLK_SPACE && sym != SDLK_KP_ENTER) return false;
    if (clickHandler) clickHandler();
    return true;
}

void Button::onClick() {
    if (clickHandler) clickHandler();
}

void Button::draw(Painter& painter, const Theme& theme) const {
    // A button with no root is never drawn as pressed or hovered.
    const bool isPressed = root != nullptr && root->pressed() == this;
    const bool isHovered = root != nullptr && root->hover() == this;
    // Pressed wins over hovered, so a held button keeps its pressed colour while the pointer is
    // over it.
    const std::uint32_t face = isPressed   ? theme.buttonPressedColor
                               : isHovered ? theme.buttonHoverColor
                                           : theme.buttonColor;
    painter.fillRect(rect, face);
    // A focused button gets a 2-pixel accent outline instead of the 1-pixel panel border.
    if (hasFocus())
        painter.strokeRect(rect, theme.accentColor, 2);
    else
        painter.strokeRect(rect, theme.panelBorderColor, 1);
    painter.drawTextInRect(theme, rect, label, theme.textColor, 1);
}

}  // namespace talmire::ui
