/*
 * Lays out and draws the five bar slots left to right and maps clicks to 1-based slot numbers.
 * slotRect is the one source of slot geometry for both hit testing and drawing, so the two always
 * agree, and views is indexed by slot - 1.
 */
#include "app/panels/AbilitySlotRow.h"

#include <string>

#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {
namespace {

constexpr float kRowSlotSize = 44;
constexpr float kSlotStep = 50;
constexpr std::uint32_t kEmptySlotFill = 0x78100c0cu;  // (12, 12, 16) at alpha 120
constexpr std::uint32_t kNumberColour = 0xc8dce6ebu;   // (235, 230, 220) at alpha 200

}  // namespace

AbilitySlotRow::~AbilitySlotRow() = default;

ui::Rect AbilitySlotRow::slotRect(int slot) const {
    // Slot 1 starts at rect.x and slot 3 at rect.x + 100; each box is 44 square, leaving a 6 px
    // gap to the next.
    return {rect.x + static_cast<float>(slot - 1) * kSlotStep, rect.y, kRowSlotSize, kRowSlotSize};
}

int AbilitySlotRow::slotAt(float x, float y) const {
    for (int slot = 1; slot <= 5; ++slot) {
        if (slotRect(slot).contains(x, y)) return slot;
    }
    // Points in the gaps or outside the row give 0, which onPointerDown ignores.
    return 0;
}

void AbilitySlotRow::onPointerDown(float x, float y, int) {
    const int slot = slotAt(x, y);
    if (slot != 0 && onSlotClicked) onSlotClicked(slot);
}

void AbilitySlotRow::draw(ui::Painter& painter, const ui::Theme& theme) const {
    for (int slot = 1; slot <= 5; ++slot) {
        const AbilitySlotView& view = views[static_cast<std::size_t>(slot - 1)];
        const ui::Rect box = slotRect(slot);
        // An empty abilityId draws the dim fill with the field border; otherwise the icon box with
        // the panel border.
        if (view.abilityId.empty()) {
            painter.fillRect(box, kEmptySlotFill);
            painter.strokeRect(box, theme.fieldBorderColor, 1);
        } else {
            painter.fillRect(box, theme.fieldColor);
            if (view.icon != 0) painter.drawImage(view.icon, box, view.u0, view.v0, view.u1, view.v1, 0xffffffffu);
            painter.strokeRect(box, theme.panelBorderColor, 1);
        }
        // The slot number is drawn over every box, empty or not.
        painter.drawTextInRect(theme, {box.x + 4, box.y + 2, 16, 18}, std::to_string(slot), kNumberColour, 0);
    }
}

}  // namespace talmire::app
