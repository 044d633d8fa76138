#include "app/hud/ClockHud.h"

#include <utility>

namespace talmire::app {

ClockHud::ClockHud() {
    anchor = 2;
    offset = {-8, 8, 176, 40};
}

ClockHud::~ClockHud() = default;

void ClockHud::setOnZoom(std::function<void(int delta)> handler) { onZoom = std::move(handler); }

}  // namespace talmire::app
