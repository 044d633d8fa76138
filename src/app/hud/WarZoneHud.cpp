#include "app/hud/WarZoneHud.h"

namespace talmire::app {

WarZoneHud::WarZoneHud() {
    anchor = 2;
    offset = {-8, 8, 200, 56};
    visible = false;
}

WarZoneHud::~WarZoneHud() = default;

}  // namespace talmire::app
