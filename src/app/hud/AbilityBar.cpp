#include "app/hud/AbilityBar.h"

#include <utility>

namespace talmire::app {

AbilityBar::AbilityBar(const core::Clock& clock) : clock(clock) {
    anchor = 7;
    offset = {0, -8, 296, 64};
}

AbilityBar::~AbilityBar() = default;

void AbilityBar::setOnSlotClicked(std::function<void(int slot)> handler) { onSlotClicked = std::move(handler); }

}  // namespace talmire::app
