/*
 * Holds and draws a plain value bar, and fills the character sheet's three bars from a character's
 * current vitals and maxima.
 */
#include "app/hud/VitalBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/hud/VitalText.h"
#include "game/world/Character.h"
#include "ui/Painter.h"
#include "ui/Theme.h"

namespace talmire::app {

void VitalBar::setValue(std::string newText, double newFraction) {
    text = std::move(newText);
    // NaN fails every comparison, so it is caught before the clamp; 1.3 becomes 1 and -0.2 becomes
    // 0.
    fraction = std::isnan(newFraction) ? 0 : std::clamp(newFraction, 0.0, 1.0);
}

void VitalBar::draw(ui::Painter& painter, const ui::Theme& theme) const {
    painter.fillRect(rect, 0xff140e10u);
    // The fill width is that fraction of the full rect, e.g. 0.5 of 200 gives 100; nothing is
    // filled at 0.
    if (fraction > 0) painter.fillRect({rect.x, rect.y, static_cast<float>(fraction) * rect.w, rect.h}, colour);
    painter.strokeRect(rect, theme.fieldBorderColor, 1);
    painter.drawTextInRect(theme, rect, text, theme.textColor, 1);
}

void fillVitalBars(VitalBar& hp, VitalBar& mp, VitalBar& sp, const game::Character& character) {
    // Maxima are read once and shared by all three bars.
    const game::VitalMaxima max = character.vitalMaxima();
    hp.setValue(labelledVitalText("HP", character.vital_hp, max.hp), vitalFraction(character.vital_hp, max.hp));
    mp.setValue(labelledVitalText("MP", character.vital_mp, max.mp), vitalFraction(character.vital_mp, max.mp));
    sp.setValue(labelledVitalText("SP", character.vital_sp, max.sp), vitalFraction(character.vital_sp, max.sp));
}

}  // namespace talmire::app
