#pragma once

#include <cstdint>
#include <string>

#include "ui/Widget.h"

namespace talmire::game {
struct Character;
}

namespace talmire::app {

// A plain value bar: a dark track, the filled part in `colour`, a muted border and a centred text.
class VitalBar : public ui::Widget {
public:
    std::uint32_t colour = 0;
    std::string text;
    double fraction = 0;  // 0..1

    explicit VitalBar(std::uint32_t colour = 0) : colour(colour) {}

    // The fraction is held to 0..1 (a value that is not a number counts as 0).
    void setValue(std::string newText, double newFraction);

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

// The character sheet's three bars: "HP: 75/120" and so on with their fractions.
void fillVitalBars(VitalBar& hp, VitalBar& mp, VitalBar& sp, const game::Character& character);

}  // namespace talmire::app
