#pragma once

#include <functional>

#include "ui/Widget.h"

namespace talmire::core {
class Clock;
}

namespace talmire::app {

// The five ability slots at the bottom centre; a click on an occupied slot uses it.
class AbilityBar : public ui::Widget {
public:
    explicit AbilityBar(const core::Clock& clock);
    ~AbilityBar() override;

    // slot is 1..5.
    void setOnSlotClicked(std::function<void(int slot)> handler);

    bool hitTestable() const override { return true; }

    std::function<void(int slot)> onSlotClicked;
    // Drawn darker while the own character rides.
    bool dimmed = false;

private:
    [[maybe_unused]] const core::Clock& clock;
};

}  // namespace talmire::app
