#pragma once

#include "ui/Panel.h"

namespace talmire::app {

// Who holds the war zone and how the capture meter stands; shown only in a war zone.
class WarZoneHud : public ui::Panel {
public:
    WarZoneHud();
    ~WarZoneHud() override;
};

}  // namespace talmire::app
