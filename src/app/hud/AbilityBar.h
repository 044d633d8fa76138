#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/Widget.h"

namespace talmire::core {
class Clock;
}
namespace talmire::game {
class World;
}

namespace talmire::app {

class ZoneArt;

// What one slot of the ability bar shows.
struct AbilityBarSlot {
    std::string abilityId;  // empty for a free slot
    std::string iconPath;
    int icon = 0;  // texture, 0 for none
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::int64_t pressedAtMs = 0;
    bool pressed = false;
    std::int64_t cooldownLeftMs = 0;
    std::int64_t cooldownTotalMs = 0;
};

// The five ability slots at the bottom centre: icons, cooldown sweeps, key numbers and the
// flash of a pressed key; a click on an occupied slot uses it.
class AbilityBar : public ui::Widget {
public:
    explicit AbilityBar(const core::Clock& clock);
    ~AbilityBar() override;

    // slot is 1..5.
    void setOnSlotClicked(std::function<void(int slot)> handler);
    // Every update: the bar's abilities, their cooldowns and icons, dimmed while riding.
    void refresh(const game::World& world, ZoneArt& art);
    // n outside 1..5 gives an empty slot.
    const AbilityBarSlot& slot(int n) const;
    // The slot under a point (1..5), 0 for none.
    int slotAt(float x, float y) const;
    // Where slot n (1..5) is drawn, from the bar's laid-out rectangle.
    ui::Rect slotRect(int n) const;
    // The slot's key was pressed: it flashes for 150 ms.
    void markPressed(int n);

    bool hitTestable() const override { return true; }
    void onPointerDown(float x, float y, int clicks) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    std::function<void(int slot)> onSlotClicked;
    // Drawn darker while the own character rides.
    bool dimmed = false;

private:
    const core::Clock& clock;
    std::array<AbilityBarSlot, 5> slots;
};

}  // namespace talmire::app
