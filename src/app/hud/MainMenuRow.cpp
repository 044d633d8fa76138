/*
 * Paints one main-menu row: a background chosen by state, a focus ring, the icon, the title and
 * the hotkey label. The background uses the first state that holds, in the order pressed,
 * selected, hovered. So an open panel's highlight hides the hover but not the press.
 */
#include "app/hud/MainMenuRow.h"

#include <utility>

#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kSelectedFill = 0xff364e60;
constexpr std::uint32_t kSelectedBorder = 0xff548cb0;
constexpr std::uint32_t kKeyLabelColour = 0xc8dce6eb;
constexpr float kIconSize = 24;

}  // namespace

MainMenuRow::MainMenuRow(std::string title, std::string key)
    : ui::Button(std::move(title)), keyLabel(std::move(key)) {}

void MainMenuRow::draw(ui::Painter& painter, const ui::Theme& theme) const {
    // Without a root, only selected can paint a background.
    if (root != nullptr && root->pressed() == this) {
        painter.fillRect(rect, theme.buttonPressedColor);
    } else if (selected) {
        painter.fillRect(rect, kSelectedFill);
        painter.strokeRect(rect, kSelectedBorder, 1);
    } else if (root != nullptr && root->hover() == this) {
        painter.fillRect(rect, theme.buttonHoverColor);
    }
    if (hasFocus()) painter.strokeRect(rect, theme.accentColor, 2);
    if (icon.texture != 0) {
        // The 24 px icon is inset 6 px and centred vertically; the title starts at 36, past it.
        const ui::Rect box{rect.x + 6, rect.y + (rect.h - kIconSize) / 2, kIconSize, kIconSize};
        painter.drawImage(icon.texture, box, icon.left, icon.top, icon.right, icon.bottom, 0xffffffffu);
    }
    // The title gets the width minus 64: 36 px on the left and 28 px for the key label on the
    // right.
    painter.drawTextInRect(theme, ui::Rect{rect.x + 36, rect.y, rect.w - 64, rect.h}, label, theme.textColor, 0);
    // The key label's 28 px box ends 6 px before the right edge.
    painter.drawTextInRect(theme, ui::Rect{rect.x + rect.w - 34, rect.y, 28, rect.h}, keyLabel, kKeyLabelColour, 1);
}

}  // namespace talmire::app
