/*
 * Wraps the button's key and click handling so that a disabled button does nothing and a held key
 * cannot click it again. It also dims the button's face while disabled.
 */
#include "app/hud/MerchantActionButton.h"

#include <utility>

#include "ui/Painter.h"

namespace talmire::app {

MerchantActionButton::MerchantActionButton(std::string label) : ui::Button(std::move(label)) {}

bool MerchantActionButton::onKeyDown(const SDL_KeyboardEvent& key) {
    // A disabled button or a repeated key reports the key as not handled.
    if (!enabled || key.repeat != 0) return false;
    return ui::Button::onKeyDown(key);
}

void MerchantActionButton::onClick() {
    if (enabled) ui::Button::onClick();
}

void MerchantActionButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    ui::Button::draw(painter, theme);
    // Drawn after the normal face, so the dark cover lies on top of it.
    if (!enabled) painter.fillRect(rect, 0x96181214u);
}

}  // namespace talmire::app
