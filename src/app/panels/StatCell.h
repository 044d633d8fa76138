#pragma once

#include <string>

namespace talmire::ui {
class Label;
class Widget;
}  // namespace talmire::ui

namespace talmire::app {

// One value of the character sheet: a centred caption over the value and, beside it, the bonus
// that the equipment adds. The labels belong to the parent the cell was made on.
struct StatCell {
    ui::Label* caption = nullptr;
    ui::Label* value = nullptr;
    ui::Label* bonus = nullptr;
    float width = 0;

    // The bonus shows signed, green for a gain and red for a loss, beside the value; without a
    // bonus the value is centred over the whole cell.
    void set(std::string valueText, double bonusValue);
};

// Adds the cell's three labels to `parent` at (x, y), w wide.
StatCell makeStatCell(ui::Widget& parent, const std::string& caption, float x, float y, float w);

}  // namespace talmire::app
