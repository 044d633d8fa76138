#pragma once

#include <functional>
#include <string>

#include "app/ImageUpload.h"
#include "ui/Panel.h"

namespace talmire::app {

// The equipped items around a body picture; items are dropped here to be equipped.
class EquipmentPanel : public ui::Panel {
public:
    EquipmentPanel();
    ~EquipmentPanel() override;

    ui::CloseDot* closeDot = nullptr;
    // Unequip the item in the slot with this key ("head", "chest", ...).
    std::function<void(const std::string& slotKey)> onUnequip;
    // The player asked for the helmet to be hidden (true) or shown (false).
    std::function<void(bool hide)> onHideHelmChanged;
    // The body pictures, written by the scene once loaded.
    HudTexture femaleBody;
    HudTexture maleBody;
};

}  // namespace talmire::app
