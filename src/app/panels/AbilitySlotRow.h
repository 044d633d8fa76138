#pragma once

#include <array>
#include <functional>
#include <string>

#include "ui/Widget.h"

namespace talmire::app {

// What one slot of the abilities window's bar shows.
struct AbilitySlotView {
    std::string abilityId;  // empty for an empty slot
    int icon = 0;           // texture, 0 for none
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The five bar slots of the abilities window, 44 pixels square, 50 apart; a click reports the
// slot, which the panel then empties.
class AbilitySlotRow : public ui::Widget {
public:
    std::array<AbilitySlotView, 5> views;
    // slot is 1..5.
    std::function<void(int slot)> onSlotClicked;

    ~AbilitySlotRow() override;

    // The slot (1..5) under a point, 0 for none.
    int slotAt(float x, float y) const;

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

private:
    ui::Rect slotRect(int slot) const;
};

}  // namespace talmire::app
